/*
 * Converts rows one pixel at a time between three sample planes and packed blue, green, red bytes.
 * YCbCr is done in integers, with two tables filled at compile time, and CIELab in doubles, with a
 * table of cube roots built on first use. The AVX2 functions hand rows under 32 pixels, and an odd
 * last pixel of halved rows, to the scalar ones here, so a change to the rounding of one must be
 * made in both.
 */
#include "codecs/jpeg/color.hpp"

#include <cmath>

#include "codecs/jpeg/color_weights.hpp"
#include "core/arithmetic.hpp"

namespace qm::jpeg {
namespace {

constexpr int32_t neutral = 128;

// Callers unpack this by position, so the order of the fields matters; in memory blue comes first.
struct rgb {
    int32_t red, green, blue;
};

rgb load_pixel(const uint8_t* pixels, size_t x) { return {pixels[3 * x + 2], pixels[3 * x + 1], pixels[3 * x]}; }

void store_pixel(uint8_t* pixels, size_t x, uint8_t red, uint8_t green, uint8_t blue) {
    pixels[3 * x] = blue;
    pixels[3 * x + 1] = green;
    pixels[3 * x + 2] = red;
}

/// Each chroma sample times a factor in thousandths, with halves rounded away from zero.
constexpr std::array<int16_t, 256> chroma_table(int32_t thousandths) {
    std::array<int16_t, 256> table{};
    for (int32_t sample = 0; sample < 256; ++sample) {
        const int32_t product = (sample - neutral) * thousandths;
        // Integer division drops the fraction towards zero, so the half takes the sign of the
        // product: 1500 gives 2 and -1500 gives -2.
        table[sample] = static_cast<int16_t>((product + (product < 0 ? -500 : 500)) / 1000);
    }
    return table;
}

constexpr auto red_from_cr = chroma_table(color_weights::red_from_cr);
constexpr auto blue_from_cb = chroma_table(color_weights::blue_from_cb);

uint8_t limited(int32_t level) { return static_cast<uint8_t>(std::clamp(level, 0, 255)); }
uint8_t rounded(double level) { return truncated<uint8_t>(level + 0.5); }

// Where a* and b* are 0 among the samples, before the caller's offsets.
constexpr int32_t a_origin = 128;
constexpr int32_t b_origin = 96;

constexpr double lab_linear_limit = 0.008856;

// Undoes lab_f: 0.206893 is the cube root of 0.008856, and the line below it inverts 7.787 * t +
// 16 / 116. The result is negative for t under about 0.138.
double JPG_lab_f_inverse(double t) { return t > 0.206893 ? t * t * t : 0.128419 * t - 0.017713; }

/// The cube root comes from a table, in steps of 0.001 and to six decimals.
double lab_f(double t) {
    static const auto cube_roots = [] {
        std::array<double, 1002> table{};
        for (size_t i = 0; i < table.size(); ++i) {
            table[i] = std::round(std::cbrt(lab_linear_limit + static_cast<double>(i) / 1000) * 1e6) / 1e6;
        }
        return table;
    }();
    // This must come before the look-up, whose first entry is for the limit itself: a smaller t
    // could give a negative index.
    if (t <= lab_linear_limit) return 7.787 * t + 16.0 / 116;
    // The nearest step is taken. The largest t comes from white in rgb_to_lab's first sum, about
    // 1.00979, which gives index 1001, the last of the table. Larger weights there would need a
    // longer table.
    return cube_roots[truncated((t - lab_linear_limit) * 1000 + 0.5)];
}

}  // namespace

/// Chroma sample x / ratio stands for pixel x.
template <size_t ratio>
void ycc_to_rgb(const_sample_rows samples, size_t width, uint8_t* pixels) {
    for (size_t x = 0; x < width; ++x) {
        const int32_t y = samples[0][x];
        const int32_t cb = samples[1][x / ratio];
        const int32_t cr = samples[2][x / ratio];
        // Both products are summed before the one shift, so green is rounded once, while red and
        // blue take terms already rounded in the tables. With cb and cr at 128 only the half is
        // left, which shifts to 0, and green equals y.
        const int32_t green =
            y +
            ((32768 - color_weights::green_from_cb * (cb - neutral) - color_weights::green_from_cr * (cr - neutral)) >>
             16);
        store_pixel(pixels, x, limited(y + red_from_cr[cr]), limited(green), limited(y + blue_from_cb[cb]));
    }
}

void JPG_ycc_to_rgb(const_sample_rows samples, size_t width, uint8_t* pixels) { ycc_to_rgb<1>(samples, width, pixels); }

void JPG_ycc_to_rgb_halved(const_sample_rows samples, size_t width, uint8_t* pixels) {
    ycc_to_rgb<2>(samples, width, pixels);
}

void JPG_ycc_to_rgb_halved_pair(const_sample_rows samples, const uint8_t* second_luma, size_t width, uint8_t* pixels,
                                uint8_t* second_pixels) {
    ycc_to_rgb<2>(samples, width, pixels);
    // The second row differs in its luma alone; its chroma terms are looked up again from the same
    // samples.
    ycc_to_rgb<2>({second_luma, samples[1], samples[2]}, width, second_pixels);
}

void JPG_rgb_to_ycc(const uint8_t* pixels, size_t width, sample_rows samples) {
    // The half is one short of 32768 so that the largest chroma still fits a byte. Pure blue gives
    // 32768 * 255 + chroma_bias = 16777215, which shifts to 255; one more would give 256 and wrap
    // to 0. The weights of each chroma add up to 0, so greys give exactly 128, and no clamp is
    // needed.
    constexpr int32_t chroma_bias = (neutral << 16) + 32767;
    for (size_t x = 0; x < width; ++x) {
        const auto [red, green, blue] = load_pixel(pixels, x);
        samples[0][x] = static_cast<uint8_t>((19595 * red + 38470 * green + 7471 * blue + 32768) >> 16);
        samples[1][x] = static_cast<uint8_t>((-11058 * red - 21710 * green + 32768 * blue + chroma_bias) >> 16);
        samples[2][x] = static_cast<uint8_t>((32768 * red - 27440 * green - 5328 * blue + chroma_bias) >> 16);
    }
}

/// Chroma for every `ratio`th pixel, at x / ratio.
template <size_t ratio>
void rgb_to_ycc_mmx(const uint8_t* pixels, size_t width, sample_rows samples) {
    for (size_t x = 0; x < width; ++x) {
        const auto [red, green, blue] = load_pixel(pixels, x);
        using namespace color_weights;
        // Chroma is worked out from this rounded luma, not from the exact sum, so y has to be
        // complete first.
        const int32_t y = (luma_from_red * red + luma_from_green * green + luma_from_blue * blue + 128) >> 8;
        samples[0][x] = static_cast<uint8_t>(y);
        // Luma is already stored for every pixel here. With a ratio of 2, pixel 6 writes chroma
        // sample 3 and pixel 7 writes none; an odd width still gives its last pixel a sample.
        if (x % ratio != 0) continue;
        samples[1][x / ratio] = limited((((blue - y) * cb_from_blue_difference + 128) >> 8) + neutral);
        samples[2][x / ratio] = limited((((red - y) * cr_from_red_difference + 128) >> 8) + neutral);
    }
}

void JPG_rgb_to_ycc_mmx(const uint8_t* pixels, size_t width, sample_rows samples) {
    rgb_to_ycc_mmx<1>(pixels, width, samples);
}

void JPG_rgb_to_ycc_mmx_halved(const uint8_t* pixels, size_t width, sample_rows samples) {
    rgb_to_ycc_mmx<2>(pixels, width, samples);
}

void interleave_rgb(const_sample_rows samples, size_t width, uint8_t* pixels) {
    for (size_t x = 0; x < width; ++x) store_pixel(pixels, x, samples[0][x], samples[1][x], samples[2][x]);
}

void lab_to_rgb(const_sample_rows samples, size_t width, const lab_offsets& offsets, uint8_t* pixels) {
    for (size_t i = 0; i < width; ++i) {
        const double lightness = (samples[0][i] - offsets.l) * (100.0 / 255);
        const double a = (samples[1][i] - a_origin - offsets.a) * (2.0 / 3);
        const double b = (samples[2][i] - b_origin - offsets.b) * (200.0 / 255);
        // From here the steps of rgb_to_lab are undone: fy comes from lightness alone, and a and b
        // then shift it by a / 500 and b / 200 to give the other two.
        const double fy = (lightness + 16) * (1.0 / 116);
        const double x = JPG_lab_f_inverse(fy + a * 0.002);
        const double y = JPG_lab_f_inverse(fy);
        const double z = JPG_lab_f_inverse(fy - b * 0.005);
        // These factors include the scale to 255.
        store_pixel(pixels, i, rounded(770.379198 * x - 411.423683 * y - 111.877167 * z),
                    rounded(-240.969699 * x + 489.082694 * y + 9.65084 * z),
                    rounded(17.733675 * x - 58.509548 * y + 295.665381 * z));
    }
}

void rgb_to_lab(const uint8_t* pixels, size_t width, const lab_offsets& offsets, sample_rows samples) {
    for (size_t i = 0; i < width; ++i) {
        const auto [red, green, blue] = load_pixel(pixels, i);
        // The weights include the division by 255, so each sum runs from 0 to about 1, as the
        // table in lab_f expects.
        const double fx = lab_f(0.001773698 * red + 0.001566236 * green + 0.000620028 * blue);
        const double fy = lab_f(0.000872588 * red + 0.002807216 * green + 0.000238549 * blue);
        const double fz = lab_f(0.000066293 * red + 0.000461582 * green + 0.00339222 * blue);
        // The scales are the inverses of those in lab_to_rgb, and offsets are added here where
        // they are subtracted there. Black has fx = fy = fz = 16 / 116, so without offsets its
        // samples are 0, 128 and 96.
        samples[0][i] = rounded(2.55 * (116 * fy - 16) + offsets.l);
        samples[1][i] = rounded(1.5 * (500 * (fx - fy)) + offsets.a + a_origin);
        samples[2][i] = rounded(1.275 * (200 * (fy - fz)) + offsets.b + b_origin);
    }
}

}  // namespace qm::jpeg
