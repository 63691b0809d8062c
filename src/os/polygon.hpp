#pragma once

#include <cstdint>
#include <span>

namespace qm {

struct polygon_point {
    int32_t x, y;
};

enum class polygon_outcome { drawn, out_of_resources, unavailable };

/// Overwrites the stored rows of a 1-bit bitmap: 1 on the polygon's outline and inside it by the even-odd rule, else 0.
polygon_outcome OS_polygon_mask_draw(std::span<const polygon_point> points, int32_t width, int32_t height,
                                     std::span<uint8_t> rows);

}  // namespace qm
