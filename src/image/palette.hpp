#pragma once

#include <algorithm>
#include <array>
#include <span>

#include "image/header.hpp"

constexpr bool operator==(const QM_palette_entry& a, const QM_palette_entry& b) {
    return a.blue == b.blue && a.green == b.green && a.red == b.red;
}

constexpr bool operator==(const QM_color& a, const QM_color& b) {
    return a.blue == b.blue && a.green == b.green && a.red == b.red;
}

namespace qm {

using palette_span = std::span<palette_entry>;
using const_palette_span = std::span<const palette_entry>;

/// Room for the palette of any indexed image.
using palette_table = std::array<palette_entry, max_indexed_colors>;

constexpr palette_entry gray_entry(int32_t level) {
    const auto value = static_cast<uint8_t>(level);
    return {value, value, value, 0};
}

constexpr bool is_gray(const palette_entry& entry) { return entry.blue == entry.green && entry.green == entry.red; }

inline constexpr std::array<palette_entry, 2> black_and_white{gray_entry(0), gray_entry(255)};

/// Evenly spaced greys from black to white in the first 2^bits entries; the rest are black.
constexpr palette_table gray_ramp(int32_t bits = max_indexed_bits) {
    palette_table palette{};
    const int32_t last = (1 << bits) - 1;
    for (int32_t i = 0; i <= last; ++i) palette[i] = gray_entry(i * 255 / last);
    return palette;
}

/// Whether there are entries and each entry i is grey i. Black and white is not.
constexpr bool is_gray_scale(const_palette_span palette) {
    int32_t level = 0;
    return !palette.empty() && palette.size() <= max_indexed_colors &&
           std::ranges::all_of(palette, [&](const palette_entry& entry) { return entry == gray_entry(level++); });
}

}  // namespace qm
