// The palettes and ordered-dither matrices that colour reduction on loading and the display fall back on.
#pragma once

#include <array>
#include <cstdint>

#include "image/palette.hpp"

namespace qm {

using byte_table = std::array<uint8_t, 256>;

inline constexpr byte_table identity_table = [] {
    byte_table table{};
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i);
    return table;
}();

/// Bit 0 of an index is blue, bit 1 green and bit 2 red; bit 3 makes them bright. So entries 0 and 8 are both black.
inline constexpr std::array<palette_entry, 16> default_palette_16 = [] {
    std::array<palette_entry, 16> palette{};
    for (size_t i = 0; i < palette.size(); ++i) {
        const auto level = [&](size_t bit) -> uint8_t { return !(i & bit) ? 0 : i & 8 ? 255 : 128; };
        palette[i] = {level(1), level(2), level(4), 0};
    }
    return palette;
}();

/// An index is three bits of red, three of green and two of blue.
inline constexpr palette_table default_palette_256 = [] {
    constexpr std::array<uint8_t, 4> blues{0, 85, 170, 255};
    constexpr std::array<uint8_t, 8> levels{0, 36, 73, 109, 146, 182, 219, 255};
    palette_table palette{};
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = {blues[i & 3], levels[(i >> 2) & 7], levels[i >> 5], 0};
    return palette;
}();

constexpr const_palette_span dspl_default_palette_get(int32_t bits) {
    return bits == 4 ? const_palette_span(default_palette_16) : const_palette_span(default_palette_256);
}

using dither_matrix = std::array<std::array<uint8_t, 8>, 8>;

/// Four times the Bayer matrix, except that it starts with 4.
inline constexpr dither_matrix dither_matrix_4_bits{{
    {4, 128, 32, 160, 8, 136, 40, 168},
    {192, 64, 224, 96, 200, 72, 232, 104},
    {48, 176, 16, 144, 56, 184, 24, 152},
    {240, 112, 208, 80, 248, 120, 216, 88},
    {12, 140, 44, 172, 4, 132, 36, 164},
    {204, 76, 236, 108, 196, 68, 228, 100},
    {60, 188, 28, 156, 52, 180, 20, 148},
    {252, 124, 220, 92, 244, 116, 212, 84},
}};

inline constexpr dither_matrix dither_matrix_other_depths{{
    {0, 16, 4, 20, 1, 17, 5, 21},
    {24, 8, 28, 12, 25, 9, 29, 13},
    {6, 22, 2, 18, 7, 23, 3, 19},
    {30, 14, 26, 10, 31, 15, 27, 11},
    {1, 17, 5, 21, 0, 16, 4, 20},
    {25, 9, 29, 13, 24, 8, 28, 12},
    {7, 23, 3, 19, 6, 22, 2, 18},
    {31, 15, 27, 11, 30, 14, 26, 10},
}};

}  // namespace qm
