/* Colour: models, histograms, look-up tables, inversion, and changes to a deeper or a grey pixel format.
 *
 * An operation that works in place keeps the rows already done when the progress callback stops it. */
#ifndef QUILLMARK_COLOR_H
#define QUILLMARK_COLOR_H

#include "quillmark/types.h"

enum {
    QM_CHANNEL_RED = 1, /* of a 24-bit image */
    QM_CHANNEL_GREEN = 2,
    QM_CHANNEL_BLUE = 4,
    QM_CHANNEL_RGB = 7,
    QM_CHANNEL_INTENSITY = 16, /* (red + green + blue) / 3 */
    QM_CHANNEL_CYAN = 32,      /* bytes 0 to 3 of a 32-bit image */
    QM_CHANNEL_MAGENTA = 64,
    QM_CHANNEL_YELLOW = 128,
    QM_CHANNEL_BLACK = 256,
    QM_CHANNEL_CMYK = 480
};

/* Convert one pixel to and from three bytes: hue (255 is the full circle), lightness and saturation. They leave the
 * error stack alone, and do nothing when a pointer is null. */
QM_API void QM_CALL color_RGB_to_HLS(const QM_color* pixel, uint8_t* hls);
QM_API void QM_CALL color_HLS_to_RGB(const uint8_t* hls, QM_color* pixel);

/* The hue of color_RGB_to_HLS in degrees. */
QM_API int32_t QM_CALL QM_IP_RGB_to_hue(const QM_color* pixel, double* hue);

/* A histogram is the caller's array of 1 to 256 counters (else QM_ERR_OUT_OF_LIMITS), one for each pixel value. */
QM_API int32_t QM_CALL QM_IP_histo_clear(uint32_t* histogram, uint32_t entry_count);

/* Adds the pixels of every `row_step`-th row of the area to the histogram; values without a counter are passed over.
 * A 24-bit image is counted by one QM_CHANNEL_ (red, green, blue or intensity), and QM_STORAGE_GRAY16 through its table
 * of QM_display_LUT16_set. Another channel, or a 32-bit image, counts nothing.
 * Errors: QM_ERR_BIT_COUNT_UNSUPPORTED (other 16-bit storage), QM_ERR_INTERNAL (no table). */
QM_API int32_t QM_CALL QM_IP_histo_tabulate(HQUIL image, uint32_t* histogram, uint32_t entry_count, const QM_rect* area,
                                            uint32_t row_step, uint32_t channel);

enum { QM_LUT_SIZE = 256 };

/* Replaces each value in the area by its entry in a table of QM_LUT_SIZE bytes. A 24-bit image uses the tables that are
 * not null and whose QM_CHANNEL_ is set in `channels`; an 8-bit image always uses the red one, on its indices.
 * Errors: QM_ERR_BIT_COUNT_UNSUPPORTED. */
QM_API int32_t QM_CALL QM_IP_transform_with_LUT(HQUIL image, const QM_rect* area, const uint8_t* red,
                                                const uint8_t* green, const uint8_t* blue, uint32_t channels);

/* What a contrast operation changes. */
enum {
    QM_CONTRAST_PALETTE = 0, /* every entry, whatever the area */
    QM_CONTRAST_PIXELS = 1
};

/* Turns every palette entry, or every pixel of the area, into its opposite. 16-bit pixels are mirrored within the range
 * that QM_HOOK_GRAY16_VALUE_RANGE gives.
 * Errors: QM_ERR_BIT_COUNT_UNSUPPORTED (no palette, or 4-bit pixels), QM_ERR_NOT_GRAY (8-bit pixels of a colour image),
 * QM_ERR_MODULE_MISSING (no hook), QM_ERR_OUT_OF_LIMITS (mode). */
QM_API int32_t QM_CALL QM_IP_contrast_invert(HQUIL image, const QM_rect* area, int32_t mode);

#endif
