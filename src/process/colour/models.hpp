// One pixel between RGB and the other colour models. Stored channel images depend on these exact coefficients and
// roundings, so they stay as they are even where a textbook differs.
#pragma once

#include <array>
#include <cstdint>

#include "image/header.hpp"

namespace qm {

/// The three bytes of a model, in the order of its name unless said otherwise.
using model_pixel = std::array<uint8_t, 3>;

/// 0 means no ink.
using CMYK_pixel = std::array<uint8_t, 4>;

constexpr color color_of(const palette_entry& entry) { return {entry.blue, entry.green, entry.red}; }
constexpr palette_entry entry_of(color pixel) { return {pixel.blue, pixel.green, pixel.red, 0}; }

/// Between a colour and the value of a 24-bit pixel, 0xRRGGBB.
constexpr color color_of(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16)};
}
constexpr uint32_t value_of(color pixel) { return (uint32_t{pixel.red} << 16) | (pixel.green << 8) | pixel.blue; }

constexpr uint8_t color_intensity_get(color pixel) {
    return static_cast<uint8_t>((pixel.red + pixel.green + pixel.blue) / 3);
}

constexpr uint8_t color_luminance_get(color pixel) {
    return static_cast<uint8_t>((77 * pixel.red + 151 * pixel.green + 28 * pixel.blue) >> 8);
}

/// The bytes are intensity, hue and saturation.
model_pixel color_RGB_to_HSI(color pixel);
color color_HSI_to_RGB(model_pixel pixel);

model_pixel color_RGB_to_HLS(color pixel);
color color_HLS_to_RGB(model_pixel pixel);

model_pixel color_RGB_to_Lab(color pixel);
color color_Lab_to_RGB(model_pixel pixel);

model_pixel color_RGB_to_YIQ(color pixel);
color color_YIQ_to_RGB(model_pixel pixel);

model_pixel color_RGB_to_YCrCb(color pixel);
color color_YCrCb_to_RGB(model_pixel pixel);

model_pixel color_RGB_to_YCbCr(color pixel);
color color_YCbCr_to_RGB(model_pixel pixel);

model_pixel color_RGB_to_CMY(color pixel);
color color_CMY_to_RGB(model_pixel pixel);

CMYK_pixel color_RGB_to_CMYK(color pixel);
color color_CMYK_to_RGB(CMYK_pixel pixel);

}  // namespace qm
