/* Regions of interest: confining an operation to the pixels under a mask.
 *
 * A region is a QM_NRA_record. It is valid when its mask is a 1-bit image held as run lists; the mask's 1-pixels are
 * inside. It may lie partly or wholly outside the image. The mask stays the caller's: deleting the image leaves it.
 *
 * While an image's region is on, a function described as region-aware ignores its rectangle and changes only pixels
 * inside the region. It then does nothing, without an error, when the region is not valid or misses the image. Filters
 * see the part of the image under the mask's rectangle as a whole image. A 32-bit image gives QM_ERR_BIT_COUNT, except
 * in the effects of effects.h. A stop by the progress callback may lose the rows already done. */
#ifndef QUILLMARK_REGION_H
#define QUILLMARK_REGION_H

#include "quillmark/types.h"

/* Gives the image a copy of the record and turns the region on or off. A record that is not valid changes nothing and
 * is no error; QM_REGION_IS_VALID tells. */
QM_API int32_t QM_CALL QM_IP_NR_ROI_mask_associate(HQUIL image, const QM_NRA_record* region, int32_t enabled);

/* Forgets the record. The region stays on or off as it was. */
QM_API int32_t QM_CALL QM_IP_NR_ROI_mask_unassociate(HQUIL image);

enum {
    QM_REGION_MASK = 0,     /* the HQUIL */
    QM_REGION_POSITION = 1, /* x in bits 0 to 15 and y in bits 16 to 31, both without a sign */
    QM_REGION_ENABLED = 2,
    QM_REGION_X = 3,
    QM_REGION_Y = 4,
    QM_REGION_IS_VALID = 5 /* can only be read */
};

/* Set and read one QM_REGION_ item; any other gives QM_ERR_OUT_OF_LIMITS. A change that would leave the record not
 * valid is ignored. */
QM_API int32_t QM_CALL QM_IP_NR_ROI_control_set(HQUIL image, int32_t item, intptr_t value);
QM_API int32_t QM_CALL QM_IP_NR_ROI_control_get(HQUIL image, int32_t item, intptr_t* value);

/* Shapes, each described by 32-bit words. */
enum {
    QM_SHAPE_RECTANGLE = 0, /* x1, y1, x2, y2: two opposite corners, in any order */
    QM_SHAPE_ELLIPSE = 1,   /* the rectangle around it; with an even size, outer rows or columns stay empty */
    QM_SHAPE_POLYGON = 2    /* the number of points, an unused word, then x and y of each point */
};

/* Makes the region of a shape. The caller owns the new mask. A polygon includes its outline and is filled by the
 * even-odd rule.
 * Errors, which leave the record as it was: QM_ERR_REGION for an unknown shape or a polygon without points;
 * QM_ERR_DIMENSIONS for a mask that run lists cannot hold; QM_ERR_PLATFORM for a polygon outside Windows. */
QM_API int32_t QM_CALL QM_IP_NR_ROI_to_HQUIL_mask(int32_t shape, const void* data, QM_NRA_record* region);

#endif
