/* The tag ids of the fax and document formats, to be read as those of tags.h are. A field whose meaning is not known is
 * named for its size and its offset in the file. */
#ifndef QUILLMARK_FAX_TAGS_H
#define QUILLMARK_FAX_TAGS_H

/* BTR */
enum {
    QM_TAG_BTR_MAGIC = 900, /* 8 */
    QM_TAG_BTR_SHORT_1 = 901,
    QM_TAG_BTR_BYTE_3 = 902,
    QM_TAG_BTR_X_RESOLUTION = 903, /* 16, per inch */
    QM_TAG_BTR_Y_RESOLUTION = 904, /* 16 * per inch */
    QM_TAG_BTR_BYTE_8 = 905,
    QM_TAG_BTR_WIDTH = 906,  /* 16 */
    QM_TAG_BTR_CODING = 907, /* 8: up to 1 one-dimensional, else two-dimensional */
    QM_TAG_BTR_BYTE_12 = 908,
    QM_TAG_BTR_TEXT_1 = 909, /* * 16 bytes */
    QM_TAG_BTR_TEXT_2 = 910, /* * 16 bytes */
    QM_TAG_BTR_HEIGHT = 911  /* 16 */
};

/* CALS: whole records of 128 bytes with their keywords. The writer asks for all but the first, and takes a record
 * when the callback returns non-zero and leaves the type QM_TAG_BYTES. */
enum {
    QM_TAG_CALS_VERSION = 300,
    QM_TAG_CALS_SOURCE_DOCUMENT = 301,
    QM_TAG_CALS_DESTINATION_DOCUMENT = 302,
    QM_TAG_CALS_TEXT_FILE = 303,
    QM_TAG_CALS_FIGURE = 304,
    QM_TAG_CALS_RASTER_TYPE = 305,
    QM_TAG_CALS_ORIENTATION = 306,
    QM_TAG_CALS_SIZE = 307,
    QM_TAG_CALS_DENSITY = 308,
    QM_TAG_CALS_SOURCE_GRAPHIC = 309,
    QM_TAG_CALS_SECURITY_CLASS = 310,
    QM_TAG_CALS_NOTES = 312 /* and any record with an unknown keyword */
};

/* IMT */
enum {
    QM_TAG_IMT_SHORT_4 = 1000,
    QM_TAG_IMT_CODING = 1001,     /* 8: 1 Group 3, 3 Group 4 */
    QM_TAG_IMT_HEIGHT = 1002,     /* 32 */
    QM_TAG_IMT_WIDTH = 1003,      /* 32, in pixels */
    QM_TAG_IMT_RESOLUTION = 1004, /* 16, per inch */
    QM_TAG_IMT_BIT_ORDER = 1005,  /* 8: 1 for the low bit first */
    QM_TAG_IMT_BYTE_19 = 1006,
    QM_TAG_IMT_WHITE_IS_ONE = 1007 /* 8 */
};

/* IOCA and MO:DCA */
enum {
    QM_TAG_IOCA_WIDTH = 1200,        /* 16 */
    QM_TAG_IOCA_HEIGHT = 1201,       /* 16 */
    QM_TAG_IOCA_BITS = 1202,         /* 16 */
    QM_TAG_IOCA_X_RESOLUTION = 1203, /* 16 */
    QM_TAG_IOCA_Y_RESOLUTION = 1204, /* 16 */
    QM_TAG_IOCA_BIT_ORDER = 1205,    /* 8 */
    QM_TAG_IOCA_UNIT_BASE = 1206,    /* 8: 0 ten inches, 1 ten centimetres */
    QM_TAG_IOCA_COMPRESSION = 1207,  /* 8, as IOCA numbers it */
    QM_TAG_IOCA_FILL_ORDER = 1208    /* 16: a QM_FILL_ code */
};

