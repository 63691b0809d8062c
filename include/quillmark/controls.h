/* Image controls: the options of the file formats, for the whole process. Each load and save works on a copy made when
 * it starts. A code is an option number times 256 plus the format's id. */
#ifndef QUILLMARK_CONTROLS_H
#define QUILLMARK_CONTROLS_H

#include "quillmark/types.h"

/* `value` of the set is a 32-bit number, or the address of a text, a double or a scan script, which is copied: a text
 * cut to its room less one byte and terminated. `value` of the get points to 32 bits, unless the code says otherwise:
 * a control of 16 bits writes 16 bits, a text its whole room, the scan script QM_CONTROL_JPEG_SCAN_COUNT records. A
 * missing address gives QM_ERR_POINTER. Codes that the library does not know go to the add-on modules; if none takes
 * one, the error is QM_ERR_OPTION. Both return the error count. */
QM_API int32_t QM_CALL QM_image_control_set(int32_t code, intptr_t value);
QM_API int32_t QM_CALL QM_image_control_get(int32_t code, void* value);

/* Defaults stand in brackets. */
enum {
    QM_CONTROL_BMP_HEADER = 258,       /* [1] the header written: 0 of 12 bytes, 1 of 40, 2 of 64; 32 bits need 1 */
    QM_CONTROL_BMP_TOP_DOWN = 514,     /* [0] write the top row first */
    QM_CONTROL_BMP_GRAY16 = 770,       /* [0] read plain 16-bit data as grey, and save 16-bit grey so, not as 8-bit */
    QM_CONTROL_BMP_GRAY16_MODE = 1026, /* [0] how they are then read */

    QM_CONTROL_EPS_PREVIEW = 266,       /* [0] write a TIFF preview */
    QM_CONTROL_EPS_PLACEMENT = 522,     /* [2] 1 fit the page, 2 by the image's resolution, 3 by the two below */
    QM_CONTROL_EPS_RESERVED = 778,      /* [0] only stored */
    QM_CONTROL_EPS_PAGE_WIDTH = 1034,   /* [8500] thousandths of an inch */
    QM_CONTROL_EPS_PAGE_HEIGHT = 1290,  /* [11000] */
    QM_CONTROL_EPS_X_RESOLUTION = 1546, /* [300] per inch */
    QM_CONTROL_EPS_Y_RESOLUTION = 1802, /* [300] */
    QM_CONTROL_EPS_ENCODING = 2058,     /* [3] 1 binary, 2 ASCII85, 3 hexadecimal */

    QM_CONTROL_FAX_FILL_ORDER = 267, /* [1] raw fax data: 1 most significant bit first, 2 least */
    QM_CONTROL_FAX_K_FACTOR = 523,   /* [2] of two-dimensional Group 3 coding */

    QM_CONTROL_JPEG_QUALITY = 277,           /* [75] 1 to 100 */
    QM_CONTROL_JPEG_SAMPLING = 533,          /* [3] 16 bits: the chroma sampling layout, 0 to 11 */
    QM_CONTROL_JPEG_THUMBNAIL = 789,         /* [0] 1 embeds a thumbnail */
    QM_CONTROL_JPEG_THUMBNAIL_WIDTH = 1045,  /* [16] */
    QM_CONTROL_JPEG_THUMBNAIL_HEIGHT = 1301, /* [16] */
    QM_CONTROL_JPEG_ALPHA = 1557,            /* [0] read a fourth component as alpha */
    QM_CONTROL_JPEG_MODE = 1813,             /* [0] QM_JPEG_MODE_ */
    QM_CONTROL_JPEG_PREDICTOR = 2069,        /* [1] of lossless coding, 1 to 7 */
    QM_CONTROL_JPEG_SCAN_SCRIPT = 2325,      /* QM_JPG_scan_spec[scan count]; refused with QM_ERR_JPEG_SCAN_SCRIPT */
    QM_CONTROL_JPEG_SCAN_COUNT = 2581,       /* [11] set it before the script; 100 or more stores 0 */
    QM_CONTROL_JPEG_SCANS_TO_READ = 2837,    /* [0] 0 all; 100 or more stores 0 */
    QM_CONTROL_JPEG_OPTIMIZE = 3093,         /* [0] build Huffman tables for the image */
    QM_CONTROL_JPEG_RESERVED = 3349,         /* [0] only stored */
    QM_CONTROL_JPEG_LAB = 3605,              /* [0] write CIELab; this and the next three cannot be read back */
    QM_CONTROL_JPEG_LAB_L_OFFSET = 4117,     /* [-14] double */
    QM_CONTROL_JPEG_LAB_A_OFFSET = 4373,     /* [5] double */
    QM_CONTROL_JPEG_LAB_B_OFFSET = 4629,     /* [4] double */

