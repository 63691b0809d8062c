/*
 * Limits work on an image to its region through a duplicate cropped to the region's area, in which
 * pixels outside the mask are 0. The histogram counts such a duplicate, then uses the mask to
 * correct the one entry that the zeroed pixels inflate.
 */
#include "process/region/masked_copy.hpp"

namespace qm {

Result<owned_image> NRA_masked_copy(const image_record& image, const placed_region& region) {
    owned_image copy = QM_TRY(iQM_image_duplicate(image));
    QM_TRY(iQM_IP_crop(*copy, &region.area()));
    // The crop has to come first: the area's corner is then the copy's own, hence 0, 0.
    QM_TRY(region.clear(region_side::outside, copy->pixels, 0, 0));
    return copy;
}

Status NRA_histogram_tabulate(const image_record& image, histogram_table& histogram, const rect& area,
                              uint32_t channel) {
    const auto tabulate = [=](const image_record& counted, QM_histogram counters, const rect* counted_area) {
        return iQM_IP_histo_tabulate(counted, counters, counted_area, 1, channel, depth_32::counted);
    };
    if (!image.is_region_on || !region_mask(image.region)) return tabulate(image, histogram, &area);
    const auto region = QM_TRY(placed_region::of(image));
    if (!region) return {};

    // The pixels outside are counted as black, and then taken off again.
    std::array<uint32_t, 1> outside{};
    QM_TRY(tabulate(*find_image(image.region.mask), outside, &region->mask_window()));
    QM_TRY(tabulate(*QM_TRY(NRA_masked_copy(image, *region)), histogram, nullptr));
    // With 100 pixels in the area and 60 under the mask, 40 come off entry 0.
    histogram[0] -= outside[0];
    return {};
}

}  // namespace qm
