// Bitmaps have no more than 8 bits per sample and take no alpha, so a translucent pixel is laid over a background.
#include "formats/png/convert.hpp"

#include "image/red_blue.hpp"

namespace qm::png {
namespace {

constexpr uint32_t full8 = 0xFF;
constexpr uint32_t full16 = 0xFFFF;
constexpr uint32_t rgba8_background = 235;

uint32_t sample16(const uint8_t* pixel, size_t index) { return load_be<uint16_t>(pixel + 2 * index); }
// The divisor is 257, and the rest is dropped: 0xFFFF becomes 255 and 0x8000 becomes 127.
uint8_t narrowed(uint32_t sample) { return static_cast<uint8_t>(sample / (full16 / full8)); }

color gray_color(uint32_t level) {
    const auto value = static_cast<uint8_t>(level);
    return {value, value, value};
}

/// `channel` takes the index of a sample: 0 for red, 1 for green, 2 for blue.
template <class Channel>
color color_of(Channel channel) {
    // Bitmap pixels have blue first, so the samples are asked for in reverse.
    return {static_cast<uint8_t>(channel(2)), static_cast<uint8_t>(channel(1)), static_cast<uint8_t>(channel(0))};
}

// Bitmaps get no depth of 2 bits here, so each byte becomes two bytes of two 4-bit pixels. 0x1B
// holds the pixels 0, 1, 2, 3 and becomes 0x01 0x23.
std::array<uint8_t, 2> widen_to_4_bits(const uint8_t* four_pixels) {
    const auto spread = [](uint32_t two) { return static_cast<uint8_t>((two & 0xC) << 2 | (two & 0x3)); };
    return {spread(*four_pixels >> 4), spread(*four_pixels)};
}

uint8_t from_gray16(const uint8_t* pixel) {
    // Rounds to the nearest level, unlike narrowed: 0x8000 becomes 128 and not 127.
    return static_cast<uint8_t>((full8 * sample16(pixel, 0) + full16 / 2) / full16);
}

color from_rgb16(const uint8_t* pixel) {
    return color_of([&](size_t i) { return narrowed(sample16(pixel, i)); });
}

color gray8_over_white(const uint8_t* pixel) {
    const uint32_t alpha = pixel[1];
    // A level of 100 with an alpha of 128 gives 50 + 127 = 177. The first term is at most alpha,
    // so the sum stays within 255.
    return gray_color(pixel[0] * alpha / full8 + full8 - alpha);
}

color gray16_over_white(const uint8_t* pixel) {
    const uint32_t alpha = sample16(pixel, 1);
    // The largest product, 65535 times 65535, just fits in 32 bits unsigned. Narrowing comes last,
    // so that blending has full precision.
    return gray_color(narrowed(sample16(pixel, 0) * alpha / full16 + full16 - alpha));
}

color rgba8_over_gray(const uint8_t* pixel) {
    const uint32_t alpha = pixel[3];
    if (alpha == full8) return color_of([&](size_t i) { return pixel[i]; });
    // The share of the background is the same for all three samples. With an alpha of 128 it is
    // 235 - 117 = 118, and a sample of 200 becomes 100 + 118 = 218.
    const uint32_t background = rgba8_background - rgba8_background * alpha / full8;
    return color_of([&](size_t i) { return pixel[i] * alpha / full8 + background; });
}

color rgba16_over_black(const uint8_t* pixel) {
    const uint32_t alpha = sample16(pixel, 3);
    return color_of([&](size_t i) { return narrowed(sample16(pixel, i) * alpha / full16); });
}

/// Stores what `Convert` makes of every `Step` bytes.
template <size_t Step, auto Convert>
void convert_each(const_bytes samples, bytes pixels) {
    uint8_t* target = pixels.data();
    // The samples must be a multiple of `Step` bytes, or the last call would read past them.
    // Padding behind the converted pixels is left as it was.
    for (size_t i = 0; i < samples.size(); i += Step) {
        const auto converted = Convert(samples.data() + i);
        std::memcpy(target, &converted, sizeof converted);
        target += sizeof converted;
    }
}

}  // namespace

void convert_row(pixel_format format, const_bytes samples, bytes pixels) {
    const bool is_deep = format.depth == 16;
    switch (format.color) {
        case color_type::rgb:
            return is_deep ? convert_each<6, from_rgb16>(samples, pixels) : swap_red_blue(samples, pixels);
        case color_type::gray_alpha:
            return (is_deep ? convert_each<4, gray16_over_white> : convert_each<2, gray8_over_white>)(samples, pixels);
        case color_type::rgb_alpha:
            return (is_deep ? convert_each<8, rgba16_over_black> : convert_each<4, rgba8_over_gray>)(samples, pixels);
        case color_type::gray:
        case color_type::palette:
            if (is_deep) return convert_each<2, from_gray16>(samples, pixels);
            // The last byte is widened whole: 5 pixels lie in 2 bytes and become 4, one more than
            // they need. The padding of the bitmap row takes it.
            if (format.depth == 2) return convert_each<1, widen_to_4_bits>(samples, pixels);
            // At depths of 1, 4 and 8 bits both formats pack their samples alike.
            std::ranges::copy(samples, pixels.begin());
    }
}

}  // namespace qm::png
