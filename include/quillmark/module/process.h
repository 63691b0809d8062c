/* For add-on modules: processing without clearing the error stack and without regard to the region of interest. A null
 * handle gives QM_ERR_HANDLE, and any other that is no image QM_ERR_HEADER_INVALID. All return the error count. */
#ifndef QUILLMARK_MODULE_PROCESS_H
#define QUILLMARK_MODULE_PROCESS_H

#include "quillmark/types.h"

/* As the QM_ functions of the same names. */
QM_API int32_t QM_CALL iQM_IP_contrast_invert(HQUIL image, const QM_rect* area, int32_t mode);

#endif