/* KFX */
enum {
    QM_TAG_KFX_MAGIC = 1901, /* 32 */
    QM_TAG_KFX_SHORT_4 = 1902,
    QM_TAG_KFX_SHORT_6 = 1903,
    QM_TAG_KFX_LONG_8 = 1904,
    QM_TAG_KFX_WIDTH = 1905,  /* 16, in pixels */
    QM_TAG_KFX_HEIGHT = 1906, /* 16 */
    QM_TAG_KFX_SHORT_16 = 1907,
    QM_TAG_KFX_PIXEL_ORDER = 1908, /* 8: 1 when a byte's leftmost pixel is its low bit */
    QM_TAG_KFX_BYTE_19 = 1909,
    QM_TAG_KFX_X_RESOLUTION = 1910, /* 16 */
    QM_TAG_KFX_Y_RESOLUTION = 1911, /* 16 */
    QM_TAG_KFX_BYTE_24 = 1912,
    QM_TAG_KFX_BITS = 1913, /* 8 */
    QM_TAG_KFX_SHORT_26 = 1914,
    QM_TAG_KFX_LONG_48 = 1915,
    QM_TAG_KFX_LONG_52 = 1916,
    QM_TAG_KFX_LONG_56 = 1917,
    QM_TAG_KFX_LONG_64 = 1918,
    QM_TAG_KFX_LONG_68 = 1919,
    QM_TAG_KFX_LONG_72 = 1920,
    QM_TAG_KFX_LONG_76 = 1921,
    QM_TAG_KFX_LONG_80 = 1922,
    QM_TAG_KFX_LONG_84 = 1923,
    QM_TAG_KFX_DATA_OFFSET = 1924, /* 32 */
    QM_TAG_KFX_DATA_SIZE = 1925    /* 32 */
};

/* LV */
enum {
    QM_TAG_LV_SHORT_2 = 1100,
    QM_TAG_LV_SHORT_4 = 1101,
    QM_TAG_LV_SHORT_10 = 1104,
    QM_TAG_LV_CODING = 1105,    /* 8: 2 Group 3, else Group 4 */
    QM_TAG_LV_BIT_ORDER = 1106, /* 8: 0 or 2 for the low bit first */
    QM_TAG_LV_SHORT_14 = 1107,
    QM_TAG_LV_SHORT_16 = 1108,
    QM_TAG_LV_SHORT_18 = 1109,
    QM_TAG_LV_SHORT_20 = 1110,
    QM_TAG_LV_SHORT_22 = 1111,
    QM_TAG_LV_SHORT_24 = 1112,
    QM_TAG_LV_SHORT_26 = 1113,
    QM_TAG_LV_LONG_28 = 1114,
    QM_TAG_LV_TEXT = 1115 /* 480 bytes */
};

/* NCR: 16 bits each, but for two. */
enum {
    QM_TAG_NCR_COMPRESSION = 2001, /* as TIFF numbers it */
    QM_TAG_NCR_SHORT_22 = 2002,
    QM_TAG_NCR_SHORT_24 = 2003,
    QM_TAG_NCR_SHORT_26 = 2004,
    QM_TAG_NCR_LONG_52 = 2005,
    QM_TAG_NCR_DATA_SIZE = 2006, /* 32 */
    QM_TAG_NCR_SHORT_60 = 2007,
    QM_TAG_NCR_BITS = 2008,
    QM_TAG_NCR_SECOND_WIDTH = 2009,
    QM_TAG_NCR_WIDTH = 2010,
    QM_TAG_NCR_HEIGHT = 2011,
    QM_TAG_NCR_SECOND_HEIGHT = 2012,
    QM_TAG_NCR_ORIENTATION = 2013,
    QM_TAG_NCR_WHITE_IS_ONE = 2014,
    QM_TAG_NCR_SHORT_76 = 2015,
    QM_TAG_NCR_FILL_ORDER = 2016,
    QM_TAG_NCR_SHORT_80 = 2017,
    QM_TAG_NCR_SHORT_82 = 2018,
    QM_TAG_NCR_SHORT_84 = 2019,
    QM_TAG_NCR_X_RESOLUTION = 2020,
    QM_TAG_NCR_Y_RESOLUTION = 2021,
    QM_TAG_NCR_UNIT = 2022, /* dots per: 1 nothing, 2 inch, 3 centimetre, 4 1,200 inches */
    QM_TAG_NCR_SHORT_92 = 2023
};

#endif
