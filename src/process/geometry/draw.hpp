#pragma once

#include "image/bitmap.hpp"

namespace qm {

struct circle {
    int32_t x, y, radius;
};

/// Fills what lies inside a packed bitmap of a disc.
void DRAW_circle_fill(const bitmap_view& pixels, const circle& disc, uint32_t value);

}  // namespace qm
