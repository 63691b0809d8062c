// The layout of a bitmap block, as pure functions of its header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "quillmark/types.h"

namespace qm {

using bitmap_header = QM_DIB_header;
using palette_entry = QM_palette_entry;
using color = QM_color;

static_assert(sizeof(bitmap_header) == 40 && offsetof(bitmap_header, storage) == 16);
static_assert(sizeof(palette_entry) == 4 && sizeof(color) == 3);

inline constexpr int32_t mask_count = 3;
inline constexpr int32_t max_indexed_bits = 8;
inline constexpr int32_t max_indexed_colors = 1 << max_indexed_bits;

constexpr bool is_supported_depth(int32_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

/// Whether a storage code is known and can hold pixels of this depth.
constexpr bool storage_suits_depth(uint32_t storage, int32_t bits) {
    switch (storage) {
        case QM_STORAGE_PLAIN: return is_supported_depth(bits);
        case QM_STORAGE_BIT_FIELDS: return bits == 16 || bits == 32;
        case QM_STORAGE_RUNS: return bits == 1;
        case QM_STORAGE_CMYK: return bits == 32;
        case QM_STORAGE_GRAY16:
        case QM_STORAGE_GRAY16_LUT: return bits == 16;
        default: return false;
    }
}

constexpr bool has_masks(uint32_t storage) {
    return storage == QM_STORAGE_BIT_FIELDS || storage == QM_STORAGE_GRAY16 || storage == QM_STORAGE_GRAY16_LUT;
}

constexpr uint32_t masks_size(uint32_t storage) { return has_masks(storage) ? mask_count * sizeof(uint32_t) : 0; }

constexpr uint32_t palette_entries(int32_t bits, uint32_t storage = QM_STORAGE_PLAIN) {
    const int32_t most_bits = storage == QM_STORAGE_GRAY16_LUT ? 16 : max_indexed_bits;
    return bits >= 0 && bits <= most_bits ? 1U << bits : 0;
}

/// The bytes that hold `width` pixels, without padding.
constexpr uint64_t pixel_bytes(uint32_t width, uint32_t bits) { return (uint64_t{width} * bits + 7) / 8; }

/// The bytes of a stored row, which is padded to 32 bits.
constexpr uint64_t row_stride(uint32_t width, uint32_t bits) { return (uint64_t{width} * bits + 31) / 32 * 4; }

/// Where the rows begin within a block.
constexpr uint64_t rows_offset(const bitmap_header& header) {
    return uint64_t{header.header_size} + masks_size(header.storage) +
           palette_entries(header.bits, header.storage) * sizeof(palette_entry);
}

/// The bytes of all packed rows. It wraps for a size that no bitmap can have; bitmap::create() refuses those.
constexpr uint32_t packed_rows_size(int32_t width, int32_t height, int32_t bits) {
    const uint64_t rows = height < 0 ? -int64_t{height} : height;
    return static_cast<uint32_t>(row_stride(width, bits) * rows);
}

/// A block of packed rows in plain storage: header, palette and rows. Sizes wrap at 32 bits.
constexpr uint32_t plain_block_size(int32_t width, int32_t height, int32_t bits) {
    return static_cast<uint32_t>(sizeof(bitmap_header)) +
           static_cast<uint32_t>(palette_entries(bits) * sizeof(palette_entry)) + packed_rows_size(width, height, bits);
}

/// The bytes that modules give an unpacked row, or 0 for a depth the library does not hold. They size their buffers
/// by it, so each depth keeps its own slack. Sizes wrap at 32 bits.
constexpr uint32_t unpacked_row_size(int32_t width, int32_t bits) {
    if (!is_supported_depth(bits)) return 0;
    const uint32_t slack = bits == 1 ? 10 : bits == 4 ? 4 : 3;
    return (static_cast<uint32_t>(width) * static_cast<uint32_t>(pixel_bytes(1, bits)) + slack) & ~3U;
}

/// A top-down height counts its rows as a bottom-up one does.
constexpr uint32_t unpacked_image_size(int32_t width, int32_t height, int32_t bits) {
    const uint32_t rows = height < 0 ? 0U - static_cast<uint32_t>(height) : static_cast<uint32_t>(height);
    return unpacked_row_size(width, bits) * rows;
}

/// A complete header.
constexpr bitmap_header DIB_init(int32_t width, int32_t height, int32_t bits, uint32_t storage = QM_STORAGE_PLAIN,
                                 int32_t x_resolution = 0, int32_t y_resolution = 0) {
    return {.header_size = sizeof(bitmap_header),
            .width = width,
            .height = height,
            .planes = 1,
            .bits = static_cast<uint16_t>(bits),
            .storage = storage,
            .image_size = packed_rows_size(width, height, bits),
            .x_resolution = x_resolution,
            .y_resolution = y_resolution,
            .colors_used = 0,
            .colors_important = 0};
}

}  // namespace qm
