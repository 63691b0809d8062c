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
 * Region-aware (see region.h). Errors: QM_ERR_BIT_COUNT_UNSUPPORTED. */
QM_API int32_t QM_CALL QM_IP_transform_with_LUT(HQUIL image, const QM_rect* area, const uint8_t* red,
                                                const uint8_t* green, const uint8_t* blue, uint32_t channels);

/* What a contrast operation changes. */
enum {
    QM_CONTRAST_PALETTE = 0, /* every entry, whatever the area */
    QM_CONTRAST_PIXELS = 1
};

/* Turns every palette entry, or every pixel of the area, into its opposite. 16-bit pixels are mirrored within the range
 * that QM_HOOK_GRAY16_VALUE_RANGE gives. Region-aware; the palette mode then gives QM_ERR_REGION_UNSUPPORTED.
 * Errors: QM_ERR_BIT_COUNT_UNSUPPORTED (no palette, or 4-bit pixels), QM_ERR_NOT_GRAY (8-bit pixels of a colour image),
 * QM_ERR_MODULE_MISSING (no hook), QM_ERR_OUT_OF_LIMITS (mode). */
QM_API int32_t QM_CALL QM_IP_contrast_invert(HQUIL image, const QM_rect* area, int32_t mode);

enum { QM_PROMOTE_TO_4 = 1, QM_PROMOTE_TO_8 = 2, QM_PROMOTE_TO_24 = 3, QM_PROMOTE_TO_32 = 32 };

/* Gives the image more bits per pixel and keeps its colours; 32 bits are CMYK. Black and white becomes grey at 8 bits.
 * A 16-bit image reaches 24 bits through QM_IP_convert_to_gray.
 * Errors, which change nothing: QM_ERR_BIT_COUNT_UNSUPPORTED (not a promotion), QM_ERR_BIT_COUNT (32 bits already),
 * QM_ERR_OUT_OF_LIMITS (mode), QM_ERR_INTERRUPTED. */
QM_API int32_t QM_CALL QM_IP_color_promote(HQUIL image, int32_t mode);

/* Makes the image 8-bit grey, with the luminance (77 red + 151 green + 28 blue) / 256. A 16-bit image is handed to
 * QM_HOOK_GRAY16_TO_GRAY8.
 * Errors, which change nothing: QM_ERR_HEADER_INVALID (an invalid handle), QM_ERR_BIT_COUNT_UNSUPPORTED (32 bits, or no
 * hook), QM_ERR_INTERRUPTED. */
QM_API int32_t QM_CALL QM_IP_convert_to_gray(HQUIL image);

/* Exchanges the red and the blue bytes of a 24-bit image (else QM_ERR_BIT_COUNT_UNSUPPORTED). */
QM_API int32_t QM_CALL QM_IP_swap_red_blue(HQUIL image);

#endif
