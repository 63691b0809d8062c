/* The numbers that name file formats, compressions and what a file can say about an image. */
#ifndef QUILLMARK_FORMATS_H
#define QUILLMARK_FORMATS_H

#include "quillmark/types.h"

enum {
    QM_FORMAT_UNKNOWN = 0, /* in a save: choose by the file name's extension */
    QM_FORMAT_BMP = 2,
    QM_FORMAT_BTR = 3,
    QM_FORMAT_CALS = 4,
    QM_FORMAT_CLP = 5,
    QM_FORMAT_CUT = 7,
    QM_FORMAT_DCX = 8,
    QM_FORMAT_EPS = 10,
    QM_FORMAT_G3 = 11, /* headerless CCITT Group 3, one-dimensional */
    QM_FORMAT_G4 = 12, /* headerless CCITT Group 4 */
    QM_FORMAT_GEM = 13,
    QM_FORMAT_GIF = 14, /* needs an add-on module */
    QM_FORMAT_IOCA = 16,
    QM_FORMAT_ICO = 17,
    QM_FORMAT_IFF = 18,
    QM_FORMAT_IMT = 20,
    QM_FORMAT_JPEG = 21,
    QM_FORMAT_KFX = 22,
    QM_FORMAT_LV = 23,
    QM_FORMAT_MAC = 24,
    QM_FORMAT_MSP = 25,
    QM_FORMAT_MODCA = 26,
    QM_FORMAT_NCR = 27,
    QM_FORMAT_PBM = 28,
    QM_FORMAT_PCD = 29,
    QM_FORMAT_PICT = 30,
    QM_FORMAT_PCX = 31,
    QM_FORMAT_PNG = 33,
    QM_FORMAT_PSD = 36,
    QM_FORMAT_RAS = 37, /* Sun raster */
    QM_FORMAT_SGI = 38,
    QM_FORMAT_TGA = 39,
    QM_FORMAT_TIFF = 40,
    QM_FORMAT_TXT = 41, /* text import; not detected unless switched on */
    QM_FORMAT_WPG = 42,
    QM_FORMAT_XBM = 43,
    QM_FORMAT_WMF = 44,
    QM_FORMAT_XPM = 45,
    QM_FORMAT_IMG = 46, /* Interpress */
    QM_FORMAT_XWD = 47,
    QM_FORMAT_GRAY16 = 48, /* an add-on module that supplies it switches on the support for 16-bit grey */
    QM_FORMAT_AFX = 49,
    QM_FORMAT_AVI = 52,
    QM_FORMAT_G3_2D = 53,        /* headerless CCITT Group 3, two-dimensional */
    QM_FORMAT_ABIC_BITONAL = 54, /* headerless; needs an add-on module */
    QM_FORMAT_ABIC_GRAY = 55,    /* the same */
    QM_FORMAT_JBIG = 57,         /* the same */
    QM_FORMAT_RAW = 58,          /* headerless pixels */
    QM_FORMAT_IMR = 59
};

enum {
    QM_COMPRESSION_NONE = 0,
    QM_COMPRESSION_PACKBITS = 1,
    QM_COMPRESSION_HUFFMAN = 2, /* CCITT one-dimensional codes without EOLs */
    QM_COMPRESSION_G3 = 3,
    QM_COMPRESSION_G4 = 4,
    QM_COMPRESSION_G3_2D = 5,
    QM_COMPRESSION_JPEG = 6,
    QM_COMPRESSION_RLE = 7,
    QM_COMPRESSION_LZW = 8, /* 8 to 13 and 16 need an add-on module */
    QM_COMPRESSION_ABIC_BITONAL = 9,
    QM_COMPRESSION_ABIC_GRAY = 10,
    QM_COMPRESSION_JBIG = 11,
    QM_COMPRESSION_FPX_1 = 12, /* the two codings of the module QMFPX */
    QM_COMPRESSION_FPX_2 = 13,
    QM_COMPRESSION_DEFLATE = 14,
    QM_COMPRESSION_IBM_MMR = 15,
    QM_COMPRESSION_ABIC = 16,
    QM_COMPRESSION_PROGRESSIVE_JPEG = 17
};

/* The `format` argument of a save. */
#define QM_SAVE_FORMAT(format, compression) ((format) + 0x10000u * (compression))

/* What a format can do. */
enum {
    QM_CAN_DETECT = 1,
    QM_CAN_LOAD = 2,
    QM_CAN_LOAD_PAGES = 4, /* a file may hold several pages */
    QM_CAN_SAVE_PAGES = 8,
    QM_CAN_SAVE = 16,
    QM_CAN_EVERYTHING = 255
};

/* The field types of tags: those of TIFF 6.0, and three more. */
enum {
    QM_TAG_UNTYPED = 0,
    QM_TAG_BYTE = 1,
    QM_TAG_ASCII = 2,
    QM_TAG_SHORT = 3,
    QM_TAG_LONG = 4,
    QM_TAG_RATIONAL = 5,
    QM_TAG_SBYTE = 6,
    QM_TAG_UNDEFINED = 7,
    QM_TAG_SSHORT = 8,
    QM_TAG_SLONG = 9,
    QM_TAG_SRATIONAL = 10,
    QM_TAG_FLOAT = 11,
    QM_TAG_DOUBLE = 12,
    QM_TAG_BYTES = 13, /* a block of bytes */
    QM_TAG_LONGS = 14  /* an array of 32-bit values */
};

/* What readers tell, and writers ask, about an image beyond its bitmap. A reader passes the value or, where a type is
 * named, its address. A writer passes the address of 32 bits, or of the type named. */
enum {
    QM_ATTRIBUTE_TRANSPARENT_COLOR = 1, /* QM_color */
    QM_ATTRIBUTE_ANIMATION_DELAY = 2,   /* milliseconds */
    QM_ATTRIBUTE_CARRIED_WORD = 3,      /* kept with the image and not interpreted */
    QM_ATTRIBUTE_RESOLUTION = 4,        /* QM_resolution */
    QM_ATTRIBUTE_ORIENTATION = 5,
    QM_ATTRIBUTE_RED_MASK = 6,
    QM_ATTRIBUTE_GREEN_MASK = 7,
    QM_ATTRIBUTE_BLUE_MASK = 8,
    QM_ATTRIBUTE_GRAY16_MASK = 9,
    QM_ATTRIBUTE_INFO_TYPE = 10, /* 10 to 12: see QPb_image_info_set */
    QM_ATTRIBUTE_INFO_TAG = 11,
    QM_ATTRIBUTE_INFO = 12,             /* a pointer */
    QM_ATTRIBUTE_GRAY16_LUT_SET = 13,   /* readers only: QM_LUT16_SIZE bytes */
    QM_ATTRIBUTE_GRAY16_LUT_GET = 14,   /* readers only: uint8_t*, which receives the image's table */
    QM_ATTRIBUTE_GRAY16_SHIFT_GET = 15, /* readers only: int32_t, which receives it */
    QM_ATTRIBUTE_GRAY16_SHIFT_SET = 16, /* readers only */
    QM_ATTRIBUTE_SIGNED = 17
};

#endif
