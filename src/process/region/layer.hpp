// The layer between a region-aware export and its plain operation. An operation takes the image to work on and a
// rectangle, or null for all of it:
//
//     return framed(handle, [&](image_record& image) {
//         return through_region(image, area, [&](image_record& work, const rect* work_area) {
//             return iQM_IP_smooth(work, work_area, level);
//         });
//     });
#pragma once

#include <concepts>

#include "process/colour/histogram.hpp"
#include "process/region/placed_region.hpp"

namespace qm {

template <class T>
concept plain_operation = std::is_invocable_r_v<Status, T, image_record&, const rect*>;

/// A new image of packed rows with the pixels of a rectangle that lies within the image, and with all that says what
/// they mean. 32 bits give QM_ERR_BIT_COUNT.
Result<owned_image> NRA_duplicate_rect(const image_record& image, const rect& area);

/// Runs `work(part)` on a duplicate of what lies under the region, and on success copies the inside back.
template <std::invocable<image_record&> Work>
Status on_part_under(const placed_region& region, image_record& image, Work&& work) {
    const owned_image part = QM_TRY(NRA_duplicate_rect(image, region.area()));
    QM_TRY(work(*part));
    return region.copy(region_side::inside, part->pixels, image.pixels);
}

template <plain_operation Operation>
Status through_region(image_record& image, const rect* area, Operation&& operation) {
    if (!image.is_region_on) return operation(image, area);
    const auto region = QM_TRY(placed_region::of(image));
    if (!region) return {};
    return on_part_under(*region, image, [&](image_record& part) { return operation(part, nullptr); });
}

/// Counts a QM_CHANNEL_ within the image's active region, or without one within `area`; 32-bit pixels as their first
/// three bytes.
Status NRA_histogram_tabulate(const image_record& image, histogram_table& histogram, const rect& area,
                              uint32_t channel);

/// For an operation that measures the pixels before it changes them: the duplicate carries the region too, so that
/// NRA_histogram_tabulate() counts only the inside.
template <plain_operation Operation>
Status through_lent_region(image_record& image, const rect* area, Operation&& operation) {
    return through_region(image, area, [&](image_record& work, const rect* work_area) {
        if (&work != &image) {
            work.region = {std::min(image.region.x, 0), std::min(image.region.y, 0), image.region.mask};
            work.is_region_on = 1;
        }
        return operation(work, work_area);
    });
}

/// The first step of the contrast exports: a palette cannot be changed for a region alone.
Status require_pixel_mode_for_region(const image_record& image, int32_t mode);

/// Fails with QM_ERR_INCOMPATIBLE unless both have the same size and depth.
Status require_compatible(const image_record& first, const image_record& second);

/// For `operation(image, second, area, arguments...)`, which combines pixels in the same place. The region is the first
/// image's.
template <class Operation, class... Arguments>
Status through_shared_region(image_record& image, const image_record& second, const rect* area, Operation&& operation,
                             const Arguments&... arguments) {
    if (!image.is_region_on) return operation(image, second, area, arguments...);
    QM_TRY(require_compatible(image, second));
    const auto region = QM_TRY(placed_region::of(image));
    if (!region) return {};
    return on_part_under(*region, image, [&](image_record& part) -> Status {
        const owned_image second_part = QM_TRY(NRA_duplicate_rect(second, region->area()));
        return operation(part, *second_part, nullptr, arguments...);
    });
}

/// The source's pixels that lie within the target when moved by (x, y). Without any, the rectangle is inverted.
rect pixels_that_land(const bitmap_view& source, const bitmap_view& target, int32_t x, int32_t y);

/// For `operation(target, source_area, x, y)`, which lays a rectangle of the source over the target. The region is the
/// source's, and moves with its pixels by (x, y).
template <std::invocable<image_record&, const rect*, int32_t, int32_t> Operation>
Status through_source_region(image_record& target, const image_record& source, const rect* area, int32_t x, int32_t y,
                             Operation&& operation) {
    if (!source.is_region_on) return operation(target, area, x, y);
    if (target.pixels.bits() != source.pixels.bits())
        return fail(QM_ERR_INCOMPATIBLE, target.handle(), source.handle());

    auto region = QM_TRY(placed_region::within(pixels_that_land(source.pixels, target.pixels, x, y), source.region));
    if (!region) return {};
    const rect source_area = region->area();
    region->move_to(source_area.left + x, source_area.top + y);
    return on_part_under(*region, target, [&](image_record& part) { return operation(part, &source_area, 0, 0); });
}

}  // namespace qm
