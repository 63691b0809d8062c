/* Contrast, false colours, and the separation of an image into channels. */
#ifndef QUILLMARK_TONE_H
#define QUILLMARK_TONE_H

#include "quillmark/color.h"
#include "quillmark/settings.h"

/* The contrast operations change what `mode` (QM_CONTRAST_) says. An active region takes the place of the area, and
 * allows QM_CONTRAST_PIXELS only (else QM_ERR_REGION_UNSUPPORTED). Results are clipped and truncated. 16-bit images
 * need the QM_HOOK_GRAY16_ hooks of an add-on module (else QM_ERR_MODULE_MISSING), and are scaled within the range that
 * those give. A stop by the progress callback keeps the rows already done. Errors: QM_ERR_BIT_COUNT_UNSUPPORTED (depth
 * or mode), QM_ERR_NOT_GRAY (an 8-bit colour image). */

/* These two take the palette of a 4- or 8-bit image, or pixels of 8-bit grey or more. An unknown mode gives
 * QM_ERR_OUT_OF_LIMITS.
 *
 * Adjust turns a level into level * slope + offset; a negative slope inverts the level first and then counts as
 * positive. Gamma turns it into 255 * (level / 255) ^ gamma. */
QM_API int32_t QM_CALL QM_IP_contrast_adjust(HQUIL image, const QM_rect* area, int32_t mode, double slope,
                                             double offset);
QM_API int32_t QM_CALL QM_IP_contrast_gamma(HQUIL image, const QM_rect* area, int32_t mode, double gamma);

/* These two measure the intensities in the area, and then map the palette or pixels of an 8-bit grey image, or the
 * pixels of a 16-, 24- or 32-bit one, all channels alike. A 32-bit pixel is measured by its first three bytes, as a
 * 24-bit one, and all four of its bytes are mapped.
 *
 * Stretch spreads the darkest to the brightest value over the whole range; a flat area becomes white. Equalize makes
 * all levels about equally frequent, given at least 255 pixels. */
QM_API int32_t QM_CALL QM_IP_contrast_stretch(HQUIL image, const QM_rect* area, int32_t mode);
QM_API int32_t QM_CALL QM_IP_contrast_equalize(HQUIL image, const QM_rect* area, int32_t mode);

/* The next two change the palette of an 8-bit grey image. Any other image, or an invalid handle, gives
 * QM_ERR_GRAY8_ONLY. */

/* Paints the entries up to `low_limit`, and then those from `high_limit` on. Only the limits' low 8 bits count. */
QM_API int32_t QM_CALL QM_IP_pseudocolor_limits(HQUIL image, const QM_color* low_color, const QM_color* high_color,
                                                uint32_t low_limit, uint32_t high_limit);

/* Shows small differences: while red rises once over the palette, green and blue rise `gradient_count` times. */
QM_API int32_t QM_CALL QM_IP_pseudocolor_small_grads(HQUIL image, uint32_t gradient_count);

/* Splits a 24- or 32-bit (CMYK) image into a new 8-bit grey image for each channel of a QM_COLOR_SPACE_. The caller
 * deletes them. Outputs beyond the space's channels are not touched and may be null; each of the others must hold null
 * or an image, WHICH IS DELETED, even if it is the source. An error changes nothing.
 * Errors: QM_ERR_COLOR_SPACE, QM_ERR_HEADER_INVALID (handle), QM_ERR_BIT_COUNT_UNSUPPORTED. */
QM_API int32_t QM_CALL QM_IP_color_separate(HQUIL image, HQUIL* channel1, HQUIL* channel2, HQUIL* channel3,
                                            HQUIL* channel4, uint32_t color_space);

/* Makes a new 24-bit image, which the caller deletes, from the channels of a colour space; QM_COLOR_SPACE_LUMINANCE
 * makes an 8-bit grey one. An image that `result` held before is not deleted. Errors: QM_ERR_COLOR_SPACE,
 * QM_ERR_POINTER (handle), QM_ERR_BIT_COUNT (not 8-bit grey), QM_ERR_SIZES_DIFFER. */
QM_API int32_t QM_CALL QM_IP_color_combine(HQUIL* result, HQUIL channel1, HQUIL channel2, HQUIL channel3,
                                           HQUIL channel4, uint32_t color_space);

/* The same with a `result_space` of QM_COLOR_SPACE_RGB or QM_COLOR_SPACE_CMYK (32 bits). Two refusals return their code
 * instead of a count: QM_ERR_OPTION for another result space, and QM_ERR_PLATFORM for CMYK below QM_COLOR_LEVEL_STORED.
 */
QM_API int32_t QM_CALL QM_IP_color_combine_ex(HQUIL* result, HQUIL channel1, HQUIL channel2, HQUIL channel3,
                                              HQUIL channel4, uint32_t color_space, uint32_t result_space);

/* Converts a 24-bit image to QM_COLOR_SPACE_CMYK, or a 32-bit one to QM_COLOR_SPACE_RGB. It returns 0 or the error's
 * code, and an error changes nothing: QM_ERR_POINTER (handle), QM_ERR_BIT_COUNT, QM_ERR_PLATFORM (another space). Their
 * records carry one of these as their second integer. */
enum {
    QM_COLOR_CONVERT_HANDLE = 121, /* the image handle is invalid */
    QM_COLOR_CONVERT_REFUSED = 122 /* the image or the space cannot be converted */
};
QM_API int32_t QM_CALL QM_IP_color_convert(HQUIL image, uint32_t color_space);

#endif
