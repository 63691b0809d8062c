/* Settings that hold for the whole process. Change them while no other thread is inside the library. */
#ifndef QUILLMARK_SETTINGS_H
#define QUILLMARK_SETTINGS_H

#include "quillmark/types.h"

/* Called by long operations, mostly once per row; some count their steps down. Answering 0 stops the operation with
 * QM_ERR_INTERRUPTED. */
typedef int32_t(QM_CALL* QM_progress_callback)(void* user, int32_t step, int32_t step_count);

/* Registers the progress callback, or none (the default). `user` is kept and passed back with every call. Returns 0.
 */
QM_API int32_t QM_CALL QM_status_bar_CB_register(QM_progress_callback callback, void* user);

typedef void*(QM_CALL* QM_allocate_callback)(uint32_t size);
typedef void*(QM_CALL* QM_reallocate_callback)(void* address, uint32_t size);
typedef void(QM_CALL* QM_free_callback)(void* address);

/* Registers the caller's allocator for blocks above 1,024 bytes. A null callback leaves its operation to global
 * memory. A block is always freed through the callbacks that were registered when it was allocated, so they must stay
 * callable for as long as it lives. Returns 0. */
QM_API int32_t QM_CALL QM_mem_CB_register(QM_allocate_callback allocate, QM_reallocate_callback reallocate,
                                          QM_free_callback release);

/* The unit of the resolution in bitmap headers: QM_UNIT_METER (the default) or QM_UNIT_INCH. Another value is stored,
 * and makes later conversions fail with QM_ERR_RESOLUTION_MODE. Both return 0; the output may be null. */
QM_API int32_t QM_CALL QM_DIB_resolution_units_set(int32_t unit);
QM_API int32_t QM_CALL QM_DIB_resolution_units_get(int32_t* unit);

/* Whether the JPEG and PNG coders use their processor-extension variants (default 1). Both return 0; a null output
 * returns QM_ERR_POINTER. */
QM_API int32_t QM_CALL QM_util_MMX_usage_set(int32_t enabled);
QM_API int32_t QM_CALL QM_util_MMX_usage_get(int32_t* enabled);

/* A number that is kept for the caller (default 0). A TIFF page ends where the caller's rows do whatever it is (see
 * QM_NO_MORE_ROWS). Results as above. */
QM_API int32_t QM_CALL QM_util_CutHeight_set(int32_t height);
QM_API int32_t QM_CALL QM_util_CutHeight_get(int32_t* height);

/* Colour spaces. Their channels are in the order of the name, unless said otherwise. */
enum {
    QM_COLOR_SPACE_RGB = 0,
    QM_COLOR_SPACE_LUMINANCE = 1,
    QM_COLOR_SPACE_HSI = 2, /* intensity, hue, saturation */
    QM_COLOR_SPACE_HLS = 3,
    QM_COLOR_SPACE_LAB = 4,
    QM_COLOR_SPACE_YIQ = 5,
    QM_COLOR_SPACE_CMY = 6,
    QM_COLOR_SPACE_CMYK = 7,
    QM_COLOR_SPACE_YCRCB = 8,
    QM_COLOR_SPACE_YCBCR = 9
};

enum {
    QM_COLOR_LEVEL_CONVERTED = 1, /* only by conversion to and from RGB */
    QM_COLOR_LEVEL_STORED = 2     /* images may be made in it (the default) */
};

/* How far a colour space is supported. Only QM_COLOR_SPACE_CMYK has a level; any other gives QM_ERR_COLOR_SPACE_ID.
 * An unknown level is ignored. The output may be null. */
QM_API int32_t QM_CALL QM_color_space_level_set(int32_t color_space, int32_t level);
QM_API int32_t QM_CALL QM_color_space_level_get(int32_t color_space, int32_t* level);

/* Convert between pixels per metre and per inch, rounding. They leave the error stack alone. */
QM_API int32_t QM_CALL QM_convert_PPM_to_DPI(int32_t pixels_per_meter);
QM_API int32_t QM_CALL QM_convert_DPI_to_PPM(int32_t dots_per_inch);

enum { QM_VERSION_TEXT_SIZE = 64 };

/* Writes the library's name and version into a buffer of QM_VERSION_TEXT_SIZE bytes and returns the text's length, 0
 * for a null buffer. Leaves the error stack alone. */
QM_API int32_t QM_CALL QM_util_version_get(char* text);

/* Writes the three parts of the version, 10, 1 and 20. Every output is required: the first that is null stops the
 * call with QM_ERR_POINTER. */
QM_API int32_t QM_CALL QM_version_numbers(int32_t* major, int32_t* minor, int32_t* update);

/* The date of this version, as a text that the library owns. */
QM_API const char* QM_CALL QM_version_compile_date(void);

#endif
