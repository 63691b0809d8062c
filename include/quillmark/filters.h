/* Neighbourhood filters. Each changes the pixels of a rectangle in place, or those of the image's active region
 * instead.
 *
 * An 8-bit image is filtered by its indices, whatever its palette. Progress is reported after each row; a stop
 * (QM_ERR_INTERRUPTED) keeps the rows already done. Every other error changes nothing. */
#ifndef QUILLMARK_FILTERS_H
#define QUILLMARK_FILTERS_H

#include "quillmark/color.h"

/* The most columns and rows of a convolution matrix or a median window. */
enum { QM_KERNEL_MAX_SIDE = 16 };

/* How the result of a convolution becomes a pixel value; the figures in brackets are those for 16-bit images. */
enum {
    QM_CONVOLVE_CLIP = 0,     /* limited to 0..255 (0..65535) */
    QM_CONVOLVE_ABSOLUTE = 1, /* its magnitude, likewise */
    QM_CONVOLVE_SIGNED = 2,   /* limited to -127..128 (-32767..32768), as two's complement */
    QM_CONVOLVE_OFFSET = 3    /* plus 127 (32768), then clipped */
};

/* Replaces each pixel of an 8-, 16- or 24-bit image by the weighted sum of its neighbours times `normalizer`, truncated
 * (at 16 bits after adding 0.5). `matrix` holds `height` rows of `width` weights; it is not flipped, and the weight at
 * (width / 2, height / 2) is that of the pixel itself. Where a neighbour lies outside the image, a matrix whose weights
 * add up to 0 takes the opposite neighbour; any other leaves it out and scales the remaining weights to the full sum.
 *
 * `channel` matters at 24 bits only: QM_CHANNEL_RED, _GREEN, _BLUE, _RGB or _INTENSITY. With `add_to_source` 1, the
 * result is added to the pixel and clipped instead of going through `result_mode`.
 *
 * Errors: QM_ERR_OUT_OF_LIMITS (size, channel, mode), QM_ERR_BIT_COUNT_UNSUPPORTED; at 16 bits QM_ERR_NOT_IMPLEMENTED
 * (not grey) and QM_ERR_MODULE_MISSING (no add-on module for 16-bit grey). */
QM_API int32_t QM_CALL QM_IP_convolve_matrix(HQUIL image, const QM_rect* area, const int32_t* matrix, int32_t width,
                                             int32_t height, double normalizer, int32_t channel, int32_t result_mode,
                                             int32_t add_to_source);

/* The next three take 8-, 16- and 24-bit images. Errors: QM_ERR_BIT_COUNT_UNSUPPORTED (1 and 4 bits), QM_ERR_BIT_COUNT
 * (32 bits), QM_ERR_OUT_OF_LIMITS (level, method). */

enum { QM_SHARPEN_MAX_LEVEL = 7, QM_SMOOTH_MAX_LEVEL = 4 };

/* Adds a high-pass response: levels 1 to 4 are ever stronger over 3 x 3 pixels, and levels 5 to 7 over 5 x 5. At 16
 * bits the pixels whose neighbours do not all lie inside the image keep their values. */
QM_API int32_t QM_CALL QM_IP_sharpen(HQUIL image, const QM_rect* area, int32_t level);

/* Replaces each pixel by the truncated mean of the square of 2 * level + 1 pixels a side around it, as far as that lies
 * inside the image. */
QM_API int32_t QM_CALL QM_IP_smooth(HQUIL image, const QM_rect* area, int32_t level);

enum {
    /* Gradient magnitudes. The outermost pixels of the image keep their values. */
    QM_EDGE_PREWITT = 1,
    QM_EDGE_ROBERTS = 2,
    QM_EDGE_SOBEL = 3,

    QM_EDGE_HIGH_PASS = 4,

    /* Edges that are brighter on this side. At 16 bits these need what QM_IP_convolve_matrix needs. */
    QM_EDGE_NORTH = 5,
    QM_EDGE_WEST = 6,
    QM_EDGE_NORTH_EAST = 7,
    QM_EDGE_SOUTH_WEST = 8
};

/* Replaces each pixel by the strength of the edge there, channel by channel, truncated and clipped to the range of a
 * sample. At 16 bits a gradient magnitude then tells QM_HOOK_GRAY16_EDGE_MAP the rectangle that it rewrote. */
QM_API int32_t QM_CALL QM_IP_edge_map(HQUIL image, const QM_rect* area, int32_t method);

/* Replaces each pixel of an 8- or 24-bit image by the median of the window around it, channel by channel; of two middle
 * values it takes the greater. Pixels whose window does not lie wholly inside the image keep their values.
 * Errors: QM_ERR_OUT_OF_LIMITS (size), QM_ERR_BIT_COUNT_UNSUPPORTED (1, 4 and 16 bits), QM_ERR_BIT_COUNT (32 bits). */
QM_API int32_t QM_CALL QM_IP_median(HQUIL image, const QM_rect* area, int32_t width, int32_t height);

/* Gives each pixel of a 1-bit image the value that most of the 3 x 3 pixels around it have. The outermost pixels of the
 * image keep their values. A stop leaves an image held as run lists unchanged. Error: QM_ERR_BIT_COUNT_UNSUPPORTED. */
QM_API int32_t QM_CALL QM_IP_despeckle(HQUIL image, const QM_rect* area);

#endif
