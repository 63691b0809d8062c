/*
 * Turns rows of pixels into rows of 1, 4 or 8 bits, either by comparing each pixel with a
 * repeating matrix of thresholds or by taking its grey value. create() decides whether a mode
 * applies to a source depth and keeps the palette; reduce() then works on one row at a time and
 * changes nothing in the reducer. Each pixel passes through color_of() into an rgb and from there
 * into a palette index, which refers to the table that palette() returns.
 */
#include "pipeline/load_reduction.hpp"

#include "image/default_tables.hpp"
#include "image/pixel_row.hpp"
#include "quillmark/load.h"

namespace qm {
namespace {

constexpr palette_table grays = gray_ramp();

/// How far the thresholds for white and for the bright colours lie from the matrix.
constexpr int32_t threshold_bias = 40;

struct rgb {
    int32_t red, green, blue;

    // The weights add up to 100, so white stays exactly 255 and the result keeps to the range of a
    // byte.
    int32_t gray() const { return (30 * red + 59 * green + 11 * blue) / 100; }
};

template <int Bits>
rgb color_of(uint32_t pixel, const palette_table& palette) {
    const auto byte = [&](int32_t index) { return static_cast<int32_t>(pixel >> 8 * index & UINT8_MAX); };
    if constexpr (Bits <= max_indexed_bits) {
        return {palette[pixel].red, palette[pixel].green, palette[pixel].blue};
    } else if constexpr (Bits == 16) {
        // The high byte stands for the whole sample: 0xABCD becomes 0xAB in all three channels.
        return {byte(1), byte(1), byte(1)};
    } else if constexpr (Bits == 24) {
        return {byte(2), byte(1), byte(0)};
    } else {
        // Byte 3 darkens every channel. With 100 in the channel and 50 in byte 3 the result is
        // 105; with 200 and 100 the sum passes 255 and the result is held at 0.
        const auto without_ink = [&](int32_t index) { return std::max(UINT8_MAX - byte(index) - byte(3), 0); };
        return {without_ink(0), without_ink(1), without_ink(2)};
    }
}

// The floor of 0 keeps black black: a threshold of 30 would otherwise become -10, which even a
// grey of 0 exceeds.
int32_t to_2_colors(rgb color, int32_t threshold) { return color.gray() > std::max(threshold - threshold_bias, 0); }

int32_t to_16_colors(rgb color, int32_t threshold) {
    // The cap lets white count as bright under high thresholds: 230 + 40 would be 270, out of
    // reach for any grey.
    const bool is_bright = color.gray() >= std::min(threshold + threshold_bias, UINT8_MAX);
    return is_bright << 3 | (color.red > threshold) << 2 | (color.green > threshold) << 1 | (color.blue > threshold);
}

// The index is laid out as RRRGGGBB. With threshold 10 the colour (200, 100, 50) gives 5, 2 and 0,
// hence 160 + 8 + 0 = 168.
int32_t to_256_colors(rgb color, int32_t threshold) {
    const auto top_bits = [&](int32_t value, int32_t count) { return std::max(value - threshold, 0) >> (8 - count); };
    return top_bits(color.red, 3) << 5 | top_bits(color.green, 3) << 2 | top_bits(color.blue, 2);
}

int32_t to_gray(rgb color, int32_t /*threshold*/) { return color.gray(); }

}  // namespace

std::optional<row_reducer> row_reducer::create(int32_t mode, int32_t source_bits, const palette_entry* source_palette) {
    if (mode < QM_LOAD_COLORS_2 || mode > QM_LOAD_COLORS_GRAY) return std::nullopt;
    row_reducer reducer(mode, source_bits);
    // Dithering must lower the depth, so a 4-bit source is refused for 16 colours. The grey mode
    // takes such sources too.
    if (mode != QM_LOAD_COLORS_GRAY && (source_bits == 16 || source_bits <= reducer.bits())) return std::nullopt;
    // `source_palette` must hold as many entries as the depth calls for. They are copied, so the
    // caller's array need not outlive this call.
    if (source_palette) std::copy_n(source_palette, palette_entries(source_bits), reducer.source_palette_.begin());
    return reducer;
}

int32_t row_reducer::bits() const { return mode_ == QM_LOAD_COLORS_2 ? 1 : mode_ == QM_LOAD_COLORS_16 ? 4 : 8; }

const_palette_span row_reducer::palette() const {
    if (mode_ == QM_LOAD_COLORS_2) return black_and_white;
    return mode_ == QM_LOAD_COLORS_GRAY ? grays : dspl_default_palette_get(bits());
}

void row_reducer::reduce(const_bytes source, int32_t width, int32_t dither_row, bytes target) const {
    const dither_matrix& matrix = mode_ == QM_LOAD_COLORS_256 ? dither_matrix_other_depths : dither_matrix_4_bits;
    const auto& thresholds = matrix[dither_row % matrix.size()];

    // Depth and mode are settled once per row, outside the pixel loop, which is instantiated for
    // each pair of them.
    with_depth(source_bits_, [&]<int From>() {
        const auto convert = [&]<int To, auto IndexOf>() {
            for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
                const rgb color = color_of<From>(const_pixel_row<From>(source).get(x), source_palette_);
                pixel_row<To>(target).set(x, IndexOf(color, thresholds[x % thresholds.size()]));
            }
        };
        switch (mode_) {
            case QM_LOAD_COLORS_2: return convert.template operator()<1, to_2_colors>();
            case QM_LOAD_COLORS_16: return convert.template operator()<4, to_16_colors>();
            case QM_LOAD_COLORS_256: return convert.template operator()<8, to_256_colors>();
            default: return convert.template operator()<8, to_gray>();
        }
    });
}

}  // namespace qm
