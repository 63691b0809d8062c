/* Reading and writing pixels, rows, columns, lines and areas.
 *
 * The unpacked form of a pixel is one byte for 1, 4 and 8 bits (the index), and its stored bytes otherwise: low and
 * high byte for 16 bits; blue, green and red for 24 bits; four bytes for 32 bits.
 *
 * A pixel outside the image gives QM_ERR_OUT_OF_LIMITS. An image held as run lists can be read in every way, but
 * written only by whole rows (else QM_ERR_RUN_LISTS). A refused call touches neither the image nor the buffer. */
#ifndef QUILLMARK_PIXELS_H
#define QUILLMARK_PIXELS_H

#include "quillmark/types.h"

/* How pixels lie in a caller's buffer. Both give the same bytes from 8 bits up, where row segments and columns accept
 * any mode. Otherwise an unknown mode gives QM_ERR_OUT_OF_LIMITS. */
enum {
    QM_PIXELS_PACKED = 1,   /* as stored, the first pixel at the top of the first byte; unused bits read as 0 */
    QM_PIXELS_UNPACKED = 2, /* one after the other in unpacked form */
    QM_PIXELS_RUNS = 3      /* reserved: 1-bit row segments answer QM_ERR_NOT_DONE */
};

/* What QM_DIB_area_get_info computes. */
enum { QM_AREA_MINIMUM = 1, QM_AREA_MAXIMUM = 2, QM_AREA_MEAN = 3, QM_AREA_CENTER = 4 };

/* One pixel in unpacked form. Of an index, the set uses the bits that the depth has. */
QM_API int32_t QM_CALL QM_DIB_pixel_get(HQUIL image, uint32_t x, uint32_t y, void* pixel);
QM_API int32_t QM_CALL QM_DIB_pixel_set(HQUIL image, uint32_t x, uint32_t y, const void* pixel);

/* The bytes of a whole row in a caller's buffer; a packed row is padded to a multiple of 4. An unknown mode leaves
 * `size` alone. */
QM_API int32_t QM_CALL QM_DIB_raster_size_get(HQUIL image, int32_t mode, uint32_t* size);

/* A whole row, when packed with its padding. Setting the last row of run lists gives their spare memory back; in an
 * unpacked row for them, a byte above 1 repeats the pixel before it. */
QM_API int32_t QM_CALL QM_DIB_raster_get(HQUIL image, int32_t y, void* pixels, int32_t mode);
QM_API int32_t QM_CALL QM_DIB_raster_set(HQUIL image, int32_t y, const void* pixels, int32_t mode);

enum { QM_WHOLE_ROW = -1 };

/* `count` pixels of a row from column `x` on, or with QM_WHOLE_ROW as `x` all of them. A count below 1 moves nothing.
 */
QM_API int32_t QM_CALL QM_DIB_row_get(HQUIL image, int32_t x, int32_t y, int32_t count, void* pixels, int32_t mode);
QM_API int32_t QM_CALL QM_DIB_row_set(HQUIL image, int32_t x, int32_t y, int32_t count, const void* pixels,
                                      int32_t mode);

/* The pixels of column `x` from row `y1` down to `y2`. `count` always receives y2 - y1 + 1; below 1, nothing moves.
 * Errors: QM_ERR_BIT_COUNT (16 bits). */
QM_API int32_t QM_CALL QM_DIB_column_get(HQUIL image, int32_t x, int32_t y1, int32_t y2, void* pixels, int32_t mode,
                                         int32_t* count);
QM_API int32_t QM_CALL QM_DIB_column_set(HQUIL image, int32_t x, int32_t y1, int32_t y2, const void* pixels,
                                         int32_t mode);

/* The unpacked pixels along a straight line, one for each step of its longer axis. Each end point is first moved to the
 * nearest pixel of the image. The get stops when `size` bytes are full and gives the number of pixels in `count`; the
 * set stops after `limit` pixels.
 * Errors: QM_ERR_BIT_COUNT (16 bits), QM_ERR_OUT_OF_LIMITS (the get has no room for a pixel). */
QM_API int32_t QM_CALL QM_DIB_line_get(HQUIL image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, void* pixels,
                                       int32_t size, int32_t* count);
QM_API int32_t QM_CALL QM_DIB_line_set(HQUIL image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const void* pixels,
                                       int32_t limit);

/* The rows of an area, clipped to the image, from the top; packed rows begin at multiples of 4 bytes. An unknown mode
 * leaves `size` alone. */
QM_API int32_t QM_CALL QM_DIB_area_size_get(HQUIL image, const QM_rect* area, int32_t mode, uint32_t* size);
QM_API int32_t QM_CALL QM_DIB_area_get(HQUIL image, const QM_rect* area, void* pixels, int32_t mode);
QM_API int32_t QM_CALL QM_DIB_area_set(HQUIL image, const QM_rect* area, const void* pixels, int32_t mode);

/* One QM_AREA_ statistic of an area. For 24 and 32 bits, `channel` is a QM_CHANNEL_ of color.h that the depth has, and
 * the result is one byte, or a whole pixel for all channels. Other depths ignore the channel and give one byte: for 16
 * bits that of the low bytes, except that their centre pixel has both. An unknown channel or kind writes nothing. */
QM_API int32_t QM_CALL QM_DIB_area_get_info(HQUIL image, const QM_rect* area, void* result, uint32_t channel,
                                            int32_t kind);

#endif
