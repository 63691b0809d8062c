#pragma once

#include <optional>

#include "image/image.hpp"
#include "image/rect.hpp"

namespace qm {

/// The mask of a valid record, else null.
const bitmap* region_mask(const NRA_record& record);

/// A side of the mask, by the value of its pixels.
enum class region_side : bool { outside, inside };

/// What lies of a region within an image. It holds its own copy of the mask, so it stays sound whatever an operation or
/// a callback does to the caller's.
class placed_region {
public:
    /// Nothing when the record is not valid or its mask misses `bounds`.
    static Result<std::optional<placed_region>> within(const rect& bounds, const NRA_record& record);

    /// The image's own region, whether on or off.
    static Result<std::optional<placed_region>> of(const image_record& image) {
        return within(bounds_of(image.pixels), image.region);
    }

    /// The rectangle that it covers in the image, and the same in the mask.
    const rect& area() const { return area_; }
    const rect& mask_window() const { return window_; }

    /// Carries it over to an image in which it begins at this column and row.
    void move_to(int32_t left, int32_t top);

    /// Copies one side's pixels from `part`, which has the size of area() and the target's depth (else
    /// QM_ERR_SIZES_DIFFER), to their places in the target.
    Status copy(region_side side, const bitmap& part, bitmap& target) const;

    /// Sets one side's pixels to 0 in a target in which area() begins at this column and row.
    Status clear(region_side side, bitmap& target, int32_t left, int32_t top) const;

private:
    placed_region(bitmap mask, const rect& area, const rect& window)
        : mask_(std::move(mask)), area_(area), window_(window) {}

    template <class Visit>
    void for_each_span(region_side side, int32_t index, Visit&& visit) const;

    bitmap mask_;
    rect area_;
    rect window_;
};

}  // namespace qm
