/* For add-on modules: the TIFF page that a decoder is called for (see module/coders.h), and its tags. */
#ifndef QUILLMARK_MODULE_TIFF_H
#define QUILLMARK_MODULE_TIFF_H

#include "quillmark/types.h"

enum { QM_TIF_MAX_SAMPLES = 7 };

/* Offsets count from `base_offset` unless they say otherwise; codes are those of TIFF 6.0. */
typedef struct QM_TIF_info {
    int32_t is_big_endian;
    uint16_t byte_order_mark, version;
    uint32_t first_directory;
    uint32_t page_position; /* writing only */
    uint32_t first_tile;    /* from 0 */
    const void* directory;  /* for the functions below */
    uint32_t base_offset;   /* of the header in the stream */
    int32_t is_tiled;
    int32_t significant_bits; /* writing only */
    QM_resolution resolution;
    uint32_t width, length; /* of the page, or of one tile */
    uint16_t samples_per_pixel;
    uint16_t bits_per_sample[QM_TIF_MAX_SAMPLES];
    uint16_t pixel_bits; /* of all samples */
    uint16_t color_bits; /* without the extra samples */
    uint16_t compression, photometric, extra_samples, fill_order, planar_configuration;
    uint32_t directory_end; /* in the stream, after the directory and its values */
    uint32_t directory_offset;
    const uint32_t* offsets;     /* of the strips, or of the tiles from `first_tile` on */
    const uint32_t* byte_counts; /* likewise; may be null */
    uint32_t offset_count, strips_per_image, strips_per_plane, rows_per_strip;
    int32_t inverts_data;                                          /* writing only */
    uint32_t smallest_sample, largest_sample, largest_sample_bits; /* of 16-bit grey */
} QM_TIF_info;

/* Both functions find a tag by its number when `known_index` is 0. An index from 1 to 74 stands for the tags of
 * TIFF 6.0 in ascending order, from NewSubfileType (254) to Copyright (33432), and `tag` is then ignored. Values are in
 * the machine's byte order. Each output may be null, and is 0 for a missing tag. */

/* The value, which is good while the page is being read; null for a missing tag. */
QM_API const void* QM_CALL QPb_TIF_tag_data_get(const QM_TIF_info* page, uint32_t known_index, uint32_t tag,
                                                uint16_t* type, uint32_t* count, uint32_t* size);

/* Copies as much of the value as fits and returns 1, or 0 for a missing tag. */
QM_API int32_t QM_CALL QPb_TIF_tag_val_return(const QM_TIF_info* page, uint32_t known_index, uint32_t tag, void* buffer,
                                              uint32_t buffer_size, uint32_t* copied);

#endif
