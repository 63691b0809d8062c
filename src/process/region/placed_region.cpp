/*
 * Places a region's mask over an image and moves or clears pixels by it. The overlap is held as
 * two rectangles of equal size, one in image coordinates and one in mask coordinates. Copying and
 * clearing walk both row by row, turning the mask's runs into pixel spans.
 */
#include "process/region/placed_region.hpp"

#include "image/bits.hpp"
#include "process/access/segments.hpp"
#include "process/region/packed_rows.hpp"

namespace qm {
namespace {

// Edges are inclusive, so adding the differences keeps the size.
rect moved_to(const rect& area, int32_t left, int32_t top) {
    return {left, top, left + (area.right - area.left), top + (area.bottom - area.top)};
}

}  // namespace

const bitmap* region_mask(const NRA_record& record) {
    const image_record* mask = find_image(record.mask);
    return mask && mask->pixels.has_runs() ? &mask->pixels : nullptr;
}

Result<std::optional<placed_region>> placed_region::within(const rect& bounds, const NRA_record& record) {
    const bitmap* mask = region_mask(record);
    if (!mask) return std::nullopt;

    // The sums are made in 64 bits and saturated, since a record's offset may lie near the int32_t
    // limits.
    const rect covered{record.x, record.y, saturated<int32_t>(int64_t{record.x} + mask->width() - 1),
                       saturated<int32_t>(int64_t{record.y} + mask->height() - 1)};
    const auto area = rect_overlap(covered, bounds);
    if (!area) return std::nullopt;
    // For x = -5 and a mask 20 wide, the mask covers columns -5 to 14. An image starting at 0
    // leaves area columns 0 to 14, and window columns 5 to 19.
    return placed_region(QM_TRY(mask->copy()), *area, moved_to(*area, area->left - record.x, area->top - record.y));
}

void placed_region::move_to(int32_t left, int32_t top) { area_ = moved_to(area_, left, top); }

/// Calls `visit(first, end)` for the spans of a row. Rows and columns count from the area's corner.
template <class Visit>
void placed_region::for_each_span(region_side side, int32_t index, Visit&& visit) const {
    for_each_run_in(mask_, segment_of(window_, index), [&](int32_t first, int32_t end, bool bit) {
        if (region_side{bit} == side) visit(first, end);
    });
}

Status placed_region::copy(region_side side, const bitmap& part, bitmap& target) const {
    if (part.bits() != target.bits() || part.width() != rect_width(area_) || part.height() != rect_height(area_)) {
        return fail(QM_ERR_SIZES_DIFFER);
    }
    if (&part == &target) return {};

    auto scratch = QM_TRY(row_scratch_for(part));
    return edit_packed_rows(target, area_, [&](int32_t y, bytes row) {
        // Rows of the part count from the area's top, those of the target from the image's.
        const const_bytes source = part.packed_row(y - area_.top, scratch);
        for_each_span(side, y - area_.top, [&](size_t first, size_t end) {
            pixels_copy(row, area_.left + first, source, first, end - first, part.bits());
        });
        return Status();
    });
}

Status placed_region::clear(region_side side, bitmap& target, int32_t left, int32_t top) const {
    const size_t bits = target.bits();
    return edit_packed_rows(target, moved_to(area_, left, top), [&](int32_t y, bytes row) {
        for_each_span(side, y - top, [&](size_t first, size_t end) {
            // Spans exclude their end: at 24 bits and left 2, span 3 to 5 clears bits 120 to 167.
            bits_fill(row, (left + first) * bits, (left + end) * bits, false);
        });
        return Status();
    });
}

}  // namespace qm
