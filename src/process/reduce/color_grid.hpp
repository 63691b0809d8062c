// The colours of an image counted on a grid of five bits per channel, for median cut and popularity.
#pragma once

#include "process/reduce/reduction.hpp"

namespace qm {

/// Red in the low five bits, then green, then blue.
using grid_cell = uint16_t;

class color_grid {
public:
    static constexpr uint32_t fewest_colors = 16;

    /// Fails for a bitmap that is not 24-bit.
    static Result<color_grid> count(const bitmap_view& pixels);

    /// The darkest colour of a cell.
    static constexpr color color_at(grid_cell cell) {
        const auto channel = [&](int32_t place) {
            return static_cast<uint8_t>(cell >> (place * kept_bits) << dropped_bits);
        };
        return {channel(2), channel(1), channel(0)};
    }

    /// The cells that have pixels, at first in ascending order. The caller may reorder them.
    std::span<grid_cell> occupied() { return occupied_.span().first(occupied_count_); }

    uint32_t pixels_in(grid_cell cell) const { return counts_[cell]; }

    /// Say which palette entry the pixels of a cell get.
    void assign(grid_cell cell, size_t index) { indices_[cell] = static_cast<uint8_t>(index); }
    void assign_nearest(grid_cell cell, const_palette_span palette);

    /// Reduces the image that was counted to the assigned entries.
    Status reduce(image_record& image, const_palette_span palette) const;

private:
    static constexpr int32_t kept_bits = 5;
    static constexpr int32_t dropped_bits = 8 - kept_bits;
    static constexpr int32_t cell_count = 1 << (3 * kept_bits);

    static constexpr grid_cell cell_of(color pixel) {
        return static_cast<grid_cell>((pixel.red >> dropped_bits) | (pixel.green >> dropped_bits << kept_bits) |
                                      (pixel.blue >> dropped_bits << (2 * kept_bits)));
    }

    buffer<uint32_t> counts_;
    buffer<uint8_t> indices_;
    buffer<grid_cell> occupied_;
    size_t occupied_count_ = 0;
};

}  // namespace qm
