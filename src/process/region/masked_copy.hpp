// The region layer of the effects, which work on a duplicate of the whole image.
#pragma once

#include "process/geometry/crop.hpp"
#include "process/region/layer.hpp"

namespace qm {

/// The part of the image under the region, with every pixel outside it 0.
Result<owned_image> NRA_masked_copy(const image_record& image, const placed_region& region);

/// Runs `effect(image, area, arguments...)` so that it sees the region alone, on black, as if that were the whole
/// image. What the effect did before it failed is kept, as it is without a region.
template <class Effect, class... Arguments>
Status through_masked_copy(image_record& image, const rect* area, Effect&& effect, const Arguments&... arguments) {
    if (!image.is_region_on) return effect(image, area, arguments...);
    const auto region = QM_TRY(placed_region::of(image));
    if (!region) return {};

    const owned_image copy = QM_TRY(NRA_masked_copy(image, *region));
    const Status applied = effect(*copy, nullptr, arguments...);
    QM_TRY(region->copy(region_side::inside, copy->pixels, image.pixels));
    return applied;
}

/// The same for an effect that needs the region's surroundings, or the image's own coordinates.
template <class Effect, class... Arguments>
Status through_whole_copy(image_record& image, const rect* area, Effect&& effect, const Arguments&... arguments) {
    if (!image.is_region_on) return effect(image, area, arguments...);
    const auto region = QM_TRY(placed_region::of(image));
    if (!region) return {};

    const owned_image copy = QM_TRY(iQM_image_duplicate(image));
    const Status applied = effect(*copy, &region->area(), arguments...);
    QM_TRY(iQM_IP_crop(*copy, &region->area()));
    QM_TRY(region->copy(region_side::inside, copy->pixels, image.pixels));
    return applied;
}

}  // namespace qm
