#pragma once

#include "support/checks.hpp"
#include "support/images.hpp"

namespace qm::test {

/// A random mask laid over an image, with the region turned on.
struct random_region {
    random_region(HQUIL target, const QM_rect_xywh& place)
        : box(place), mask(noise_image(place.width, place.height, run_lists, 77)), bits(pixels_of(mask)) {
        const QM_NRA_record record{box.x, box.y, mask};
        EXPECT_OK(QM_IP_NR_ROI_mask_associate(target, &record, 1));
    }

    bool contains(int32_t x, int32_t y) const {
        x -= box.x;
        y -= box.y;
        return x >= 0 && x < box.width && y >= 0 && y < box.height && bits.at(x, y) != 0;
    }

    QM_rect_xywh box;
    image mask;
    pixel_grid bits;
};

/// A grid like this one with other values.
inline pixel_grid with_values(pixel_grid grid, const pixel_function& pixel) {
    for (int32_t y = 0; y < grid.height; ++y) {
        for (int32_t x = 0; x < grid.width; ++x) grid.values[y * grid.width + x] = pixel(x, y);
    }
    return grid;
}

inline bool contains(const QM_rect& area, int32_t x, int32_t y) {
    return x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
}

}  // namespace qm::test
