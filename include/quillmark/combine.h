/* Combining images: arithmetic, blends and alpha channels. The first image is changed in place.
 *
 * A function that takes two handles does nothing and returns 0 unless both are valid. Progress is reported for each
 * row; a stop (QM_ERR_INTERRUPTED) keeps the rows already done. A refused argument changes nothing. See region.h for
 * what region-aware means; under a region, two images of different size or depth give QM_ERR_INCOMPATIBLE. */
#ifndef QUILLMARK_COMBINE_H
#define QUILLMARK_COMBINE_H

#include "quillmark/types.h"

/* What becomes of a target value a and a source value b. Results are limited to the range of a sample; the forms in
 * brackets are those for 1-bit images, where 0 stands for the palette's dark colour. Entry 0 counts as dark when its
 * blue value is 0. */
enum {
    QM_ARITH_ADD = 1,      /* a + b (a OR b) */
    QM_ARITH_SUBTRACT = 2, /* a - b (a AND NOT b) */
    QM_ARITH_MULTIPLY = 3, /* a * b, not scaled (a AND b) */
    QM_ARITH_DIVIDE = 4,   /* a / b; dividing by 0 gives 0 for 0, else the end of the range (a OR NOT b) */
    QM_ARITH_AND = 5,
    QM_ARITH_OR = 6,
    QM_ARITH_XOR = 7,
    QM_ARITH_ADD_BIASED = 8, /* a + b - 127; at 16 bits - 32767, or - 0 if signed (a OR b) */
    QM_ARITH_COPY = 10       /* b */
};

/* Combines a rectangle of the source into the target with its top left pixel at (x, y), as far as it fits. Both must be
 * 1-bit, 8-bit grey, 16-bit grey (QM_STORAGE_GRAY16) or 24-bit; they may be the same image. 1-bit images report no
 * progress.
 *
 * Aware of the source's region: source pixel (u, v) inside it then goes to (u + x, v + y), and x and y may be negative.
 *
 * Errors: QM_ERR_BIT_COUNT_UNSUPPORTED; QM_ERR_INCOMPATIBLE when only one is signed; QM_ERR_OUT_OF_LIMITS for a
 * position outside the target or an unknown operation. */
QM_API int32_t QM_CALL QM_IP_merge(HQUIL target, HQUIL source, const QM_rect* source_area, int32_t x, int32_t y,
                                   int32_t operation);

/* The same for pixels in the same place of two images of one size (else QM_ERR_SIZES_DIFFER). The form with a rectangle
 * is aware of the target's region. */
QM_API int32_t QM_CALL QM_IP_arithmetic(HQUIL target, HQUIL source, int32_t operation);
QM_API int32_t QM_CALL QM_IP_arithmetic_rect(HQUIL target, HQUIL source, const QM_rect* area, int32_t operation);

/* The next two are region-aware and take two 8- or 24-bit images of one size and depth; 8-bit images are blended by
 * their indices. Results are truncated. Errors: QM_ERR_INCOMPATIBLE, QM_ERR_BIT_COUNT_UNSUPPORTED (1, 4 and 16 bits),
 * QM_ERR_BIT_COUNT (32 bits). */

/* Mixes in 0 to 100 percent of the second image. At 24 bits `channel` is QM_CHANNEL_RED, _GREEN or _BLUE, or for all
 * three QM_CHANNEL_RGB or _INTENSITY. Other values of either give QM_ERR_OUT_OF_LIMITS. */
QM_API int32_t QM_CALL QM_IP_blend_percent(HQUIL image, HQUIL second, double percent, int32_t channel,
                                           const QM_rect* area);

/* Looks the percentage up by the intensity of the image's own pixel, in tables of 256 entries. At 24 bits a null table
 * leaves its channel; an 8-bit image needs the red table only. */
QM_API int32_t QM_CALL QM_IP_blend_with_LUT(HQUIL image, HQUIL second, const uint8_t* red, const uint8_t* green,
                                            const uint8_t* blue, const QM_rect* area);

/* How the two layers of an alpha blend cover each other. */
enum {
    QM_ALPHA_IMAGE_OVER = 0,   /* the image lies over the second one */
    QM_ALPHA_IMAGE_WITHIN = 1, /* likewise, but is black where the second one is transparent */
    QM_ALPHA_SECOND_OVER = 2,  /* the second one lies over the image */
    QM_ALPHA_MIX = 3           /* their mean where both are opaque */
};

/* Blends the image and `second` through their alpha images (see QM_image_alpha_set), over `background`. Either of the
 * two may be null, which is black. Without an alpha image the image is opaque and `second` is transparent.
 * Region-aware.
 *
 * The image is first promoted to 24 bits, unless all three are 8-bit grey with grey or 1-bit alphas, or all three and
 * their alphas are 1-bit.
 *
 * Errors: QM_ERR_OPTION (mode); QM_ERR_HEADER_INVALID (`second`, `background`); QM_ERR_SIZES_DIFFER; QM_ERR_NO_ALPHA
 * when neither has one; QM_ERR_BIT_COUNT_UNSUPPORTED when any but the image itself has 16 or 32 bits. */
QM_API int32_t QM_CALL QM_IP_blend_with_alpha(HQUIL image, HQUIL second, HQUIL background, const QM_rect* area,
                                              int32_t mode);

enum {
    QM_ALPHA_BITONAL = 0, /* 1 where all three channels differ by at least half of their larger value */
    QM_ALPHA_GRAY = 1     /* 8 bits: the mean relative difference of the channels */
};

/* Gives the image a new alpha image, which it owns (see QM_image_alpha_set), from how far it differs from a
 * background, or for null from black. The alpha image it had is deleted; after an error it keeps it. Errors:
 * QM_ERR_HEADER_INVALID or QM_ERR_INCOMPATIBLE for a background that is invalid or smaller than the image;
 * QM_ERR_OPTION (kind); QM_ERR_BIT_COUNT_UNSUPPORTED (16 and 32 bits). */
QM_API int32_t QM_CALL QM_image_create_alpha(HQUIL image, HQUIL background, int32_t kind);

#endif
