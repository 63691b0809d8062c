/* For add-on modules: making an operation region-aware. Duplicate the part under the region, work on it, merge it back
 * and delete it. */
#ifndef QUILLMARK_MODULE_REGION_H
#define QUILLMARK_MODULE_REGION_H

#include "quillmark/region.h"

/* 1 for a valid record, else 0. */
QM_API int32_t QM_CALL QPr_NRA_mask_validate(const QM_NRA_record* region);

enum {
    QM_REGION_PART_MADE = 0,
    QM_REGION_PART_OUTSIDE = 1, /* the mask misses the image */
    QM_REGION_PART_NONE = 2     /* no valid region is on, or an error was pushed */
};

/* Copies the part of the image under the mask's rectangle into a new image of packed rows, which the caller owns.
 * Returns a QM_REGION_PART_; without a part the output is null. */
QM_API int32_t QM_CALL _Image_duplicate_NRA_rect(HQUIL image, HQUIL* part);

/* Copies the part's pixels back where they are inside the image's region, whether that is on or off. Does nothing
 * without a valid region. Returns the error count.
 * Errors: QM_ERR_HANDLE; QM_ERR_SIZES_DIFFER for a part of another size or depth. */
QM_API int32_t QM_CALL QPr_ROI_Merge_Masked(HQUIL image, HQUIL part);

#endif
