/* The calling convention and the records that all function families share. */
#ifndef QUILLMARK_TYPES_H
#define QUILLMARK_TYPES_H

#include <stddef.h>
#include <stdint.h>

/* The convention of every function and every callback. */
#ifdef _WIN32
#define QM_CALL __stdcall
#define QM_VISIBLE
#else
#define QM_CALL
#define QM_VISIBLE __attribute__((visibility("default")))
#endif

/* Marks an export. The build makes the library's export list from these declarations. */
#ifdef __cplusplus
#define QM_API extern "C" QM_VISIBLE
#else
#define QM_API extern QM_VISIBLE
#endif

/* Marks an export as a second name of another. */
#define QM_ALIAS_OF(function)

/* Gives the name under which the DLLs export a function, in place of its own: for names decorated as the compilers of
 * 32-bit Windows decorate those of the standard calling convention. */
#define QM_EXPORTED_AS(name)

/* An image. */
typedef struct QM_image_handle* HQUIL;

/* A function of any type; cast it to its real type before calling it. */
typedef void(QM_CALL* QM_function)(void);

/* A rectangle of pixels; all four edges belong to it. Where a function takes a pointer to one, null means the whole
 * image. */
typedef struct QM_rect {
    int32_t left, top, right, bottom;
} QM_rect;

/* A rectangle by corner and size; empty when the width or the height is below 1. */
typedef struct QM_rect_xywh {
    int32_t x, y, width, height;
} QM_rect_xywh;

/* `count` pixels of one row, from `column` on. */
typedef struct QM_row_segment {
    int32_t row, column, count;
} QM_row_segment;

/* A colour, and a pixel of a 24-bit image. */
typedef struct QM_color {
    uint8_t blue, green, red;
} QM_color;

/* Laid out as the Windows RGBQUAD. */
typedef struct QM_palette_entry {
    uint8_t blue, green, red, reserved;
} QM_palette_entry;

/* How the pixels of a bitmap block are stored. */
enum {
    QM_STORAGE_PLAIN = 0,       /* packed rows of 1, 4, 8, 16, 24 or 32 bits per pixel */
    QM_STORAGE_BIT_FIELDS = 3,  /* 16 or 32 bits, with three colour masks */
    QM_STORAGE_RUNS = 500,      /* 1 bit, one run list per row (see QM_runs_row_get) */
    QM_STORAGE_CMYK = 501,      /* 32 bits */
    QM_STORAGE_GRAY16 = 503,    /* 16-bit grey, with three masks */
    QM_STORAGE_GRAY16_LUT = 504 /* 16-bit grey, with three masks and a palette of 65,536 entries */
};

/* The header of a bitmap, laid out as the Windows BITMAPINFOHEADER.
 *
 * A bitmap block is this header followed by three 32-bit masks (where the storage code has them), the palette (all
 * 2, 16 or 256 entries, up to 8 bits per pixel) and the rows, bottom row first, each padded to a multiple of 4 bytes.
 * Functions take and give a block as the address of its header. */
typedef struct QM_DIB_header {
    uint32_t header_size; /* 40 */
    int32_t width;
    int32_t height;
    uint16_t planes;      /* 1 */
    uint16_t bits;        /* per pixel */
    uint32_t storage;     /* QM_STORAGE_... */
    uint32_t image_size;  /* bytes of all rows; for run lists, the capacity of their area */
    int32_t x_resolution; /* pixels per metre, or per inch (see QM_DIB_resolution_units_set) */
    int32_t y_resolution;
    uint32_t colors_used;
    uint32_t colors_important;
} QM_DIB_header;

/* The length that a resolution counts pixels in. */
enum {
    QM_UNIT_NONE = 1,
    QM_UNIT_METER = 2,
    QM_UNIT_INCH = 3,
    QM_UNIT_CENTIMETER = 4,
    QM_UNIT_10_INCHES = 5,
    QM_UNIT_10_CENTIMETERS = 6
};

/* Pixels per unit, as two fractions. */
typedef struct QM_resolution {
    uint32_t x_numerator, x_denominator;
    uint32_t y_numerator, y_denominator;
    int32_t unit; /* QM_UNIT_... */
} QM_resolution;

/* The fill order of coded bitonal data: which bit of each byte comes first. */
enum { QM_FILL_HIGH_BIT_FIRST = 1, QM_FILL_LOW_BIT_FIRST = 2 };

/* A region of interest: a 1-bit run-list image laid over another image with its top left pixel at (x, y). */
typedef struct QM_NRA_record {
    int32_t x, y;
    HQUIL mask;
} QM_NRA_record;

#endif
