/*
 * Clips, joins and intersects rectangles and builds the index maps for scaling. The inclusive
 * `rect` is clipped edge by edge through `limited`, while `rect_xywh` is handled through exclusive
 * 64-bit ends that are narrowed with saturation at the end. The exported functions at the bottom
 * check their pointers and then use the same helpers.
 */
#include "image/rect.hpp"

#include <algorithm>

#include "image/image.hpp"
#include "quillmark/module/bitmap.h"

namespace qm {
namespace {

/// Unlike std::clamp, this is defined for an empty range.
int32_t limited(int32_t value, int32_t least, int32_t most) { return std::min(std::max(value, least), most); }

// `last` is compared after `first` has moved but before it moves itself. With bounds 0 to 99, -20
// to -5 becomes first 0 against last -5 and fails, while 150 to 180 becomes 99 to 99 and passes.
Status clip_axis(int32_t& first, int32_t& last, int32_t least, int32_t most) {
    first = limited(first, least, most);
    const Status status = first > last ? fail(QM_ERR_CLIP_RECTANGLE, first, last) : Status();
    last = limited(last, least, most);
    return status;
}

// Exclusive end, in 64 bits so that a large x plus width cannot overflow.
int64_t right_end(const rect_xywh& area) { return int64_t{area.x} + area.width; }
int64_t bottom_end(const rect_xywh& area) { return int64_t{area.y} + area.height; }

Status segment_get(const rect* area, QM_row_segment* segment, int32_t index) {
    QM_TRY(require(area));
    // An inverted rectangle has a height of 0 or less, so every index is refused.
    if (index < 0 || index >= rect_height(*area)) return fail(QM_ERR_OUT_OF_LIMITS, index);
    return write_required(segment, row_segment{area->top + index, area->left, rect_width(*area)});
}

}  // namespace

rect working_rect(const bitmap_view& pixels, const rect* area) {
    if (pixels.is_empty()) return {0, 0, -1, -1};
    const rect bounds = bounds_of(pixels);
    if (!area) return bounds;

    const int32_t left = limited(area->left, 0, bounds.right);
    const int32_t top = limited(area->top, 0, bounds.bottom);
    // The far edges are limited from `left` and `top` upwards, so the result is never inverted: on
    // a bitmap 100 wide, 120 to 150 gives 99 to 99, and 50 to 20 gives 50 to 50.
    return {left, top, limited(area->right, left, bounds.right), limited(area->bottom, top, bounds.bottom)};
}

Status rect_clip_to_rect(rect& area, const rect& bounds) {
    const Status across = clip_axis(area.left, area.right, bounds.left, bounds.right);
    const Status down = clip_axis(area.top, area.bottom, bounds.top, bounds.bottom);
    // Both axes are already clipped here; if both failed, the horizontal error is returned.
    return across.failed() ? across : down;
}

std::optional<rect> rect_overlap(const rect& a, const rect& b) {
    const rect shared{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                      std::min(a.bottom, b.bottom)};
    return rect_is_valid(shared) ? std::optional(shared) : std::nullopt;
}

rect_xywh rect_intersect(const rect_xywh& a, const rect_xywh& b) {
    const int32_t x = std::max(a.x, b.x);
    const int32_t y = std::max(a.y, b.y);
    // Rectangles apart give a negative difference, raised to 0: x 0 width 10 and x 20 width 5 give
    // 10 - 20 = -10.
    return {x, y, std::max(saturated<int32_t>(std::min(right_end(a), right_end(b)) - x), 0),
            std::max(saturated<int32_t>(std::min(bottom_end(a), bottom_end(b)) - y), 0)};
}

// Empty rectangles count too: {0, 0, 0, 0} and {50, 50, 10, 10} give {0, 0, 60, 60}.
rect_xywh rect_union(const rect_xywh& a, const rect_xywh& b) {
    const int32_t x = std::min(a.x, b.x);
    const int32_t y = std::min(a.y, b.y);
    return {x, y, saturated<int32_t>(std::max(right_end(a), right_end(b)) - x),
            saturated<int32_t>(std::max(bottom_end(a), bottom_end(b)) - y)};
}

void scale_index_map_build(uint32_t source_length, std::span<uint32_t> map, std::span<uint32_t> inverse) {
    if (source_length == 0 || map.size() < 2) return;
    const auto length = static_cast<uint32_t>(map.size() - 1);
    // Three source pixels on five destination pixels give 0, 0, 1, 1, 2, 3. The product needs 64
    // bits.
    for (uint32_t i = 0; i <= length; ++i) map[i] = static_cast<uint32_t>(uint64_t{i} * source_length / length);

    if (inverse.empty()) return;
    // In that example `inverse` becomes 1, 3, 4; repeated map entries fill nothing. It must hold
    // at least source_length entries.
    for (uint32_t i = 0; i < length; ++i) std::ranges::fill(inverse.subspan(map[i], map[i + 1] - map[i]), i);
}

QM_API void QM_CALL QPb_IP_check_rect_for_NULL_and_clip(HQUIL image, const QM_rect* area, QM_rect* clipped) {
    unframed(image,
             [&](const image_record& record) { return write_required(clipped, working_rect(record.pixels, area)); });
}

QM_API int32_t QM_CALL rect_number_of_segments(const QM_rect* area) {
    // Not clamped: top 5 and bottom 2 give -2.
    return require(area).ok() ? rect_height(*area) : 0;
}

QM_API int32_t QM_CALL rect_segment_get(const QM_rect* area, QM_row_segment* segment, int32_t index) {
    return guarded([&] { return segment_get(area, segment, index); }).ok();
}

QM_API uint32_t QM_CALL rect_bytes_per_raster_get(HQUIL image, const QM_rect* area) {
    if (require(area).failed()) return 0;
    const image_record* record = find_image(image);
    return unpacked_row_size(rect_width(*area), record ? record->pixels.bits() : 0);
}

}  // namespace qm
