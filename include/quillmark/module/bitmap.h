/* For add-on modules: sizes and addresses within a bitmap block (see QM_DIB_header), and rectangles.
 *
 * Sizes are computed in unsigned 32-bit arithmetic from the absolute height. A null block gives 0. */
#ifndef QUILLMARK_MODULE_BITMAP_H
#define QUILLMARK_MODULE_BITMAP_H

#include "quillmark/types.h"

/* Fills a header and returns its image size. */
QM_API uint32_t QM_CALL QPb_DIB_init(QM_DIB_header* header, int32_t width, int32_t height, int32_t bits,
                                     uint32_t storage, int32_t x_resolution, int32_t y_resolution);

/* Bytes of a padded row, bytes and entries of the palette, and bytes of the whole block with packed rows. */
QM_API uint32_t QM_CALL QPb_DIB_bytes_per_raster_get(const QM_DIB_header* header);
QM_API uint32_t QM_CALL QPb_DIB_palette_size_get(const QM_DIB_header* header);
QM_API uint32_t QM_CALL QPb_DIB_palette_entries_get(const QM_DIB_header* header);
QM_API uint32_t QM_CALL QPb_DIB_DIB_size_get(const QM_DIB_header* header);

/* The address of the bottom row. */
QM_API uint8_t* QM_CALL QPb_DIB_image_pointer_get(QM_DIB_header* block);

/* 1 when there are at most 8 bits per pixel and every entry i of the block's palette, or of a separate one, is grey i.
 * Black and white is not a grey scale by this test. */
QM_API int32_t QM_CALL QPb_DIB_is_gray_scale(const QM_DIB_header* block);
QM_API int32_t QM_CALL QPb_DIB_palette_is_gray_scale(const QM_DIB_header* header, const QM_palette_entry* palette);

/* The first, second and third mask. A block without masks reads as 0; setting returns 1, or 0 for such a block. */
QM_API uint32_t QM_CALL QPb_DIB_red_mask_get(const QM_DIB_header* block);
QM_API uint32_t QM_CALL QPb_DIB_green_mask_get(const QM_DIB_header* block);
QM_API uint32_t QM_CALL QPb_DIB_blue_mask_get(const QM_DIB_header* block);
QM_API int32_t QM_CALL QPb_DIB_red_mask_set(QM_DIB_header* block, uint32_t mask);
QM_API int32_t QM_CALL QPb_DIB_green_mask_set(QM_DIB_header* block, uint32_t mask);
QM_API int32_t QM_CALL QPb_DIB_blue_mask_set(QM_DIB_header* block, uint32_t mask);

/* The bytes of a padded row, the palette, the header, all rows, and a block without masks. */
QM_API uint32_t QM_CALL QPb_bytes_per_raster_calc(int32_t width, int32_t bits);
QM_API uint32_t QM_CALL QPb_DIB_bytes_per_raster_calc(int32_t width, int32_t bits)
    QM_ALIAS_OF(QPb_bytes_per_raster_calc);
QM_API uint32_t QM_CALL QPb_palette_size_calc(int32_t bits);
QM_API uint32_t QM_CALL QPb_header_size_calc(void);
QM_API uint32_t QM_CALL QPb_image_size_calc(int32_t width, int32_t height, int32_t bits);
QM_API uint32_t QM_CALL QPb_DIB_size_calc(int32_t width, int32_t height, int32_t bits);

/* Room for one row, and for all rows, with at least a byte per pixel and some slack; 0 for an unknown depth. */
QM_API uint32_t QM_CALL QPb_unpacked_bytes_per_raster_calc(int32_t width, int32_t bits);
QM_API uint32_t QM_CALL QPb_unpacked_image_size_calc(int32_t width, int32_t height, int32_t bits);

/* Gives the whole image for a null `area`, else `area` clipped to the image. What lies outside or is inverted becomes
 * a strip one pixel wide at the nearest edge. */
QM_API void QM_CALL QPb_IP_check_rect_for_NULL_and_clip(HQUIL image, const QM_rect* area, QM_rect* clipped);

/* The number of rows of a rectangle. */
QM_API int32_t QM_CALL rect_number_of_segments(const QM_rect* area);

/* Gives the index-th row of a rectangle and returns 1, or pushes QM_ERR_OUT_OF_LIMITS and returns 0. */
QM_API int32_t QM_CALL rect_segment_get(const QM_rect* area, QM_row_segment* segment, int32_t index);

/* As QPb_unpacked_bytes_per_raster_calc, for the rectangle's width at the image's depth. */
QM_API uint32_t QM_CALL rect_bytes_per_raster_get(HQUIL image, const QM_rect* area);

#endif
