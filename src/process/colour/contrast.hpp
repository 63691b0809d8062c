// What the contrast operations on bytes and on 16-bit grey share. The 16-bit ones learn the image's range from hooks.
#pragma once

#include "process/colour/histogram.hpp"

namespace qm {

/// Maps `from` onto `to` by a straight line, and what lies outside onto the ends.
constexpr int32_t stretched(int32_t value, value_range from, value_range to) {
    if (value < from.lowest) return to.lowest;
    if (value >= from.highest) return to.highest;
    const auto above = [](double number, value_range range) { return number - range.lowest; };
    return truncated(to.lowest + above(to.highest, to) * above(value, from) / above(from.highest, from));
}

/// Each takes a working rectangle.
Status CONTRAST_adjust_16(image_record& image, const rect& area, double slope, double offset);
Status CONTRAST_gamma_16(image_record& image, const rect& area, double gamma);
Status CONTRAST_stretch_16(image_record& image, const rect& area, int32_t mode);
Status CONTRAST_equalize_16(image_record& image, const rect& area, int32_t mode);

}  // namespace qm
