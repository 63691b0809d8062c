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

inline image flat_image(int32_t width, int32_t height, form kind, uint32_t value) {
    return make_image(width, height, kind, [=](int32_t, int32_t) { return value; });
}

/// One byte of a pixel's value.
inline int32_t level_of(uint32_t value, int32_t byte) { return static_cast<uint8_t>(value >> (8 * byte)); }

/// A pixel's value from `level(byte)`.
inline uint32_t value_from(int32_t bits, const std::function<int32_t(int32_t)>& level) {
    uint32_t value = 0;
    for (int32_t byte = 0; byte < bits / 8; ++byte) value |= static_cast<uint32_t>(level(byte)) << (8 * byte);
    return value;
}

inline bool contains(const QM_rect& area, int32_t x, int32_t y) {
    return x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
}

}  // namespace qm::test