    QM_CONTROL_KFX_OPTION = 278,      /* [0] */
    QM_CONTROL_PICT_VERSION_1 = 286,  /* [0] write 1-bit images of 72 per inch as version 1 */
    QM_CONTROL_PNG_LEVEL = 289,       /* [6] of compression, 0 to 9 */
    QM_CONTROL_PSD_LAYER_MASK = 292,  /* [0] a layer's page is its user mask, if it has one */
    QM_CONTROL_SGI_RUN_LENGTH = 294,  /* [0] write run-length coded rows */
    QM_CONTROL_WMF_RENDER = 300,      /* [1] play the metafile; 0 loads the bitmap embedded in it */
    QM_CONTROL_XWD_PIXMAP_KIND = 303, /* [2] 0 XY bitmap, 1 XY pixmap, 2 Z pixmap */

    QM_CONTROL_TGA_THUMBNAIL = 295,        /* [1] only stored, like the next two */
    QM_CONTROL_TGA_THUMBNAIL_WIDTH = 551,  /* [16] */
    QM_CONTROL_TGA_THUMBNAIL_HEIGHT = 807, /* [16] */
    QM_CONTROL_TGA_ALPHA = 1063,           /* [0] read and write the alpha channel */
    QM_CONTROL_TGA_16_BITS = 1319,         /* [0] write 24-bit images with 16 bits per pixel */

    QM_CONTROL_TIFF_ONE_STRIP = 1320,           /* [1] shorthand: one strip, or with 0 strips of 65,536 bytes */
    QM_CONTROL_TIFF_STRIP_SIZE = 1576,          /* [32768] bytes */
    QM_CONTROL_TIFF_FILL_ORDER = 1832,          /* [1] 16 bits */
    QM_CONTROL_TIFF_LAYOUT = 2088,              /* [0] 16 bits: QM_TIFF_LAYOUT_ */
    QM_CONTROL_TIFF_PHOTOMETRIC = 2344,         /* [0] 16 bits: 1 BlackIsZero for 1 bit, 5 Separated for 24 and 32 */
    QM_CONTROL_TIFF_BIG_ENDIAN = 2600,          /* [0] of a new file */
    QM_CONTROL_TIFF_DOCUMENT_NAME = 2856,       /* text of 256 bytes */
    QM_CONTROL_TIFF_DATE_TIME = 3112,           /* text of 20 bytes; empty means now */
    QM_CONTROL_TIFF_DIRECTORY_LAST = 3368,      /* [0] write the directory after the pixels */
    QM_CONTROL_TIFF_PLANAR = 3624,              /* [0] write 24 and 32 bits as separate planes */
    QM_CONTROL_TIFF_STRIP_COUNT = 3880,         /* [1] */
    QM_CONTROL_TIFF_CLASS_F = 4136,             /* [0] write fax pages */
    QM_CONTROL_TIFF_GRAY16_STRETCH = 4392,      /* [1] scale 16-bit grey by its largest sample */
    QM_CONTROL_TIFF_TILES_ACROSS = 4648,        /* [10] */
    QM_CONTROL_TIFF_TILES_DOWN = 4904,          /* [10] */
    QM_CONTROL_TIFF_TILE_WIDTH = 5160,          /* [64] */
    QM_CONTROL_TIFF_TILE_HEIGHT = 5416,         /* [64] */
    QM_CONTROL_TIFF_ASSUMED_COMPRESSION = 5672, /* [0] of a page that names none */
    QM_CONTROL_TIFF_NEW_JPEG = 5928,            /* [1] write JPEG strips as compression 7 */
    QM_CONTROL_TIFF_PALETTE_AS_GRAY = 6184,     /* [0] write 8-bit palette pages as grey */
    QM_CONTROL_TIFF_SUBFILE_TYPE = 41000,       /* [255] NewSubfileType; 255 writes 2 */
    QM_CONTROL_TIFF_PAGE_NUMBER = 41256,        /* [1] write the PageNumber tag */

