// Rectangles: `rect` with inclusive edges for processing, `rect_xywh` for display, and the index maps of the scalers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/arithmetic.hpp"
#include "core/status.hpp"
#include "image/bitmap.hpp"

constexpr bool operator==(const QM_rect& a, const QM_rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

constexpr bool operator==(const QM_rect_xywh& a, const QM_rect_xywh& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

namespace qm {

using rect = QM_rect;
using rect_xywh = QM_rect_xywh;
using row_segment = QM_row_segment;

static_assert(sizeof(rect) == 16 && sizeof(rect_xywh) == 16 && sizeof(row_segment) == 12);

constexpr int32_t rect_width(const rect& area) { return saturated<int32_t>(int64_t{area.right} - area.left + 1); }
constexpr int32_t rect_height(const rect& area) { return saturated<int32_t>(int64_t{area.bottom} - area.top + 1); }
constexpr bool rect_is_valid(const rect& area) { return area.left <= area.right && area.top <= area.bottom; }

inline rect bounds_of(const bitmap_view& pixels) { return {0, 0, pixels.width() - 1, pixels.height() - 1}; }

/// The rectangle that an operation works on: the whole bitmap for null, else `area` clipped to it. What lies outside or
/// is inverted becomes a strip one pixel wide at the nearest edge. Only an empty bitmap gives an empty rectangle, which
/// is then {0, 0, -1, -1}.
rect working_rect(const bitmap_view& pixels, const rect* area);

/// Moves each edge into `bounds`. Fails with QM_ERR_CLIP_RECTANGLE, for each axis, when the rectangle lay wholly to the
/// left of or above them; it is clipped all the same.
Status rect_clip_to_rect(rect& area, const rect& bounds);

/// The pixels that two rectangles share, if any.
std::optional<rect> rect_overlap(const rect& a, const rect& b);

constexpr bool rect_is_empty(const rect_xywh& area) { return area.width < 1 || area.height < 1; }

/// The width or the height is 0 when the two do not meet.
rect_xywh rect_intersect(const rect_xywh& a, const rect_xywh& b);

/// The smallest rectangle around both.
rect_xywh rect_union(const rect_xywh& a, const rect_xywh& b);

/// Maps `map.size() - 1` destination pixels onto `source_length` source pixels: map[i] is the first source pixel of
/// destination pixel i, and the last entry is the source length. `inverse`, if given, gets for each source pixel the
/// last destination pixel that covers it. Nothing is written when either length is 0.
void scale_index_map_build(uint32_t source_length, std::span<uint32_t> map, std::span<uint32_t> inverse = {});

}  // namespace qm
