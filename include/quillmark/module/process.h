/* For add-on modules: processing without clearing the error stack and without regard to the region of interest. A null
 * handle gives QM_ERR_HANDLE, and any other that is no image QM_ERR_HEADER_INVALID. All return the error count. */
#ifndef QUILLMARK_MODULE_PROCESS_H
#define QUILLMARK_MODULE_PROCESS_H

#include "quillmark/types.h"

/* As the QM_ functions of the same names. */
QM_API int32_t QM_CALL iQM_IP_contrast_invert(HQUIL image, const QM_rect* area, int32_t mode);
QM_API int32_t QM_CALL iQM_IP_swap_red_blue(HQUIL image);
QM_API int32_t QM_CALL iQM_palette_entry_get(HQUIL image, QM_color* color, uint32_t index);
QM_API int32_t QM_CALL iQM_IP_flip(HQUIL image, int32_t direction);
QM_API int32_t QM_CALL iQM_IP_crop(HQUIL image, const QM_rect* area);
QM_API int32_t QM_CALL iQM_DIB_area_size_get(HQUIL image, const QM_rect* area, int32_t mode, uint32_t* size);

/* As QM_DIB_row_get and QM_DIB_row_set with QM_PIXELS_UNPACKED. */
QM_API int32_t QM_CALL QPb_row_get(HQUIL image, const QM_row_segment* segment, void* pixels);
QM_API int32_t QM_CALL QPb_row_set(HQUIL image, const QM_row_segment* segment, const void* pixels);

/* QM_IP_deskew_auto, with its frame. When `is_limited` is 0, it rotates by whatever angle it finds. */
QM_API int32_t QM_CALL QPb_deskew_auto_limitation(HQUIL image, double minimum_angle, int32_t size_mode,
                                                  int32_t is_limited);

/* The type of QM_HOOK_GRAY16_TO_GRAY8, which gives the image an 8-bit grey bitmap. Its result is ignored. */
typedef int32_t(QM_CALL* QM_gray16_to_gray8_hook)(HQUIL image, intptr_t reserved1, intptr_t reserved2);

#endif