    QM_CONTROL_TEXT_X_RESOLUTION = 297,     /* [200] per inch */
    QM_CONTROL_TEXT_Y_RESOLUTION = 553,     /* [200] */
    QM_CONTROL_TEXT_LEFT_MARGIN = 809,      /* [1000] thousandths of an inch */
    QM_CONTROL_TEXT_TOP_MARGIN = 1065,      /* [1000] */
    QM_CONTROL_TEXT_RIGHT_MARGIN = 1321,    /* [1000] */
    QM_CONTROL_TEXT_BOTTOM_MARGIN = 1577,   /* [1000] */
    QM_CONTROL_TEXT_PAGE_WIDTH = 1833,      /* [8500] */
    QM_CONTROL_TEXT_PAGE_HEIGHT = 2089,     /* [11000] */
    QM_CONTROL_TEXT_POINT_SIZE = 2345,      /* [10] */
    QM_CONTROL_TEXT_BOLD = 2601,            /* [0] */
    QM_CONTROL_TEXT_ITALIC = 2857,          /* [0] */
    QM_CONTROL_TEXT_TAB_SIZE = 3113,        /* [3] characters */
    QM_CONTROL_TEXT_FACE = 3369,            /* text of 32 bytes; empty means Courier New */
    QM_CONTROL_TEXT_LINES_PER_PAGE = 3625,  /* [0] to fit the font to */
    QM_CONTROL_TEXT_LINE_CHARACTERS = 3881, /* [0] likewise */
    QM_CONTROL_TEXT_FORMATTED = 4137        /* [0] 0 tabbed text, else formatted text */
};

enum { QM_JPEG_MODE_SEQUENTIAL = 0, QM_JPEG_MODE_LOSSLESS = 1, QM_JPEG_MODE_PROGRESSIVE = 2 };

enum {
    QM_TIFF_LAYOUT_STRIPS_BY_COUNT = 0,
    QM_TIFF_LAYOUT_STRIPS_BY_SIZE = 1,
    QM_TIFF_LAYOUT_TILES_BY_SIZE = 16,
    QM_TIFF_LAYOUT_TILES_BY_COUNT = 17
};

/* One scan of a progressive JPEG script. It codes the bits from `high_bit` (7 in a first scan) down to `low_bit` of the
 * coefficients `first` to `last`, in zig-zag order. */
typedef struct QM_JPG_scan_spec {
    int32_t first, last;
    int32_t high_bit, low_bit;
    int32_t component; /* 1 to 3, or 0 for all */
} QM_JPG_scan_spec;

/* The JPEG options as the filter gets them, and as modules pass them to the JPEG coder. */
typedef struct QM_JPG_option_block {
    int32_t write_thumbnail;
    int32_t thumbnail_width;
    int32_t thumbnail_height;
    int32_t reserved3;
    int32_t read_alpha;
    uint32_t quality;
    uint32_t sampling; /* only its low 16 bits count */
    int32_t read_thumbnail;
    int32_t optimize;
    int32_t predictor;
    int32_t mode;
    int32_t reserved11;
    int32_t scans_to_read;
    int32_t scan_count;
    uint32_t scan_script; /* the script's address in the 32-bit DLL; the other builds use the process's script */
    int32_t write_lab;
    double lab_l_offset, lab_a_offset, lab_b_offset;
    int32_t format; /* QM_FORMAT_IOCA: a stream without a frame header has the frame below */
    int32_t frame_bits, frame_width, frame_height; /* 8 or 24 bits */
} QM_JPG_option_block;

#endif
