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

#endif
