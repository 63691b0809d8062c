/* Images: making, copying and deleting them, and their attributes. One image must not be used by two threads at once.
 */
#ifndef QUILLMARK_IMAGE_H
#define QUILLMARK_IMAGE_H

#include "quillmark/types.h"

/* 1 for a live image, else 0. Safe for any value, a deleted handle included. Leaves the error stack alone. */
QM_API int32_t QM_CALL QM_image_is_valid(HQUIL image);

/* Make an image, which the caller deletes with QM_image_delete; `image` is required, and null after a failure. The
 * short form makes QM_STORAGE_PLAIN. Without `block`, its palette, pixels and resolution are 0, and `storage` is
 * QM_STORAGE_PLAIN, QM_STORAGE_CMYK or QM_STORAGE_GRAY16 (else QM_ERR_OPTION); a negative size, or a depth that does
 * not suit the storage, gives QM_ERR_OUT_OF_LIMITS. They return 0 or the error's code.
 *
 * With `block`, that bitmap is loaded as if from memory, load options included (see load.h); it stays the caller's,
 * the other arguments are ignored and the result is the error count. Its storage must be QM_STORAGE_PLAIN or
 * QM_STORAGE_GRAY16 (else the result is QM_ERR_IMAGE_FORMAT). */
QM_API int32_t QM_CALL QM_image_create_DIB(int32_t width, int32_t height, int32_t bits, const QM_DIB_header* block,
                                           HQUIL* image);
QM_API int32_t QM_CALL QM_image_create_DIB_ex(int32_t width, int32_t height, int32_t bits, uint32_t storage,
                                              const QM_DIB_header* block, HQUIL* image);

/* Makes an image that works in the caller's block. The library never frees the block; it must outlive the image. A
 * run-list block holds its records one after the other, top row first, within `image_size` bytes.
 * Errors: QM_ERR_OUT_OF_LIMITS (size), QM_ERR_IMAGE_FORMAT (depth, storage, palette size), QM_ERR_COMPRESSION (runs).
 */
QM_API int32_t QM_CALL QM_image_import_DIB(QM_DIB_header* block, HQUIL* image);

/* Deletes the image and gives its bitmap, with packed rows, to the caller. A block that the caller's allocator made
 * (QM_mem_CB_register) goes back to that allocator. Any other is locked global memory: release it with GlobalHandle,
 * GlobalUnlock and GlobalFree, or on Linux with free. After an error the image still exists. */
QM_API int32_t QM_CALL QM_image_export_DIB(HQUIL image, QM_DIB_header** block);

/* Makes a new image, which the caller deletes, with the same pixels, palette and resolution; `copy` is null after a
 * failure. A 1-bit copy is held as run lists. Orientation, transparency, alpha image, display options and region are
 * not copied. */
QM_API int32_t QM_CALL QM_image_duplicate(HQUIL image, HQUIL* copy);

/* Deletes the image and its alpha image; the handle is then no longer valid. A region's mask stays the caller's. */
QM_API int32_t QM_CALL QM_image_delete(HQUIL image);

/* Each output may be null. */
QM_API int32_t QM_CALL QM_image_dimensions_get(HQUIL image, int32_t* width, int32_t* height, int32_t* bits);

/* Sets `*is_gray` to 1 for a 4-bit image with only greys in its palette, an 8-bit image whose entry i is grey i, and a
 * 24-bit image with only grey pixels, and to 0 for any other. */
QM_API int32_t QM_CALL QM_image_is_gray(HQUIL image, int32_t* is_gray);

/* The QM_STORAGE_ code. */
QM_API int32_t QM_CALL QM_image_compression_type_get(HQUIL image, uint32_t* storage);

