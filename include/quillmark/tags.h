/* The ids under which the fields of files reach the tag callbacks of io.h. A reader reports them all, unless it says
 * "asked"; a writer asks for those marked with a star, and takes what the callback leaves in them. The numbers in the
 * comments are sizes in bits. */
#ifndef QUILLMARK_TAGS_H
#define QUILLMARK_TAGS_H

/* AFX. What the fields mean is not known, so they are named for their offsets. */
enum {
    QM_TAG_AFX_SIGNATURE = 3000, /* text of 8 bytes */
    QM_TAG_AFX_BYTE_8 = 3001,
    QM_TAG_AFX_BYTE_9 = 3002,
    QM_TAG_AFX_BYTE_10 = 3003,
    QM_TAG_AFX_BYTE_11 = 3004,
    QM_TAG_AFX_LONG_12 = 3005,
    QM_TAG_AFX_LONG_16 = 3006,
    QM_TAG_AFX_SHORT_20 = 3007,
    QM_TAG_AFX_SHORT_22 = 3008,
    QM_TAG_AFX_SHORT_24 = 3009,
    QM_TAG_AFX_TEXT_26 = 3010, /* 256 bytes */
    QM_TAG_AFX_LONG_282 = 3011,
    QM_TAG_AFX_LONG_286 = 3012,
    QM_TAG_AFX_TEXT_290 = 3013 /* 730 bytes */
};

/* BMP, and up to 109 also the bitmaps in CLP, ICO and WMF files. */
enum {
    QM_TAG_BMP_HEADER_SIZE = 100,        /* 32 */
    QM_TAG_BMP_WIDTH = 101,              /* 32, or 16 in the 12-byte header */
    QM_TAG_BMP_HEIGHT = 102,             /* likewise */
    QM_TAG_BMP_PLANES = 103,             /* 16 */
    QM_TAG_BMP_BITS = 104,               /* 16 */
    QM_TAG_BMP_COMPRESSION = 105,        /* 32 */
    QM_TAG_BMP_X_PIXELS_PER_METER = 106, /* 32 * */
    QM_TAG_BMP_Y_PIXELS_PER_METER = 107, /* 32 * */
    QM_TAG_BMP_COLORS_USED = 108,        /* 32 * */
    QM_TAG_BMP_COLORS_IMPORTANT = 109,   /* 32 * */
    QM_TAG_BMP_UNITS = 110,              /* 16 * and from here on only in the 64-byte header */
    QM_TAG_BMP_RECORDING = 111,          /* 16 * */
    QM_TAG_BMP_RENDERING = 112,          /* 16 * */
    QM_TAG_BMP_SIZE_1 = 113,             /* 32 * */
    QM_TAG_BMP_SIZE_2 = 114,             /* 32 * */
    QM_TAG_BMP_COLOR_ENCODING = 115,     /* 32 * */
    QM_TAG_BMP_IDENTIFIER = 116          /* 32 * */
};

/* CLP */
enum {
    QM_TAG_CLP_IDENTIFIER = 1701, /* 16 * and must stay 50000 */
    QM_TAG_CLP_ENTRY_COUNT = 1702 /* 16 * */
};

/* CUT: 16 bits each. */
enum { QM_TAG_CUT_WIDTH = 1, QM_TAG_CUT_HEIGHT = 2, QM_TAG_CUT_RESERVED = 3 };

/* DCX */
enum {
    QM_TAG_DCX_MAGIC = 500,  /* 32 * */
    QM_TAG_DCX_OFFSETS = 501 /* 32 for each page * */
};

/* EPS: only asked. Each is a text in a buffer of 256 bytes. */
enum {
    QM_TAG_EPS_TITLE = 703,        /* * */
    QM_TAG_EPS_CREATOR = 704,      /* * */
    QM_TAG_EPS_BOUNDING_BOX = 705, /* * four numbers */
    QM_TAG_EPS_TRANSLATE = 706,    /* * the PostScript that positions the image */
    QM_TAG_EPS_SCALE = 707         /* * the PostScript that sizes it */
};

/* GEM: 16 bits each. */
enum {
    QM_TAG_GEM_VERSION = 600,
    QM_TAG_GEM_HEADER_WORDS = 601,
    QM_TAG_GEM_PLANES = 602,
    QM_TAG_GEM_PATTERN_LENGTH = 603,
    QM_TAG_GEM_WIDTH = 604,
    QM_TAG_GEM_HEIGHT = 605
};

