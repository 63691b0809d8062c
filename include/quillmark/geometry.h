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

enum { QM_TURN_RIGHT = 1, QM_TURN_HALF = 2, QM_TURN_LEFT = 3 };

/* Turns the image clockwise by quarter turns; the two resolutions are not exchanged. A stopped half turn keeps the
 * packed rows already done. Errors: QM_ERR_OUT_OF_LIMITS. */
QM_API int32_t QM_CALL QM_IP_rotate_multiple_90(HQUIL image, int32_t quarter_turns);

/* The size of a rotated image. Any other value grows the image too, unless it has 1 bit. */
enum { QM_ROTATE_KEEP_SIZE = 0, QM_ROTATE_GROW = 1 };

/* Rotates the image clockwise by degrees; each pixel takes the nearest one of the source, or the background. Multiples
 * of 90 are quarter turns, whatever the size mode. A 1-bit image rotated by less than 5 degrees turns about a random
 * point near its centre, so that repeated corrections do not break the same rows.
 * Errors: QM_ERR_OUT_OF_LIMITS (the angle is not finite). */
QM_API int32_t QM_CALL QM_IP_rotate_any_angle(HQUIL image, double angle, int32_t size_mode);
QM_API int32_t QM_CALL QM_IP_rotate_any_angle_bkgrnd(HQUIL image, double angle, int32_t size_mode,
                                                     const void* background);

/* The size that such a rotation would give. */
QM_API int32_t QM_CALL QM_IP_rotate_compute_size(HQUIL image, double angle, int32_t size_mode, int32_t* width,
                                                 int32_t* height);

/* The rotation in degrees that would level the text lines of a 1-bit image (else QM_ERR_BIT_COUNT); 0 when it is tiny,
 * doubtful or beyond 89. */
QM_API int32_t QM_CALL QM_IP_deskew_angle_find(HQUIL image, double* angle);

/* Rotates the image by that angle, on the colour of the paper, if its size is above `minimum_angle` and below 89. */
QM_API int32_t QM_CALL QM_IP_deskew_auto(HQUIL image, double minimum_angle, int32_t size_mode);

/* How a resize computes its pixels. Colour palettes (4 bits, or 8 without the grey ramp) allow only those that copy. */
enum {
    QM_RESIZE_REPLICATE = 0,       /* copies the pixel at the truncated position */
    QM_RESIZE_AVERAGE_4 = 1,       /* the mean of four pixels */
    QM_RESIZE_AREA_AVERAGE = 2,    /* the mean of the area covered when shrinking, linear when enlarging */
    QM_RESIZE_NEAREST = 3,         /* copies the nearest pixel; not for 16 bits */
    QM_RESIZE_BACKGROUND = 4,      /* copies without scaling: cuts off, or adds background at the right and below */
    QM_RESIZE_TO_GRAY = 5,         /* 1 bit to 8-bit grey; a lower threshold darkens. Not for QM_IP_resize_bkgrnd */
    QM_RESIZE_THRESHOLD_BLACK = 6, /* 1 bit: 0 where the threshold's percentage of a cell is 0-bits */
    QM_RESIZE_THRESHOLD_WHITE = 7, /* run lists: 1 where the threshold's percentage of a cell is 1-bits */
    QM_RESIZE_BICUBIC = 8          /* 8-bit grey and 24-bit colour, from and to at least 4 by 4 pixels */
};

/* Give the image another size. `option` is not used. `threshold` is a percentage, 50 in the forms without it.
 * Errors: QM_ERR_OUT_OF_LIMITS (size, method), QM_ERR_DIMENSIONS (too few pixels for the method), and for a depth or
 * palette that the method does not take QM_ERR_BIT_COUNT_UNSUPPORTED, QM_ERR_BIT_COUNT or QM_ERR_NOT_GRAY. */
QM_API int32_t QM_CALL QM_IP_resize(HQUIL image, int32_t width, int32_t height, uint32_t method);
QM_API int32_t QM_CALL QM_IP_resize_ex(HQUIL image, int32_t width, int32_t height, uint32_t method, uint32_t option,
                                       int32_t threshold);
QM_API int32_t QM_CALL QM_IP_resize_bkgrnd(HQUIL image, int32_t width, int32_t height, uint32_t method,
                                           const void* background);
QM_API int32_t QM_CALL QM_IP_resize_bkgrnd_ex(HQUIL image, int32_t width, int32_t height, uint32_t method,
                                              const void* background, uint32_t option, int32_t threshold);

/* Make a resized copy, which the caller deletes. Its resolution reads 300 per inch. QM_RESIZE_TO_GRAY must shrink both
 * sides (else QM_ERR_NOT_ALLOWED), and has the threshold 0 in the form without one.
 * Errors: those of a resize, and QM_ERR_NULL_ARGUMENT. */
QM_API int32_t QM_CALL QM_IP_thumbnail_create(HQUIL image, HQUIL* thumbnail, int32_t width, int32_t height,
                                              uint32_t method);
QM_API int32_t QM_CALL QM_IP_thumbnail_create_ex(HQUIL image, HQUIL* thumbnail, int32_t width, int32_t height,
                                                 uint32_t method, uint32_t option, int32_t threshold);

enum { QM_FRAME_AROUND = 1, QM_FRAME_INSIDE = 2 };

/* Draws a frame `width` pixels wide around the image, which grows, or over its outer pixels. The colour is one pixel in
 * unpacked form. A width below 1 or an unknown mode draws nothing. A stop keeps what is already drawn.
 * Errors: QM_ERR_OUT_OF_LIMITS (the frame does not fit). */
QM_API int32_t QM_CALL QM_IP_draw_frame(HQUIL image, int32_t width, int32_t mode, const void* color);

#endif
