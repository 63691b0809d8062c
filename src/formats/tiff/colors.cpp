#include "formats/tiff/colors.hpp"

#include <array>
#include <cmath>

#include "core/arithmetic.hpp"
#include "core/bytes.hpp"

namespace qm::tiff {
namespace {

constexpr int chroma_zero = 128;

uint8_t rounded_level(double level) { return truncated<uint8_t>(level + 0.5); }

// CIE L*a*b* against the white of sRGB, D65 (IEC 61966-2-1).
constexpr double white_x = 0.9505;
constexpr double white_z = 1.089;
constexpr double lab_knee = 6.0 / 29;

/// The inverse of the CIE function: a cube above the knee, a straight line below it that reaches black.
double lab_f_inverse(double f) { return f > lab_knee ? f * f * f : 3 * lab_knee * lab_knee * (f - 4.0 / 29); }

/// The light at which a level of sRGB's transfer curve is reached, rounded to a few decimals so that every build
/// takes the same table from its own `pow`.
double light_of_level(double level) {
    const double coded = (level - 0.5) / 255;
    const double light = coded <= 0.04045 ? coded / 12.92 : std::pow((coded + 0.055) / 1.055, 2.4);
    return std::round(light * 1e9) / 1e9;
}

/// The nearest 8-bit level of sRGB's transfer curve for a linear light.
uint8_t coded_level(double light) {
    static const auto steps = [] {
        std::array<double, 255> table{};
        for (size_t i = 0; i < table.size(); ++i) table[i] = light_of_level(static_cast<double>(i + 1));
        return table;
    }();
    return static_cast<uint8_t>(std::ranges::upper_bound(steps, light) - steps.begin());
}

/// One of the luma coefficients, when it is above 0. A zero denominator makes it unusable, not whole.
std::optional<double> luma_share(const TIF_tag_dir& tags, size_t index) {
    const TIF_tag_dir::entry* field = tags.find(tag::ycbcr_coefficients);
    if (!field || index >= field->count) return std::nullopt;
    double share = 0;
    if (field->type == QM_TAG_RATIONAL || field->type == QM_TAG_SRATIONAL) {
        byte_reader parts(tags.value(*field).subspan(index * sizeof(rational)), std::endian::native);
        const uint32_t numerator = parts.read<uint32_t>(), denominator = parts.read<uint32_t>();
        if (denominator == 0) return std::nullopt;
        share = field->type == QM_TAG_RATIONAL
                    ? static_cast<double>(numerator) / denominator
                    : static_cast<double>(static_cast<int32_t>(numerator)) / static_cast<int32_t>(denominator);
    } else {
        share = tags.fraction(tag::ycbcr_coefficients, index).value_or(rational{}).value();
    }
    return share > 0 ? std::optional(share) : std::nullopt;
}

}  // namespace

color color_of_lab(const uint8_t* lab) {
    const double lightness = lab[0] * 100.0 / 255;
    const double f = (lightness + 16) / 116;
    const double x = white_x * lab_f_inverse(f + static_cast<int8_t>(lab[1]) / 500.0);
    const double y = lab_f_inverse(f);
    const double z = white_z * lab_f_inverse(f - static_cast<int8_t>(lab[2]) / 200.0);

    // CIE XYZ to the linear primaries of sRGB.
    return {.blue = coded_level(0.0557 * x - 0.2040 * y + 1.0570 * z),
            .green = coded_level(-0.9689 * x + 1.8758 * y + 0.0415 * z),
            .red = coded_level(3.2406 * x - 1.5372 * y - 0.4986 * z)};
}

ycbcr_model::ycbcr_model(const TIF_tag_dir& tags) {
    const auto red = luma_share(tags, 0);
    const auto green = luma_share(tags, 1);
    const auto blue = luma_share(tags, 2);
    // One unusable share leaves no sense in the others, and a green one of 0 would divide by 0.
    if (!red || !green || !blue) return;
    luma_red_ = *red;
    luma_green_ = *green;
    luma_blue_ = *blue;
}

color ycbcr_model::operator()(int luma, int blue_difference, int red_difference) const {
    const uint8_t blue = rounded_level(luma + (2 - 2 * luma_blue_) * (blue_difference - chroma_zero));
    const uint8_t red = rounded_level(luma + (2 - 2 * luma_red_) * (red_difference - chroma_zero));
    return {
        .blue = blue, .green = rounded_level((luma - luma_blue_ * blue - luma_red_ * red) / luma_green_), .red = red};
}

}  // namespace qm::tiff
