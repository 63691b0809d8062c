/* Changing an image's size and shape. The handle, the palette and the resolution stay, and the alpha image and the
 * region of interest are left alone. Unless said otherwise, an error or a stop by the progress callback leaves the
 * image as it was.
 *
 * A `background` is one pixel in the unpacked form of pixels.h, except that a 32-bit image takes blue, green and red
 * and converts them to CMYK. Null stands for zeros, and for 1 in a 1-bit image. */
#ifndef QUILLMARK_GEOMETRY_H
#define QUILLMARK_GEOMETRY_H

#include "quillmark/types.h"

/* Keeps only the area, clipped to the image; one wholly outside keeps a strip at the nearest edge. Null keeps all. */
QM_API int32_t QM_CALL QM_IP_crop(HQUIL image, const QM_rect* area);

enum { QM_FLIP_HORIZONTAL = 0, QM_FLIP_VERTICAL = 1 };

/* Mirrors the image. A stop keeps the packed rows already done. Errors: QM_ERR_OUT_OF_LIMITS. */
QM_API int32_t QM_CALL QM_IP_flip(HQUIL image, int32_t direction);

enum { QM_FRAME_AROUND = 1, QM_FRAME_INSIDE = 2 };

/* Draws a frame `width` pixels wide around the image, which grows, or over its outer pixels. The colour is one pixel in
 * unpacked form. A width below 1 or an unknown mode draws nothing. A stop keeps what is already drawn.
 * Errors: QM_ERR_OUT_OF_LIMITS (the frame does not fit). */
QM_API int32_t QM_CALL QM_IP_draw_frame(HQUIL image, int32_t width, int32_t mode, const void* color);

#endif
