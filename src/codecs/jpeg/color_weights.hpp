// The weights of the conversions between blue, green and red and luma and chroma (ITU-T T.871), in the fixed-point
// units of the conversion routines. The scalar and the vector routines both take them from here.
#pragma once

#include <cstdint>

namespace qm::jpeg::color_weights {

/// Chroma to red and to blue, in thousandths.
inline constexpr int32_t red_from_cr = 1402;
inline constexpr int32_t blue_from_cb = 1772;

/// Chroma taken from green, in 65,536ths.
inline constexpr int32_t green_from_cb = 22553;
inline constexpr int32_t green_from_cr = 46801;

/// The conversion for the processor-extension setting, in 256ths: luma from red, green and blue, and chroma from the
/// difference of blue or red and luma.
inline constexpr int32_t luma_from_red = 77;
inline constexpr int32_t luma_from_green = 150;
inline constexpr int32_t luma_from_blue = 29;
inline constexpr int32_t cb_from_blue_difference = 144;
inline constexpr int32_t cr_from_red_difference = 183;

/// A factor from 1 to 2 in thousandths, as its part above 1 in 32,768ths, rounded: vectors multiply by the fraction
/// and add the value once more.
consteval int16_t fraction_above_one(int32_t thousandths) {
    return static_cast<int16_t>(((thousandths - 1000) * 32768 + 500) / 1000);
}

}  // namespace qm::jpeg::color_weights
