// Pixels whose components are bit fields.
#pragma once

#include <bit>

#include "core/bytes.hpp"

namespace qm {

struct color_masks {
    uint32_t red = 0, green = 0, blue = 0;

    bool operator==(const color_masks&) const = default;
};

/// What 16 and 32 bits mean without masks.
inline constexpr color_masks masks_555{0x7C00, 0x03E0, 0x001F};
inline constexpr color_masks masks_888{0xFF0000, 0x00FF00, 0x0000FF};

/// Takes a component out of a pixel and widens it with zeros, or cuts it, to 8 bits.
class bit_field {
public:
    explicit bit_field(uint32_t mask)
        : mask_(mask),
          right_(mask == 0 ? 0 : std::countr_zero(mask) + std::max(std::popcount(mask) - 8, 0)),
          left_(std::max(8 - std::popcount(mask), 0)) {}

    uint8_t operator()(uint32_t pixel) const { return static_cast<uint8_t>((pixel & mask_) >> right_ << left_); }

private:
    uint32_t mask_;
    int32_t right_;
    int32_t left_;
};

/// Makes `width` 24-bit pixels of the numbers that `pixel_at(x)` gives.
inline void spread_pixels(size_t width, const color_masks& masks, uint8_t* target, auto pixel_at) {
    const bit_field blue(masks.blue);
    const bit_field green(masks.green);
    const bit_field red(masks.red);
    for (size_t x = 0; x < width; ++x) {
        const uint32_t pixel = pixel_at(x);
        *target++ = blue(pixel);
        *target++ = green(pixel);
        *target++ = red(pixel);
    }
}

/// Copies three bytes of every four.
inline void drop_fourth_bytes(const uint8_t* source, size_t width, uint8_t* target) {
    for (size_t x = 0; x < width; ++x) std::memcpy(target + 3 * x, source + 4 * x, 3);
}

}  // namespace qm
