#pragma once

#include "image/bitmap.hpp"
#include "image/rect.hpp"

namespace qm {

/// Enough to measure a page by.
inline constexpr size_t most_boxes = 6800;

/// The boxes around the 8-connected groups of `ink` pixels of a 1-bit bitmap. It stops after the row that passes
/// most_boxes, and looks at a long strip only up to twice its shorter side.
Result<buffer<rect>> deskew_boxes_collect(const bitmap& pixels, bool ink);

}  // namespace qm