/* The addresses of the image's own bitmap block, palette and rows, good until the image is next processed. An invalid
 * handle sets `block` to null. An image without a palette leaves `palette` alone and gives a `count` (which may be
 * null) of 0.
 *
 * Packed rows (QM_STORAGE_PLAIN and the other storages) start with the bottom row, each padded to a multiple of 4
 * bytes. A 1-bit image that a load gave is held as run lists instead (QM_STORAGE_RUNS, which
 * QM_image_compression_type_get reports), unless a row is more than run lists can hold, and so is a 1-bit duplicate.
 * For such an image `rows` points at the area of its run records, `image_size` bytes of the header: they are not rows
 * of pixels and do not come in the order of the rows. Read one row with QM_runs_row_get, or call
 * QM_IP_convert_runs_to_DIB first to hold packed rows. */
QM_API int32_t QM_CALL QM_image_DIB_pntr_get(HQUIL image, QM_DIB_header** block);
QM_API int32_t QM_CALL QM_image_DIB_palette_pntr_get(HQUIL image, QM_palette_entry** palette, int32_t* count);
QM_API int32_t QM_CALL QM_image_DIB_bitmap_pntr_get(HQUIL image, uint8_t** rows);

/* The resolution, as pixels per QM_UNIT_; setting it also updates the bitmap header. A denominator of 0 counts as 1.
 * Errors, which change nothing: QM_ERR_RESOLUTION_UNIT, QM_ERR_RESOLUTION_MODE (a resolution that the header cannot
 * hold). Each output may be null. */
enum {
    QM_RESOLUTION_SETTING = 100,    /* the first integer of QM_ERR_RESOLUTION_MODE */
    QM_RESOLUTION_HEADER_MADE = 1,  /* its second: a new image's header, which is made without the resolution */
    QM_RESOLUTION_IMAGE_CHANGED = 2 /* its second: QM_image_resolution_set */
};
QM_API int32_t QM_CALL QM_image_resolution_set(HQUIL image, uint32_t x_numerator, uint32_t x_denominator,
                                               uint32_t y_numerator, uint32_t y_denominator, int32_t unit);
QM_API int32_t QM_CALL QM_image_resolution_get(HQUIL image, uint32_t* x_numerator, uint32_t* x_denominator,
                                               uint32_t* y_numerator, uint32_t* y_denominator, int32_t* unit);

/* Where the first row and the first column belong when the image is shown, numbered as in TIFF 6.0. */
enum {
    QM_ORIENTATION_TOP_LEFT = 1,
    QM_ORIENTATION_TOP_RIGHT = 2,
    QM_ORIENTATION_BOTTOM_RIGHT = 3,
    QM_ORIENTATION_BOTTOM_LEFT = 4,
    QM_ORIENTATION_LEFT_TOP = 5,
    QM_ORIENTATION_RIGHT_TOP = 6,
    QM_ORIENTATION_RIGHT_BOTTOM = 7,
    QM_ORIENTATION_LEFT_BOTTOM = 8
};

/* A new image has QM_ORIENTATION_TOP_LEFT, and a load the file's. Setting another value gives QM_ERR_OPTION, with the
 * value as its first integer and QM_ORIENTATION_SETTING as its second. The get returns 0 or the error's code; an
 * invalid handle reads as 0. */
enum { QM_ORIENTATION_SETTING = 200 };
QM_API int32_t QM_CALL QM_image_orientation_set(HQUIL image, int32_t orientation);
QM_API int32_t QM_CALL QM_image_orientation_get(HQUIL image, int32_t* orientation);

/* The alpha image, or null. The image owns it: setting another, or none, deletes the present one. An alpha image of
 * another size gives QM_ERR_DIMENSIONS, and one that is or owns the image itself QM_ERR_HANDLE; neither changes
 * anything. The output of the get may be null. */
QM_API int32_t QM_CALL QM_image_alpha_set(HQUIL image, HQUIL alpha);
QM_API int32_t QM_CALL QM_image_alpha_get(HQUIL image, HQUIL* alpha);

/* Whether 16-bit pixels are signed (default 0). An operation that gives the image a bitmap of another depth clears
 * it. An invalid handle reads as 0. */
QM_API int32_t QM_CALL QM_image_is_signed_set(HQUIL image, int32_t is_signed);
QM_API int32_t QM_CALL QM_image_is_signed_get(HQUIL image, int32_t* is_signed);

/* The colour that is not drawn, and whether that applies (default black, off; a load may set both). The colour of the
 * set is required. These and the four functions below return 0 or the error's code. Each output may be null. */
