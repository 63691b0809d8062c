/* Colour reduction. Each function gives the image a new bitmap of fewer bits per pixel, and ignores its region.
 *
 * A 1-bit result has 0 for black and 1 for white, and is held as run lists where they can hold it. Rows are worked from
 * the bottom up, so the progress steps count down. A depth or target that a function does not take gives
 * QM_ERR_BIT_COUNT_UNSUPPORTED. After any error, a stop included, the image is as it was, except that a 16-bit image
 * that has been turned into 8-bit grey stays so. */
#ifndef QUILLMARK_REDUCE_H
#define QUILLMARK_REDUCE_H

#include "quillmark/types.h"

/* The next two reduce 4, 8, 16 or 24 bits to `bits` 1, and 8, 16 or 24 bits to `bits` 4. A 4-bit result gets the 16
 * entries of `palette`, or for null the 16 standard colours. A 16-bit image first goes through QM_IP_convert_to_gray.
 */

/* Ordered dither. At 4 bits it uses only the entries nearest to the eight corners of the colour cube. For a 16-bit
 * image `bits` may be 8, which asks for the grey conversion alone. */
QM_API int32_t QM_CALL QM_IP_color_reduce_bayer(HQUIL image, uint32_t bits, const QM_palette_entry* palette);

/* Error diffusion. At 1 bit, a luminance below `threshold` gives black; the further that is from 128, the less of the
 * error is passed on. */
QM_API int32_t QM_CALL QM_IP_color_reduce_diffuse(HQUIL image, uint32_t bits, uint32_t threshold,
                                                  const QM_palette_entry* palette);

/* Reduces 4, 8 or 24 bits to 1 with a screen of clustered dots. `option` is ignored. */
QM_API int32_t QM_CALL QM_IP_color_reduce_halftone(HQUIL image, uint32_t option);

/* What a threshold is compared with. */
enum {
    QM_THRESHOLD_LUMINANCE = 0,
    QM_THRESHOLD_MEAN = 1,    /* of red, green and blue */
    QM_THRESHOLD_WEIGHTED = 2 /* their mean by the caller's weights */
};

/* Reduces 4, 8 or 24 bits to 1: a pixel is white when its value is at least the low 16 bits of `threshold`.
 * Error: QM_ERR_OPTION (an unknown method, or weights that add up to 0). */
QM_API int32_t QM_CALL QM_IP_color_reduce_to_bitonal(HQUIL image, int32_t method, uint32_t threshold,
                                                     int32_t red_weight, int32_t green_weight, int32_t blue_weight);

/* The next two reduce 24 bits to 8 without dithering. They see the top five bits of each channel only, so white becomes
 * 248, and use the low 16 bits of `color_count`. */

/* Splits the image's colours into `color_count` groups (limited to 16..256). A pixel takes the mean colour of its own
 * group, or with `fast_mapping` 0 the nearest of all means. */
QM_API int32_t QM_CALL QM_IP_color_reduce_median_cut(HQUIL image, uint32_t fast_mapping, uint32_t color_count);

/* Keeps the `color_count` most frequent colours (256 for a count outside 16..256). `option` is ignored. */
QM_API int32_t QM_CALL QM_IP_color_reduce_popularity(HQUIL image, uint32_t option, uint32_t color_count);

/* Reduces 8 or 24 bits to at most `color_count` colours (limited to 8..256) with error diffusion. Up to 16 colours give
 * a 4-bit image, for which `fast_mapping` 0 searches harder for each pixel's entry.
 *
 * With a `list`, its first `color_count` colours are the palette. A list of 8 colours or more must have that many, and
 * they must differ in the top six bits of some channel; a shorter one must hold every colour that the reduction of the
 * image arrives at. Else the error is QM_ERR_OPTION. */
QM_API int32_t QM_CALL QM_IP_color_reduce_octree(HQUIL image, int32_t fast_mapping, uint32_t color_count,
                                                 uint32_t list_length, const QM_color* list);

#endif
