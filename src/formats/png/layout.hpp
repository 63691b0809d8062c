// The facts of the PNG format that the reader and the writer share.
#pragma once

#include <array>

#include "core/bytes.hpp"
#include "image/header.hpp"

namespace qm::png {

inline constexpr std::array<uint8_t, 8> signature{137, 'P', 'N', 'G', 13, 10, 26, 10};

/// The four letters as a big-endian number.
enum class chunk_type : uint32_t {
    IHDR = 0x49484452,
    PLTE = 0x504C5445,
    pHYs = 0x70485973,
    IDAT = 0x49444154,
    IEND = 0x49454E44,
};

/// A chunk is its length, its type, its data and a CRC of the last two.
inline constexpr size_t chunk_field_size = 4;
inline constexpr size_t chunk_head_size = 2 * chunk_field_size;
inline constexpr size_t IHDR_size = 13;
inline constexpr size_t pHYs_size = 9;
inline constexpr size_t PLTE_entry_size = 3;

inline constexpr uint8_t pHYs_no_unit = 0;
inline constexpr uint8_t pHYs_meter = 1;

enum class color_type : uint8_t { gray = 0, rgb = 2, palette = 3, gray_alpha = 4, rgb_alpha = 6 };

/// The first byte of each row.
enum class row_filter : uint8_t { none, sub, up, average, paeth };

struct pixel_format {
    color_type color = color_type::gray;
    uint8_t depth = 0;  ///< bits per sample

    /// 0 for an unknown colour type.
    constexpr uint32_t samples() const {
        switch (color) {
            case color_type::gray:
            case color_type::palette: return 1;
            case color_type::gray_alpha: return 2;
            case color_type::rgb: return 3;
            case color_type::rgb_alpha: return 4;
        }
        return 0;
    }

    constexpr bool is_valid() const {
        const uint32_t least_depth = samples() == 1 ? 1 : 8;
        const uint32_t most_depth = color == color_type::palette ? 8 : 16;
        return samples() > 0 && std::has_single_bit(depth) && depth >= least_depth && depth <= most_depth;
    }

    /// Without the filter byte.
    constexpr uint64_t row_bytes(uint32_t width) const { return pixel_bytes(width, samples() * depth); }

    /// The depth of the bitmap that it loads as.
    constexpr int32_t bitmap_bits() const { return samples() > 1 ? 24 : depth == 2 ? 4 : std::min<int32_t>(depth, 8); }
};

/// The rows or the columns that an Adam7 pass holds.
struct pass_axis {
    uint32_t first;
    uint32_t step;

    constexpr uint32_t count_in(uint32_t size) const { return (size + step - 1 - first) / step; }
};

struct interlace_pass {
    pass_axis columns;
    pass_axis rows;
};

/// The first six passes make up the even rows. The seventh is the odd rows, whole.
inline constexpr std::array<interlace_pass, 6> even_row_passes{{
    {{0, 8}, {0, 8}},
    {{4, 8}, {0, 8}},
    {{0, 4}, {4, 8}},
    {{2, 4}, {0, 4}},
    {{0, 2}, {2, 4}},
    {{1, 2}, {0, 2}},
}};

}  // namespace qm::png
