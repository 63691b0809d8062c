#include "formats/tiff/colors.hpp"

#include "core/arithmetic.hpp"

namespace qm::tiff {
namespace {

constexpr int chroma_zero = 128;

uint8_t rounded_level(double level) { return truncated<uint8_t>(level + 0.5); }

double cubed(double value) { return value * value * value; }

}  // namespace

color color_of_lab(const uint8_t* lab) {
    constexpr double cube_root_of_a_hundredth = 0.215443469;
    const double lightness = lab[0] * 100.0 / 255;
    const double t = (lightness + 16) * 0.04;
    const double f = t * cube_root_of_a_hundredth;

    // CIE XYZ under illuminant C, then the primaries of NTSC.
    const double x = 0.982 * cubed(static_cast<int8_t>(lab[1]) * 0.002 + f);
    const double y = 0.01 * cubed(t);
    const double z = 1.183 * cubed(f - static_cast<int8_t>(lab[2]) * 0.005);
    return {.blue = rounded_level((0.058 * x - 0.118 * y + 0.898 * z) * 255),
            .green = rounded_level((-0.985 * x + 2 * y - 0.028 * z) * 255),
            .red = rounded_level((1.91 * x - 0.532 * y - 0.288 * z) * 255)};
}

ycbcr_model::ycbcr_model(const TIF_tag_dir& tags) {
    const auto red = tags.fraction(tag::ycbcr_coefficients, 0);
    const auto green = tags.fraction(tag::ycbcr_coefficients, 1);
    const auto blue = tags.fraction(tag::ycbcr_coefficients, 2);
    if (!red || !green || !blue || green->numerator == 0) return;
    luma_red_ = red->value();
    luma_green_ = green->value();
    luma_blue_ = blue->value();
}

color ycbcr_model::operator()(int luma, int blue_difference, int red_difference) const {
    const uint8_t blue = rounded_level(luma + (2 - 2 * luma_blue_) * (blue_difference - chroma_zero));
    const uint8_t red = rounded_level(luma + (2 - 2 * luma_red_) * (red_difference - chroma_zero));
    return {
        .blue = blue, .green = rounded_level((luma - luma_blue_ * blue - luma_red_ * red) / luma_green_), .red = red};
}

}  // namespace qm::tiff