/* PCX, and each page of a DCX file. The writers ask for all. */
enum {
    QM_TAG_PCX_MANUFACTURER = 400,   /* 8 */
    QM_TAG_PCX_VERSION = 401,        /* 8 */
    QM_TAG_PCX_ENCODING = 402,       /* 8 */
    QM_TAG_PCX_BITS = 403,           /* 8 */
    QM_TAG_PCX_LEFT = 404,           /* 16 */
    QM_TAG_PCX_TOP = 405,            /* 16 */
    QM_TAG_PCX_RIGHT = 406,          /* 16 */
    QM_TAG_PCX_BOTTOM = 407,         /* 16 */
    QM_TAG_PCX_X_RESOLUTION = 408,   /* 16 */
    QM_TAG_PCX_Y_RESOLUTION = 409,   /* 16 */
    QM_TAG_PCX_COLOR_MAP = 410,      /* 48 bytes */
    QM_TAG_PCX_RESERVED = 411,       /* 8 */
    QM_TAG_PCX_PLANES = 412,         /* 8 */
    QM_TAG_PCX_BYTES_PER_LINE = 413, /* 16 */
    QM_TAG_PCX_PALETTE_KIND = 414,   /* 16 */
    QM_TAG_PCX_SCREEN_WIDTH = 415,   /* 16 */
    QM_TAG_PCX_SCREEN_HEIGHT = 416,  /* 16 */
    QM_TAG_PCX_FILLER = 417          /* 54 bytes */
};

/* Sun raster: 32 bits each. The writer asks for all; a length that is left alone becomes that of the coded rows. */
enum {
    QM_TAG_RAS_MAGIC = 1300,
    QM_TAG_RAS_WIDTH = 1301,
    QM_TAG_RAS_HEIGHT = 1302,
    QM_TAG_RAS_DEPTH = 1303,
    QM_TAG_RAS_LENGTH = 1304,
    QM_TAG_RAS_TYPE = 1305,
    QM_TAG_RAS_MAP_TYPE = 1306,
    QM_TAG_RAS_MAP_LENGTH = 1307
};

/* IFF: the BMHD chunk, and the word of the CAMG chunk. */
enum {
    QM_TAG_IFF_WIDTH = 800,             /* 16 * */
    QM_TAG_IFF_HEIGHT = 801,            /* 16 * */
    QM_TAG_IFF_X = 802,                 /* 16 * */
    QM_TAG_IFF_Y = 803,                 /* 16 * */
    QM_TAG_IFF_PLANES = 804,            /* 8 * */
    QM_TAG_IFF_MASKING = 805,           /* 8 * */
    QM_TAG_IFF_COMPRESSION = 806,       /* 8 * */
    QM_TAG_IFF_PAGE_WIDTH = 808,        /* 16 * */
    QM_TAG_IFF_PAGE_HEIGHT = 809,       /* 16 * */
    QM_TAG_IFF_DISPLAY_MODE = 810,      /* 32 * */
    QM_TAG_IFF_TRANSPARENT_COLOR = 811, /* 16 * */
    QM_TAG_IFF_X_ASPECT = 812,          /* 8 * */
    QM_TAG_IFF_Y_ASPECT = 813           /* 8 * */
};

/* MSP: 16 bits each, but for the padding. */
enum {
    QM_TAG_MSP_KEY_1 = 1800,
    QM_TAG_MSP_KEY_2 = 1801,
    QM_TAG_MSP_WIDTH = 1802,
    QM_TAG_MSP_HEIGHT = 1803,
    QM_TAG_MSP_X_ASPECT = 1804,
    QM_TAG_MSP_Y_ASPECT = 1805,
    QM_TAG_MSP_PRINTER_X_ASPECT = 1806,
    QM_TAG_MSP_PRINTER_Y_ASPECT = 1807,
    QM_TAG_MSP_PRINTER_WIDTH = 1808,
    QM_TAG_MSP_PRINTER_HEIGHT = 1809,
    QM_TAG_MSP_Y_CORRECTION = 1810,
    QM_TAG_MSP_CHECKSUM = 1811,
    QM_TAG_MSP_PADDING = 1812, /* 6 bytes */
    QM_TAG_MSP_X_CORRECTION = 1813
};