QM_API int32_t QM_CALL QM_display_transparent_set(HQUIL image, const QM_color* color, int32_t enabled);
QM_API int32_t QM_CALL QM_display_transparent_get(HQUIL image, QM_color* color, int32_t* enabled);

/* How long the image is shown as a frame of an animation, in milliseconds. A frame of an AVI file loads with its
 * duration, rounded down to the millisecond. The output may be null. */
QM_API int32_t QM_CALL QM_display_animation_delay_set(HQUIL image, uint32_t delay);
QM_API int32_t QM_CALL QM_display_animation_delay_get(HQUIL image, uint32_t* delay);

/* Display options. Those of the library are reached with a null image. */
enum {
    QM_DISPLAY_OPTION_GRAY16_SHIFT = 1,   /* image (default 0): bits dropped from the table's value to show 16-bit
                                             grey; library (default 8): only stored */
    QM_DISPLAY_OPTION_GRAY16_LUT = 2,     /* image: the address of a table, see QM_display_LUT16_set */
    QM_DISPLAY_OPTION_LIBRARY_FLAG = 4,   /* library (default 1): only stored */
    QM_DISPLAY_OPTION_IMAGE_FLAG = 5,     /* image (default 0): only stored */
    QM_DISPLAY_OPTION_MONOCHROME_DDB = 6, /* image (default 0): a 1-bit image makes monochrome device bitmaps */
    QM_DISPLAY_OPTION_OFF_SCREEN = 7      /* library (default 0): screen draws go through an off-screen bitmap */
};

/* Unknown options are ignored. `value` of the get points to 32 bits, or for QM_DISPLAY_OPTION_GRAY16_LUT to a
 * pointer; an image without a table is then given the table i >> 8. */
QM_API int32_t QM_CALL QM_display_option_set(HQUIL image, int32_t option, intptr_t value, intptr_t reserved);
QM_API int32_t QM_CALL QM_display_option_get(HQUIL image, int32_t option, void* value, intptr_t reserved);

enum { QM_LUT16_SIZE = 65536 };

/* The table of QM_LUT16_SIZE bytes that maps 16-bit grey to the 8 bits shown. Setting copies it; null removes it. The
 * get gives the image's own copy, or null. */
QM_API int32_t QM_CALL QM_display_LUT16_set(HQUIL image, const uint8_t* table);
QM_API int32_t QM_CALL QM_display_LUT16_get(HQUIL image, uint8_t** table);

/* The operation with which the clipboard is merged into the image: a QM_ARITH_ code of combine.h, or 0 (the default)
 * to copy. Any value is stored. */
QM_API int32_t QM_CALL QM_clipboard_paste_op_set(HQUIL image, uint32_t operation);
QM_API int32_t QM_CALL QM_clipboard_paste_op_get(HQUIL image, uint32_t* operation);

/* One row of an image held as run lists. `stored_row` counts from the bottom. The entries are the columns at which the
 * pixel value changes, in ascending order, then the width three times; the row starts with 1-bits, so the first entry
 * is 0 when its first pixel is 0. `count` includes the three widths. The get gives the image's own entries, good until
 * the image next changes.
 * Errors: QM_ERR_COMPRESSION (packed rows), QM_ERR_ROW_NUMBER, QM_ERR_OUT_OF_LIMITS (malformed entries). */
QM_API int32_t QM_CALL QM_runs_row_get(HQUIL image, int32_t stored_row, uint16_t* count, const uint16_t** entries);
QM_API int32_t QM_CALL QM_runs_row_set(HQUIL image, int32_t stored_row, uint16_t count, const uint16_t* entries);

/* Change how a 1-bit image is held; any other image is left alone. Run lists cannot hold a width above 65,535 or a
 * row of more than 32,763 changes (QM_ERR_DIMENSIONS). */
QM_API int32_t QM_CALL QM_IP_convert_runs_to_DIB(HQUIL image);
QM_API int32_t QM_CALL QM_IP_convert_DIB_to_runs(HQUIL image);

#endif
