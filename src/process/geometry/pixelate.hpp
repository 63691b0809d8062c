#pragma once

#include <optional>

#include "image/bitmap.hpp"
#include "image/rect.hpp"

namespace qm {

/// Which colour stands for a cell. Any other value gives black.
enum class cell_color : int32_t { mean = 0, minimum = 1, maximum = 2, centre = 3 };

struct cell_style {
    int32_t width = 1;  ///< at least 1, like the height
    int32_t height = 1;
    cell_color color = cell_color::mean;
    std::optional<uint16_t> disc_radius;  ///< without it, the whole cell is filled
    std::optional<uint32_t> background;   ///< the pixel value around a disc; without it those pixels stay
};

/// Cuts a working rectangle of an 8-bit or 24-bit bitmap into cells and paints each in one colour.
Status pixelate_cells(const bitmap& pixels, const rect& area, const cell_style& style);

}  // namespace qm