/* Photo CD: the attributes, and from 4006 on the image pack's information. */
enum {
    QM_TAG_PCD_IMAGE_NUMBER = 4000,      /* 16 */
    QM_TAG_PCD_FLAGS = 4001,             /* 8: the low two bits count quarter turns */
    QM_TAG_PCD_4BASE_END = 4002,         /* 16: a sector, like the next two */
    QM_TAG_PCD_16BASE_END = 4003,        /* 16 */
    QM_TAG_PCD_EXTENSION_END = 4004,     /* 16 */
    QM_TAG_PCD_INTERLEAVE = 4005,        /* 8 */
    QM_TAG_PCD_SIGNATURE = 4006,         /* 7 bytes */
    QM_TAG_PCD_VERSION = 4007,           /* 16 */
    QM_TAG_PCD_SOFTWARE_RELEASE = 4008,  /* 16 */
    QM_TAG_PCD_MAGNIFICATION = 4009,     /* 16 */
    QM_TAG_PCD_SCAN_TIME = 4010,         /* 32 */
    QM_TAG_PCD_MODIFICATION_TIME = 4011, /* 32 */
    QM_TAG_PCD_MEDIUM = 4012,            /* 8 */
    QM_TAG_PCD_PRODUCT_TYPE = 4013,      /* 20 bytes */
    QM_TAG_PCD_SCANNER_VENDOR = 4014,    /* 20 bytes */
    QM_TAG_PCD_SCANNER_PRODUCT = 4015,   /* 16 bytes */
    QM_TAG_PCD_FIRMWARE_REVISION = 4016, /* 4 bytes */
    QM_TAG_PCD_FIRMWARE_DATE = 4017,     /* 8 bytes */
    QM_TAG_PCD_SCANNER_SERIAL = 4018,    /* 20 bytes */
    QM_TAG_PCD_PIXEL_SIZE = 4019,        /* 16 */
    QM_TAG_PCD_EQUIPMENT_MAKER = 4020,   /* 20 bytes */
    QM_TAG_PCD_CHARACTER_SET = 4021,     /* 8 */
    QM_TAG_PCD_ESCAPE_SEQUENCES = 4022,  /* 32 bytes */
    QM_TAG_PCD_FINISHER = 4023,          /* 60 bytes */
    QM_TAG_PCD_SCENE_BALANCE = 4024,     /* 106 bytes */
    QM_TAG_PCD_COPYRIGHT_STATUS = 4025,  /* 8 */
    QM_TAG_PCD_COPYRIGHT_FILE = 4026     /* 12 bytes */
};

/* Photoshop. The tags from 2111 on come, for all layers, when the page is a layer. Those marked "packed" hold the
 * layer's number from 1 in a byte, and then their values without gaps. */
enum {
    QM_TAG_PSD_SIGNATURE = 2100,      /* text of 4 bytes */
    QM_TAG_PSD_VERSION = 2101,        /* 16 */
    QM_TAG_PSD_HEIGHT = 2102,         /* 32 */
    QM_TAG_PSD_WIDTH = 2103,          /* 32 */
    QM_TAG_PSD_DEPTH = 2104,          /* 16 */
    QM_TAG_PSD_MODE = 2105,           /* 16 */
    QM_TAG_PSD_MODE_DATA_SIZE = 2106, /* 32 */
    QM_TAG_PSD_MODE_DATA = 2109,      /* as in the file, like the next three */
    QM_TAG_PSD_RESOURCE = 2110,       /* one for each */
    QM_TAG_PSD_LAYER_RECORD = 2111,
    QM_TAG_PSD_GLOBAL_MASK = 2112,
    QM_TAG_PSD_LAYER_BOUNDS = 2113,        /* 32 each: its number, top, bottom, left, right */
    QM_TAG_PSD_LAYER_CHANNEL_COUNT = 2114, /* packed: 16 */
    QM_TAG_PSD_LAYER_BLEND_MODE = 2115,    /* packed: 4 letters */
    QM_TAG_PSD_LAYER_OPACITY = 2116,       /* packed: 8 */
    QM_TAG_PSD_LAYER_CLIPPING = 2117,      /* packed: 8 */
    QM_TAG_PSD_LAYER_FLAGS = 2118,         /* packed: 8 */
    QM_TAG_PSD_LAYER_MASK = 2119,          /* packed: top, left, bottom, right of 32; default colour and flags of 8 */
    QM_TAG_PSD_LAYER_NAME = 2120,          /* text: its number, a space and its name */
    QM_TAG_PSD_LAYER_CHANNEL = 2121,       /* packed: an index from 0 of 8, the id of 16, the size of 32 */
    QM_TAG_PSD_LAYER_COUNT = 2123          /* 16 */
};

