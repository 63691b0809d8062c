/* For add-on modules: the JPEG coder, for formats that embed its streams. */
#ifndef QUILLMARK_MODULE_JPEG_H
#define QUILLMARK_MODULE_JPEG_H

#include "quillmark/controls.h"
#include "quillmark/module/io.h"

/* Both start at the descriptor's position, go back there when they fail, and return the error count. `options` is the
 * module's own copy of the JPEG filter's block (QPb_QPr_filter_image_flags_get). `page` and `tile` are not used. */

/* Decodes a stream through the descriptor's load callbacks. */
QM_API int32_t QM_CALL QPb_JPG_read(QM_IO_descriptor* io, const QM_JPG_option_block* options, int32_t page,
                                    int32_t tile);

/* Codes the image that the descriptor's save callbacks present. QM_COMPRESSION_PROGRESSIVE_JPEG changes the mode in
 * `options`, and every other compression is ignored. A quality out of range is changed to 100. */
QM_API int32_t QM_CALL QPb_JPG_write(QM_IO_descriptor* io, QM_JPG_option_block* options, int32_t page, int32_t tile,
                                     int32_t compression);

#endif
