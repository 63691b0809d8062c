// The sizes and addresses of a bitmap block, for add-on modules. Their headers are not checked, and sizes wrap at 32
// bits.
#include "core/bytes.hpp"
#include "image/palette.hpp"
#include "quillmark/module/bitmap.h"

namespace qm {
namespace {

// The values are positions: the masks follow the header in this order, four bytes each.
enum mask_slot : size_t { red_mask, green_mask, blue_mask };

// Counts from the size that the header states, not from sizeof: 40 puts the masks at 40, 44 and
// 48.
size_t mask_offset(const bitmap_header& header, mask_slot slot) { return header.header_size + slot * sizeof(uint32_t); }

// A result of 0 can mean a null block, a storage without masks or a mask that is itself 0. Without
// the storage test the palette or the pixels would be read as a mask.
uint32_t mask_get(const bitmap_header* block, mask_slot slot) {
    if (!block || !has_masks(block->storage)) return 0;
    return load_le<uint32_t>(reinterpret_cast<const uint8_t*>(block) + mask_offset(*block, slot));
}

// Returns 1 if the mask was written, and 0 with the block unchanged if it has no place for one.
int32_t mask_set(bitmap_header* block, mask_slot slot, uint32_t mask) {
    if (!block || !has_masks(block->storage)) return 0;
    store_le<uint32_t>(reinterpret_cast<uint8_t*>(block) + mask_offset(*block, slot), mask);
    return 1;
}

// The count comes from the depth alone, as for plain storage. Above 8 bits it is 0, so no entry of
// the palette is read.
bool palette_is_gray(const bitmap_header* header, const palette_entry* palette) {
    return header && palette && is_gray_scale({palette, palette_entries(header->bits)});
}

}  // namespace

// Overwrites the whole header. The result counts the packed rows only, without header, masks or
// palette: 10 by 2 pixels at 24 bits have rows of 32 bytes and give 64.
QM_API uint32_t QM_CALL QPb_DIB_init(QM_DIB_header* header, int32_t width, int32_t height, int32_t bits,
                                     uint32_t storage, int32_t x_resolution, int32_t y_resolution) {
    if (!header) return 0;
    *header = DIB_init(width, height, bits, storage, x_resolution, y_resolution);
    return header->image_size;
}

QM_API uint32_t QM_CALL QPb_DIB_bytes_per_raster_get(const QM_DIB_header* header) {
    // A height of 1 turns the image size into the size of one padded row: 10 pixels of 1 bit take
    // 4 bytes.
    return header ? packed_rows_size(header->width, 1, header->bits) : 0;
}

QM_API uint32_t QM_CALL QPb_DIB_palette_entries_get(const QM_DIB_header* header) {
    // 4 bits give 16 and 24 bits give 0; 16 bits give 65536 with QM_STORAGE_GRAY16_LUT and
    // otherwise 0.
    return header ? palette_entries(header->bits, header->storage) : 0;
}

QM_API uint32_t QM_CALL QPb_DIB_palette_size_get(const QM_DIB_header* header) {
    return (header ? palette_entries(header->bits, header->storage) : 0) * sizeof(palette_entry);
}

QM_API uint32_t QM_CALL QPb_DIB_DIB_size_get(const QM_DIB_header* header) {
    if (!header) return 0;
    // A plain 8-bit image of 10 by 2 pixels takes 40 + 1024 + 2 * 12 = 1088 bytes.
    return static_cast<uint32_t>(rows_offset(*header) + packed_rows_size(header->width, header->height, header->bits));
}

QM_API uint8_t* QM_CALL QPb_DIB_image_pointer_get(QM_DIB_header* block) {
    // The result points into the caller's block, past any masks and palette; a plain 24-bit block
    // with a 40-byte header has its rows at 40.
    return block ? reinterpret_cast<uint8_t*>(block) + rows_offset(*block) : nullptr;
}

QM_API int32_t QM_CALL QPb_DIB_palette_is_gray_scale(const QM_DIB_header* header, const QM_palette_entry* palette) {
    return palette_is_gray(header, palette);
}

QM_API int32_t QM_CALL QPb_DIB_is_gray_scale(const QM_DIB_header* block) {
    if (!block) return 0;
    // No masks are skipped: storage_suits_depth() admits them only at 16 and 32 bits, where
    // palette_is_gray() counts no entries.
    const auto* palette = reinterpret_cast<const uint8_t*>(block) + block->header_size;
    return palette_is_gray(block, reinterpret_cast<const palette_entry*>(palette));
}

QM_API uint32_t QM_CALL QPb_DIB_red_mask_get(const QM_DIB_header* block) { return mask_get(block, red_mask); }

QM_API uint32_t QM_CALL QPb_DIB_green_mask_get(const QM_DIB_header* block) { return mask_get(block, green_mask); }

QM_API uint32_t QM_CALL QPb_DIB_blue_mask_get(const QM_DIB_header* block) { return mask_get(block, blue_mask); }

QM_API int32_t QM_CALL QPb_DIB_red_mask_set(QM_DIB_header* block, uint32_t mask) {
    return mask_set(block, red_mask, mask);
}

QM_API int32_t QM_CALL QPb_DIB_green_mask_set(QM_DIB_header* block, uint32_t mask) {
    return mask_set(block, green_mask, mask);
}

QM_API int32_t QM_CALL QPb_DIB_blue_mask_set(QM_DIB_header* block, uint32_t mask) {
    return mask_set(block, blue_mask, mask);
}

QM_API uint32_t QM_CALL QPb_bytes_per_raster_calc(int32_t width, int32_t bits) {
    return packed_rows_size(width, 1, bits);
}

QM_API uint32_t QM_CALL QPb_palette_size_calc(int32_t bits) { return palette_entries(bits) * sizeof(palette_entry); }

QM_API uint32_t QM_CALL QPb_header_size_calc() { return sizeof(bitmap_header); }

QM_API uint32_t QM_CALL QPb_image_size_calc(int32_t width, int32_t height, int32_t bits) {
    return packed_rows_size(width, height, bits);
}

QM_API uint32_t QM_CALL QPb_DIB_size_calc(int32_t width, int32_t height, int32_t bits) {
    // Assumes plain storage, so unlike QPb_DIB_DIB_size_get() it leaves no room for masks.
    return plain_block_size(width, height, bits);
}

QM_API uint32_t QM_CALL QPb_unpacked_bytes_per_raster_calc(int32_t width, int32_t bits) {
    // A 1-bit pixel takes a whole byte when unpacked: a width of 5 gives (5 + 10) & ~3 = 12.
    return unpacked_row_size(width, bits);
}

QM_API uint32_t QM_CALL QPb_unpacked_image_size_calc(int32_t width, int32_t height, int32_t bits) {
    return unpacked_image_size(width, height, bits);
}

}  // namespace qm
