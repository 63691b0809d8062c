// TIFF's colour spaces as this library shows them.
#pragma once

#include <algorithm>

#include "formats/tiff/directory.hpp"
#include "image/header.hpp"

namespace qm::tiff {

/// Cyan, magenta, yellow and black, with the black added to each ink.
constexpr color color_of_inks(const uint8_t* inks) {
    const auto light = [&](int ink) { return static_cast<uint8_t>(255 - std::min(255, ink + inks[3])); };
    return {.blue = light(inks[2]), .green = light(inks[1]), .red = light(inks[0])};
}

/// L, a and b as sRGB, with its transfer curve.
color color_of_lab(const uint8_t* lab);

/// Full-range YCbCr with the luma coefficients of a page. ReferenceBlackWhite is not applied.
class ycbcr_model {
public:
    explicit ycbcr_model(const TIF_tag_dir& tags);

    color operator()(int luma, int blue_difference, int red_difference) const;

private:
    double luma_red_ = 0.299;
    double luma_green_ = 0.587;
    double luma_blue_ = 0.114;
};

}  // namespace qm::tiff
