/* For add-on modules: building images and reaching into them. A handle that is no image gives 0 or null. */
#ifndef QUILLMARK_MODULE_IMAGE_H
#define QUILLMARK_MODULE_IMAGE_H

#include "quillmark/image.h"

/* A new image in a memory tag, or null with QM_ERR_ALLOC_FAILED. It is not valid until a block is associated with it.
 * Deleting it frees the whole tag. */
QM_API HQUIL QM_CALL QPb_image_alloc(uint32_t tag);

/* Allocates a zeroed block for the header in the image's tag, without binding it; a 1-bit block gets run-list storage.
 * Null on failure: QM_ERR_LOCK_FAILED, QM_ERR_NO_MEMORY. */
QM_API QM_DIB_header* QM_CALL QPb_DIB_alloc(HQUIL image, const QM_DIB_header* header, const QM_palette_entry* palette);

/* The same from separate values; the storage code is taken as given. */
QM_API QM_DIB_header* QM_CALL QPb_IP_allocate_dest_DIB(HQUIL image, const QM_palette_entry* palette, int32_t width,
                                                       int32_t height, int32_t bits, uint32_t storage,
                                                       int32_t x_resolution, int32_t y_resolution);

/* Frees a block of the image. If it is the bound one, the image is not valid until another is bound. Returns the
 * error count. */
QM_API int32_t QM_CALL QPb_DIB_free(QM_DIB_header* block, HQUIL image);

/* Binds a block to the image and returns 1; the block bound before is not freed. A run-list block starts without
 * rows. With `initialize`, the image also gets its first attributes and the result is that of QM_HOOK_IMAGE_CREATED, or
 * 0. */
QM_API int32_t QM_CALL QPb_image_associate(QM_DIB_header* block, HQUIL image, int32_t initialize);

/* Frees the image's block and binds another. Returns the error count. */
QM_API int32_t QM_CALL QPb_IP_replace_DIB(HQUIL image, QM_DIB_header* block);

/* While an image is locked, no new block can be allocated for it. Both return 1 when they changed the lock, else 0. */
QM_API int32_t QM_CALL QPb_image_lock(HQUIL image);
QM_API int32_t QM_CALL QPb_image_unlock(HQUIL image);

/* As the functions of image.h, without clearing the error stack. */
QM_API int32_t QM_CALL QPb_iQM_image_is_valid(HQUIL image) QM_ALIAS_OF(QM_image_is_valid);
QM_API int32_t QM_CALL QPb_iQM_image_delete(HQUIL image);
QM_API int32_t QM_CALL QPb_iQM_image_DIB_bitmap_pntr_get(HQUIL image, uint8_t** rows);
QM_API int32_t QM_CALL iQM_image_DIB_pntr_get(HQUIL image, QM_DIB_header** block);
QM_API int32_t QM_CALL iQM_image_create_DIB_ex(int32_t width, int32_t height, int32_t bits, uint32_t storage,
                                               const QM_DIB_header* block, HQUIL* image);
QM_API int32_t QM_CALL iQM_image_resolution_set(HQUIL image, uint32_t x_numerator, uint32_t x_denominator,
                                                uint32_t y_numerator, uint32_t y_denominator, int32_t unit);

/* The two resolution fields of the bitmap header. Returns the error count. */
QM_API int32_t QM_CALL QPb_iQM_image_pels_per_meter_get(HQUIL image, int32_t* x, int32_t* y);

/* The image's block, rows and palette (null without one). */
QM_API QM_DIB_header* QM_CALL QPb_DIB_pointer_get(HQUIL image);
QM_API uint8_t* QM_CALL QPb_image_pointer_get(HQUIL image);
QM_API QM_palette_entry* QM_CALL QPb_palette_pointer_get(HQUIL image);

/* The quantities of module/bitmap.h for the image's block. QPb_DIB_size_get does not count masks. */
QM_API int32_t QM_CALL QPb_width_get(HQUIL image);
QM_API int32_t QM_CALL QPb_height_get(HQUIL image);
QM_API int32_t QM_CALL QPb_bits_per_pixel_get(HQUIL image);
QM_API uint32_t QM_CALL QPb_bytes_per_raster_get(HQUIL image);
QM_API uint32_t QM_CALL QPb_palette_entries_get(HQUIL image);
QM_API uint32_t QM_CALL QPb_palette_size_get(HQUIL image);
QM_API uint32_t QM_CALL QPb_header_size_get(HQUIL image);
QM_API uint32_t QM_CALL QPb_image_size_get(HQUIL image);
QM_API uint32_t QM_CALL QPb_unpacked_bytes_per_raster_get(HQUIL image);
QM_API uint32_t QM_CALL QPb_unpacked_image_size_get(HQUIL image);
QM_API uint32_t QM_CALL QPb_DIB_size_get(HQUIL image);

/* 1 when both images have the same width, height and depth. */
QM_API int32_t QM_CALL QPb_compatible(HQUIL a, HQUIL b);

/* The address of a row's run record: its length in bytes as one 16-bit word, then the entries of QM_runs_row_get. In
 * the 32-bit DLL the upper half of the result is the record's offset in the run area; without a record the address is
 * 0 and the offset -1. */
QM_API uint64_t QM_CALL QPb_image_run_row_get(HQUIL image, int32_t stored_row);

/* Kinds of module information that the library itself acts on. */
enum {
    QM_INFO_GRAY16 = 48,      /* QM_HOOK_GRAY16_DUPLICATED and QM_HOOK_GRAY16_CHANGED are called for the image */
    QM_INFO_TILED_SOURCE = 50 /* the module behind it is told when the image is deleted */
};

/* Information that a module attaches to an image: a kind, a pointer and a memory tag. The tag is freed when the image
 * is deleted or another tag is set. */
QM_API void QM_CALL QPb_image_info_type_set(HQUIL image, int32_t type);
QM_API int32_t QM_CALL QPb_image_info_type_get(HQUIL image);
QM_API void QM_CALL QPb_image_info_set(HQUIL image, void* info);
QM_API void* QM_CALL QPb_image_info_get(HQUIL image);
QM_API void QM_CALL QPb_image_info_mem_tag_set(HQUIL image, uint32_t tag);
QM_API uint32_t QM_CALL QPb_image_info_mem_tag_get(HQUIL image);

/* The image's QM_HOOK_DATA_SIZE bytes. */
QM_API void* QM_CALL QPb_hook_data_pntr_get(HQUIL image);

/* Returns 1. Display palettes are built when drawing, so there is nothing to update. */
QM_API int32_t QM_CALL QPb_logical_palette_update(HQUIL image);

/* The image's region of interest and whether it is on, unchecked. A null record does nothing. */
QM_API void QM_CALL QPr_NRA_get(HQUIL image, QM_NRA_record* region);
QM_API void QM_CALL QPr_NRA_set(HQUIL image, const QM_NRA_record* region);
QM_API int32_t QM_CALL QPr_NRA_flag_get(HQUIL image);
QM_API void QM_CALL QPr_NRA_flag_set(HQUIL image, int32_t enabled);

/* Gives an image of 1, 4 or 8 bits a grey ramp from black to white (2, 16 or 256 entries); other depths are left
 * alone. As scanned grey images get it when their source sends no palette. */
QM_API int32_t QM_CALL QPr_TW_standard_gray_palette_setup(HQUIL image);

#endif
