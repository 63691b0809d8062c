/* The tags and the extra error codes of JPEG files. Their options are in controls.h. */
#ifndef QUILLMARK_JPEG_H
#define QUILLMARK_JPEG_H

/* Header fields as the tag callbacks see them: bytes, unless a type is given. Where "+ i" is shown, i counts components
 * or tables from 0; the ids of a fourth component overlap those that follow. Progressive scans are not reported.
 *
 * When saving, a replaced size crops the image or repeats its edges. A value that the coded data could not follow makes
 * the save fail. */
enum {
    QM_JPEG_TAG_JFIF_ID = 200,      /* 5 bytes */
    QM_JPEG_TAG_JFIF_VERSION = 201, /* 16 bits */
    QM_JPEG_TAG_DENSITY_UNIT = 202, /* 0 none, 1 inch, 2 centimetre */
    QM_JPEG_TAG_X_DENSITY = 203,    /* 16 bits */
    QM_JPEG_TAG_Y_DENSITY = 204,    /* 16 bits */
    QM_JPEG_TAG_THUMBNAIL_WIDTH = 205,
    QM_JPEG_TAG_THUMBNAIL_HEIGHT = 206,
    QM_JPEG_TAG_COMMENT = 207,     /* text: 80 bytes when loading, room for 26 when saving */
    QM_JPEG_TAG_QUANT_TABLE = 208, /* + i: 64 bytes or 64 big-endian pairs, in zig-zag order */
    QM_JPEG_TAG_PRECISION = 212,
    QM_JPEG_TAG_LINES = 213,            /* 16 bits */
    QM_JPEG_TAG_SAMPLES_PER_LINE = 214, /* 16 bits */
    QM_JPEG_TAG_COMPONENT_COUNT = 215,
    QM_JPEG_TAG_COMPONENT_ID = 216,       /* + i */
    QM_JPEG_TAG_COMPONENT_SAMPLING = 219, /* + i: the horizontal factor times 16 plus the vertical one */
    QM_JPEG_TAG_COMPONENT_QUANT = 225,    /* + i: its table's number */
    QM_JPEG_TAG_SCAN_COMPONENT_COUNT = 228,
    QM_JPEG_TAG_SCAN_COMPONENT_ID = 229, /* + i */
    QM_JPEG_TAG_SCAN_TABLES = 232,       /* + i: the DC table times 16 plus the AC table */
    QM_JPEG_TAG_SCAN_FIRST = 235,        /* the first coefficient, or the lossless predictor */
    QM_JPEG_TAG_SCAN_LAST = 236,
    QM_JPEG_TAG_SCAN_APPROXIMATION = 237,
    QM_JPEG_TAG_APP1 = 238, /* up to APP15: a segment's data; saved through the user-tag callback */
    QM_JPEG_TAG_APP15 = 252
};

/* Errors of the reader. Unlike all others they are positive and have no text. */
enum {
    QM_ERR_JPEG_TABLE_NUMBER = 3, /* a Huffman table's class or number is out of range */
    QM_ERR_JPEG_TABLE_SIZE = 4,   /* a Huffman table has more than 256 codes */
    QM_ERR_JPEG_UNSUPPORTED = 5   /* arithmetic coding, or a component count other than 1, 3 and 4 */
};

/* A lossless scan whose predictor is beyond the last one fails with QM_ERR_INTERNAL and these two integers, by which
 * it is told from other internal errors. */
enum { QM_JPEG_PREDICTOR_FIRST = 1, QM_JPEG_PREDICTOR_SECOND = 45 };

#endif
