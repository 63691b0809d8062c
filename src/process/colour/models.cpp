// Every operation is carried out in double precision. Where single() narrows a value, that rounding shows in the bytes.
#include "process/colour/models.hpp"

#include <algorithm>
#include <cmath>

#include "core/arithmetic.hpp"
#include "core/frame.hpp"
#include "quillmark/color.h"

namespace qm {
namespace {

// Multiplying by this is not bit for bit the same as dividing by 255, and many results below are
// truncated, so the factor has to stay a product.
constexpr double per_level = 0.00392156862745098;  // 1 / 255
// 255 / 360, which keeps a hue below 360 degrees within a byte: 120 degrees becomes 85.
constexpr double levels_per_degree = 0.7083333333333334;
// 360 / 255, the way back: level 85 is 120 degrees again once single() has rounded it.
constexpr double degrees_per_level = 1.4117647058823528;

// The axes of the HSI colour plane.
constexpr double root_of_two_thirds = 0.8164965809277;
constexpr double root_of_a_sixth = 0.4082482904639;
// Undoes the scale of y in color_RGB_to_HSI. There r - g is y times the root of 6, and red and
// green each take half of that, one added and one subtracted.
constexpr double root_of_three_halves = 1.224744871392;

constexpr double lab_offset = 0.13793103448275862;  // 16 / 116

// Rounds to the nearest float and widens again, so the next step starts from the rounded value.
constexpr double single(double value) { return static_cast<float>(value); }
constexpr double single_fraction(int32_t level) { return single(level * per_level); }

constexpr uint8_t clamped(int32_t value) { return saturated<uint8_t>(value); }
constexpr uint8_t truncated_byte(double value) { return truncated<uint8_t>(value); }
// Half is added before truncating, so 63.75 becomes 64 where truncated_byte would give 63.
constexpr uint8_t rounded_byte(double value) { return truncated<uint8_t>(value + 0.5); }

// A color holds blue first. Turning the order round here lets callers name red first.
constexpr color rgb(uint8_t red, uint8_t green, uint8_t blue) { return {blue, green, red}; }

// The largest channel picks the sector: red lies around 0, green around 2 and blue around 4 sixths
// of the circle. The spread must not be zero, so the caller deals with greys first.
double hls_hue(double r, double g, double b, double most, double spread) {
    const double sixths = r == most ? (g - b) / spread : g == most ? (b - r) / spread + 2 : (r - g) / spread + 4;
    const double degrees = sixths * 60;
    // Only the red sector can be negative: r = 1, g = 0, b = 0.5 gives -0.5 sixths, or -30
    // degrees, which becomes 330.
    return degrees < 0 ? degrees + 360 : degrees;
}

// One channel as a function of the hue: it climbs from low to high up to 60 degrees, stays high to
// 180, falls until 240 and then stays low. The caller shifts the hue by at most 120 degrees, so a
// single correction by 360 brings it back into range.
double color_HLS_value(double low, double high, double hue) {
    if (hue >= 360) hue -= 360;
    if (hue < 0) hue += 360;
    if (hue < 60) return low + (high - low) * hue / 60;
    if (hue < 180) return high;
    if (hue < 240) return low + (high - low) * (240 - hue) / 60;
    return low;
}

// Near zero a straight line replaces the cube root, whose slope would grow without bound. Black
// gives f(0) = 16 / 116, which the lightness formula turns into 0.
double color_Lab_f(double t) { return t <= 0.008856 ? 7.787 * t + lab_offset : std::pow(t, 0.3333333333333333); }

// Inverse of color_Lab_f. The limit is the cube root of 0.008856, and the factor is 1 / 7.787.
double color_Lab_finv(double t) { return t > 0.206893034423 ? t * t * t : (t - lab_offset) * 0.1284191601386927; }

/// The luma of YIQ and YCbCr, and the colour that has it beside a red and a blue which may lie out of range.
int32_t luma_of(color pixel) { return (76 * pixel.red + 154 * pixel.green + 26 * pixel.blue) >> 8; }

// Green is solved from the luma with the unclamped red and blue, so the order matters: luma 100
// with red 300 and blue 100 gives green 0, while a red already clamped to 255 would give 22. The
// weights satisfy 427 - 128 - 43 = 256, so a grey comes back unchanged.
color with_luma(int32_t luma, int32_t red, int32_t blue) {
    return rgb(clamped(red), clamped((427 * luma - 128 * red - 43 * blue) / 256), clamped(blue));
}

}  // namespace

// Hue is the angle and saturation the distance from the grey axis, measured in a plane where blue
// points along x. Pure blue gives intensity 85, hue 0 and saturation 208, so even a primary stays
// below 255.
model_pixel color_RGB_to_HSI(color pixel) {
    // The rounded axes would give a grey a tiny chroma, and with it a hue.
    if (pixel.red == pixel.green && pixel.green == pixel.blue) return {pixel.red, 0, 0};

    const double r = pixel.red * per_level;
    const double g = pixel.green * per_level;
    const double b = pixel.blue * per_level;
    const double x = root_of_two_thirds * b - root_of_a_sixth * r - root_of_a_sixth * g;
    // Only the difference of red and green counts here; blue has no share in y.
    const double y = root_of_a_sixth * r - root_of_a_sixth * g;

    // A negative angle wraps around in the byte.
    const int32_t hue = x == 0 ? 0 : truncated(std::atan2(y, x) * 360 * 0.15915494307111402 * levels_per_degree);
    return {color_intensity_get(pixel), static_cast<uint8_t>(hue), truncated_byte(std::sqrt(x * x + y * y) * 255)};
}

color color_HSI_to_RGB(model_pixel pixel) {
    const double intensity = pixel[0] * per_level;
    // The factors 360 and 1 / 360 cancel but for rounding and leave hue * 2 pi / 255. Folding them
    // could move a value across a whole number before it is truncated.
    const double angle = pixel[1] * 360 * per_level * 6.283185308 * 0.002777777777777778;
    const double saturation = pixel[2] * per_level;
    const double x = saturation * std::cos(angle);
    const double y = saturation * std::sin(angle);
    // Truncation makes the round trip inexact: 85, 0, 208 comes back as blue 254 with red and
    // green 0.
    return rgb(truncated_byte((intensity + root_of_three_halves * y - root_of_a_sixth * x) * 255),
               truncated_byte((intensity - root_of_three_halves * y - root_of_a_sixth * x) * 255),
               truncated_byte((intensity + root_of_two_thirds * x) * 255));
}

model_pixel color_RGB_to_HLS(color pixel) {
    const double r = single_fraction(pixel.red);
    const double g = single_fraction(pixel.green);
    const double b = single_fraction(pixel.blue);
    const double most = std::max({r, g, b});
    const double least = std::min({r, g, b});
    const double sum = single(most + least);
    const double lightness = sum / 2;
    // Greys leave here because both the hue and the saturation would divide by zero, the latter
    // for black and white.
    if (most == least) return {0, truncated_byte(lightness * 255), 0};

    const double spread = most - least;
    // The divisor is the widest spread possible at this lightness, which keeps the saturation
    // between 0 and 1.
    const double saturation = lightness <= 0.5 ? spread / sum : spread / (2 - most - least);
    return {truncated_byte(hls_hue(r, g, b, most, spread) * levels_per_degree), truncated_byte(lightness * 255),
            truncated_byte(saturation * 255)};
}

color color_HLS_to_RGB(model_pixel pixel) {
    const double hue = single(pixel[0] * degrees_per_level);
    const double l = single_fraction(pixel[1]);
    const double s = pixel[2] * per_level;
    const double high = single(l <= 0.5 ? l * (1 + s) : l + s - l * s);
    // Low mirrors high about the lightness, so their mean is l again.
    const double low = single(2 * l - high);
    const auto level = [&](double angle) {
        return truncated_byte((s == 0 ? l : color_HLS_value(low, high, single(angle))) * 255);
    };
    // color_HLS_value is high around 120 degrees, so red is asked 120 degrees ahead and blue 120
    // behind: at hue 0 red gets high and the others low.
    return rgb(level(hue + 120), level(hue), level(hue - 120));
}

model_pixel color_RGB_to_Lab(color pixel) {
    const double r = single_fraction(pixel.red);
    const double g = single_fraction(pixel.green);
    const double b = single_fraction(pixel.blue);
    // The three weights add up to 0.951, and the factor is 1 / 0.951, so white gives 1. The last
    // row does the same with 1.089.
    const double fx = color_Lab_f(single((0.431 * r + 0.342 * g + 0.178 * b) * 1.0515247108307046));
    const double fy = color_Lab_f(single(0.222 * r + 0.707 * g + 0.071 * b));
    const double fz = color_Lab_f(single((0.02 * r + 0.13 * g + 0.939 * b) * 0.9182736455463728));
    // Lightness 0 to 100 is spread over 0 to 255. Adding 1 before the factors 500 and 200 shifts
    // the signed axes, so a neutral colour lies near 127.5 on both.
    return {rounded_byte((116 * fy - 16) * 2.5500000000000003), rounded_byte((fx - fy + 1) * 500 * 0.255),
            rounded_byte((fy - fz + 1) * 200 * 0.6375000000000001)};
}

color color_Lab_to_RGB(model_pixel pixel) {
    const double fy = (pixel[0] * 0.39215686274509803 + 16) * 0.008620689655172414;
    // The byte spans -500 to 500 here and -200 to 200 in the next line, undoing the shifts of
    // color_RGB_to_Lab.
    const double a = single(pixel[1] * 3.9215686274509802 - 500);
    const double b = single(pixel[2] * 1.5686274509803921 - 200);
    const double x = single(color_Lab_finv(fy + 0.002 * a) * 0.951);
    const double y = single(color_Lab_finv(fy));
    const double z = color_Lab_finv(fy - 0.005 * b) * 1.089;
    return rgb(rounded_byte((3.063 * x - 1.393 * y - 0.476 * z) * 255),
               rounded_byte((-0.969 * x + 1.876 * y + 0.042 * z) * 255),
               rounded_byte((0.068 * x - 0.229 * y + 1.069 * z) * 255));
}

// Pure red has luma 75 and differences of 180 and -75, which gives 75, 255 and 179. Both chroma
// bytes are centred on 127.
model_pixel color_RGB_to_YIQ(color pixel) {
    const int32_t luma = luma_of(pixel);
    const int32_t red = pixel.red - luma;
    const int32_t blue = pixel.blue - luma;
    return {clamped(luma), clamped((158 * red - 58 * blue) / 256 + 127), clamped((115 * red + 98 * blue) / 256 + 127)};
}

color color_YIQ_to_RGB(model_pixel pixel) {
    const int32_t luma = pixel[0];
    const int32_t i = pixel[1] - 127;
    const int32_t q = pixel[2] - 127;
    return with_luma(luma, luma + (171 * q + 290 * i) / 256, luma + (467 * q - 340 * i) / 256);
}

model_pixel color_RGB_to_YCrCb(color pixel) {
    const auto [b, g, r] = pixel;
    // Each row of chroma weights adds up to zero, so a grey gives exactly 128 twice.
    return {clamped((77 * r + 150 * g + 29 * b) >> 8), clamped((128 * r - 107 * g - 21 * b) / 256 + 128),
            clamped((128 * b - 85 * g - 43 * r) / 256 + 128)};
}

color color_YCrCb_to_RGB(model_pixel pixel) {
    const int32_t luma = pixel[0];
    const int32_t cr = pixel[1] - 128;
    const int32_t cb = pixel[2] - 128;
    return rgb(clamped(luma + 359 * cr / 256), clamped(luma - (183 * cr + 88 * cb) / 256),
               clamped(luma + 454 * cb / 256));
}

model_pixel color_RGB_to_YCbCr(color pixel) {
    const int32_t luma = luma_of(pixel);
    // 230 and 180 are the largest differences from the luma, reached by pure blue and pure red.
    // Those give 128 + 128 = 256, so the clamp is needed.
    return {clamped(luma), clamped((pixel.blue - luma) * 128 / 230 + 128),
            clamped((pixel.red - luma) * 128 / 180 + 128)};
}

color color_YCbCr_to_RGB(model_pixel pixel) {
    const int32_t luma = pixel[0];
    // Red comes from the third byte and blue from the second, as Cb is stored before Cr.
    return with_luma(luma, luma + (pixel[2] - 128) * 180 / 128, luma + (pixel[1] - 128) * 230 / 128);
}

model_pixel color_RGB_to_CMY(color pixel) {
    return {clamped(255 - pixel.red), clamped(255 - pixel.green), clamped(255 - pixel.blue)};
}

color color_CMY_to_RGB(model_pixel pixel) {
    return rgb(clamped(255 - pixel[0]), clamped(255 - pixel[1]), clamped(255 - pixel[2]));
}

CMYK_pixel color_RGB_to_CMYK(color pixel) {
    constexpr double darkest_with_color = 0.99;
    const double cyan = single_fraction(255 - pixel.red);
    const double magenta = single_fraction(255 - pixel.green);
    const double yellow = single_fraction(255 - pixel.blue);
    const double black = std::min({cyan, magenta, yellow});
    // Keeps 1 - black away from zero. A colour whose largest channel is 2 or less has black of at
    // least 253 / 255 and becomes pure black ink.
    if (black > darkest_with_color) return {0, 0, 0, 255};

    // Black is the share common to all three inks, and the rest is stretched over what black
    // leaves. Red 200, green 150, blue 50 gives 0, 64, 191 and black 55.
    const auto beside_black = [&](double ink) { return rounded_byte((ink - black) / (1 - black) * 255); };
    return {beside_black(cyan), beside_black(magenta), beside_black(yellow), rounded_byte(black * 255)};
}

color color_CMYK_to_RGB(CMYK_pixel pixel) {
    const double black = single_fraction(pixel[3]);
    const double rest = single(1 - black);
    const auto light = [&](double ink) { return clamped(255 - static_cast<int32_t>((ink * rest + black) * 255)); };
    // Yellow alone is narrowed before use; the ink is truncated afterwards, so that rounding can
    // show in the byte.
    return rgb(light(pixel[0] * per_level), light(pixel[1] * per_level), light(single_fraction(pixel[2])));
}

QM_API void QM_CALL color_RGB_to_HLS(const QM_color* pixel, uint8_t* hls) {
    // A null on either side leaves the output untouched, and the caller is not told.
    if (pixel && hls) std::ranges::copy(color_RGB_to_HLS(*pixel), hls);
}

QM_API void QM_CALL color_HLS_to_RGB(const uint8_t* hls, QM_color* pixel) {
    if (hls && pixel) *pixel = color_HLS_to_RGB(model_pixel{hls[0], hls[1], hls[2]});
}

namespace {

/// In degrees.
Status write_hue(const color* pixel, double* hue) {
    QM_TRY(require(pixel));
    // The hue is taken from its truncated byte, so it moves in steps of about 1.41 degrees, and a
    // grey reports 0.
    return write_required(hue, color_RGB_to_HLS(*pixel)[0] * 360.0 * per_level);
}

}  // namespace

QM_API int32_t QM_CALL QM_IP_RGB_to_hue(const QM_color* pixel, double* hue) {
    return framed([&] { return write_hue(pixel, hue); });
}

}  // namespace qm