/* SGI */
enum {
    QM_TAG_SGI_MAGIC = 1400,             /* 16 * */
    QM_TAG_SGI_STORAGE = 1401,           /* 8 * */
    QM_TAG_SGI_BYTES_PER_CHANNEL = 1402, /* 8 * */
    QM_TAG_SGI_DIMENSION = 1403,         /* 16 * */
    QM_TAG_SGI_WIDTH = 1404,             /* 16 * */
    QM_TAG_SGI_HEIGHT = 1405,            /* 16 * */
    QM_TAG_SGI_CHANNELS = 1406,          /* 16 * */
    QM_TAG_SGI_MINIMUM = 1407,           /* 32 * */
    QM_TAG_SGI_MAXIMUM = 1408,           /* 32 * */
    QM_TAG_SGI_RESERVED_1 = 1409,        /* 4 bytes * */
    QM_TAG_SGI_NAME = 1410,              /* 80 bytes * */
    QM_TAG_SGI_COLOR_MAP = 1411,         /* 32 * */
    QM_TAG_SGI_RESERVED_2 = 1412         /* 404 bytes * */
};

/* WMF: the placeable header, and from 1620 on the standard one. */
enum {
    QM_TAG_WMF_KEY = 1601,            /* 32 * */
    QM_TAG_WMF_HANDLE = 1602,         /* 16 * */
    QM_TAG_WMF_LEFT = 1603,           /* 16 * */
    QM_TAG_WMF_TOP = 1604,            /* 16 * */
    QM_TAG_WMF_RIGHT = 1605,          /* 16 * */
    QM_TAG_WMF_BOTTOM = 1606,         /* 16 * */
    QM_TAG_WMF_UNITS_PER_INCH = 1607, /* 16 * */
    QM_TAG_WMF_RESERVED = 1608,       /* 32 * */
    QM_TAG_WMF_TYPE = 1620,           /* 16 */
    QM_TAG_WMF_HEADER_WORDS = 1621,   /* 16 */
    QM_TAG_WMF_VERSION = 1622,        /* 16 */
    QM_TAG_WMF_FILE_WORDS = 1623,     /* 32 */
    QM_TAG_WMF_OBJECTS = 1624,        /* 16 */
    QM_TAG_WMF_LARGEST_RECORD = 1625, /* 32 */
    QM_TAG_WMF_MEMBERS = 1626         /* 16 */
};

/* XWD: 32 bits each. The writer asks for all. The ids repeat, so only the order of the calls tells the fields apart. */
enum {
    QM_TAG_XWD_HEADER_SIZE = 1,
    QM_TAG_XWD_VERSION = 2,
    QM_TAG_XWD_FORMAT = 3,
    QM_TAG_XWD_DEPTH = 4,
    QM_TAG_XWD_WIDTH = 5,
    QM_TAG_XWD_HEIGHT = 6,
    QM_TAG_XWD_X_OFFSET = 7,
    QM_TAG_XWD_BYTE_ORDER = 8,
    QM_TAG_XWD_UNIT = 9,
    QM_TAG_XWD_BIT_ORDER = 1,
    QM_TAG_XWD_PAD = 2,
    QM_TAG_XWD_BITS_PER_PIXEL = 3,
    QM_TAG_XWD_BYTES_PER_LINE = 4,
    QM_TAG_XWD_VISUAL_CLASS = 5,
    QM_TAG_XWD_RED_MASK = 6,
    QM_TAG_XWD_GREEN_MASK = 7,
    QM_TAG_XWD_BLUE_MASK = 8,
    QM_TAG_XWD_BITS_PER_COLOR = 9,
    QM_TAG_XWD_MAP_ENTRIES = 0,
    QM_TAG_XWD_COLOR_COUNT = 1,
    QM_TAG_XWD_WINDOW_WIDTH = 2,
    QM_TAG_XWD_WINDOW_HEIGHT = 3,
    QM_TAG_XWD_WINDOW_X = 4,
    QM_TAG_XWD_WINDOW_Y = 5,
    QM_TAG_XWD_BORDER_WIDTH = 6
};

#endif
