/* For add-on modules: the functions of a QM_FEATURE_CODER. Each returns the error count. Whatever it leaves allocated
 * under `tag` is freed for it. */
#ifndef QUILLMARK_MODULE_CODERS_H
#define QUILLMARK_MODULE_CODERS_H

#include "quillmark/module/io.h"

/* Reads the data and delivers the rows; the bitmap has been announced. There are always 19 arguments, and those that
 * a format has no use for are 0:
 *
 *   format          subject                 extra                       from `base_offset` on
 *   TIFF            the page's information  address of an alpha header  the page's layout
 *   IOCA, MO:DCA    IOCA's compression id   length of the image data    0
 *   ABIC, JBIG      a QM_COMPRESSION_       0                           0
 *
 * In MO:DCA the upper 16 bits of the length are the bytes left in the structured field. */
typedef int32_t(QM_CALL* QM_decoder)(QM_IO_descriptor* io, intptr_t subject, uint32_t tag, const QM_DIB_header* header,
                                     intptr_t extra, uint32_t base_offset, int32_t planar_configuration,
                                     int32_t photometric, int32_t fill_order, int32_t predictor,
                                     const uint16_t* bits_per_sample, int32_t samples_per_pixel, int32_t extra_samples,
                                     uint32_t rows_per_strip, uint32_t strips_per_image, uint32_t strips_per_plane,
                                     const uint32_t* offsets, const uint32_t* byte_counts, uint32_t offset_count);

/* Codes the `*size` bytes of a TIFF strip, writes them and stores the number written in `*size`. For JBIG both are
 * null: the encoder has been given QM_JBIG_parameters, and fetches the rows itself. */
typedef int32_t(QM_CALL* QM_encoder)(QM_IO_descriptor* io, uint32_t tag, uint8_t* data, uint32_t* size);

typedef struct QM_JBIG_parameters {
    int32_t width, height, bits;
    int32_t stripe_height; /* the height */
    uint32_t options[3];   /* 1, 0, 0 */
} QM_JBIG_parameters;

#endif
