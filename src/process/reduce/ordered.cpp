// Reductions that compare each pixel with a repeating screen: ordered dither and halftone.
#include "core/arithmetic.hpp"
#include "process/reduce/dither.hpp"
#include "process/reduce/reduce.hpp"
#include "process/reduce/screen.hpp"

namespace qm {
namespace {

constexpr screen<8> BAYER_matrix_8 = dispersed_screen<8>();
constexpr screen<16> BAYER_matrix_16 = dispersed_screen<16>();
constexpr int32_t bayer_white_8 = 8 * 8;
constexpr int32_t bayer_white_16 = 16 * 16;

constexpr int32_t halftone_white = 32;

/// A chequerboard of cells in which a white dot grows up to middle grey, and cells in which a black dot then shrinks.
constexpr screen<8> halftone_screen = [] {
    constexpr size_t cell = 4;
    constexpr screen<cell> dot{{{14, 12, 13, 16}, {5, 4, 3, 10}, {6, 1, 2, 11}, {9, 7, 8, 15}}};
    screen<2 * cell> both{};
    for (size_t y = 0; y < both.size(); ++y) {
        for (size_t x = 0; x < both.size(); ++x) {
            const uint16_t threshold = dot[y % cell][x % cell];
            both[y][x] = y / cell == x / cell ? threshold : halftone_white + 1 - threshold;
        }
    }
    return both;
}();

/// Reduces to 1 bit by a square of thresholds that repeats from the bottom left corner. A pixel is white when its
/// luminance, scaled to 0..`white`, reaches the threshold.
template <size_t Side>
Status reduce_by_screen(image_record& image, const screen<Side>& thresholds, int32_t white) {
    return reduce_image(image, 1, black_and_white, as_luminance, [&](int32_t row, const_bytes levels, bytes bits) {
        std::array<uint8_t, Side> least_white{};
        std::ranges::transform(thresholds[row % Side], least_white.begin(), [&](int32_t threshold) {
            return static_cast<uint8_t>(divide_rounding_up(threshold * UINT8_MAX, white));
        });
        for (size_t x = 0; x < bits.size(); ++x) bits[x] = levels[x] >= least_white[x % Side];
    });
}

Status BAYER_reduce_to_4(image_record& image, const palette_16& palette) {
    const nearest_table nearest(palette);
    return reduce_image(image, 4, palette, as_color, [&](int32_t row, std::span<const color> colors, bytes indices) {
        const auto& thresholds = BAYER_matrix_8[row % BAYER_matrix_8.size()];
        for (size_t x = 0; x < colors.size(); ++x) {
            const auto full_or_none = [threshold = thresholds[x % thresholds.size()]](uint8_t value) -> uint8_t {
                constexpr int32_t greatest_nibble = 15;
                return (value >> 4) * bayer_white_8 >= threshold * greatest_nibble ? UINT8_MAX : 0;
            };
            const auto [blue, green, red] = colors[x];
            indices[x] = nearest[{full_or_none(blue), full_or_none(green), full_or_none(red)}];
        }
    });
}

Status iQM_IP_color_reduce_halftone(image_record& image) {
    QM_TRY(require_depth(image.pixels, {4, 8, 24}));
    return reduce_by_screen(image, halftone_screen, halftone_white);
}

}  // namespace

Status iQM_IP_color_reduce_bayer(image_record& image, uint32_t bits, const palette_entry* palette) {
    if (image.pixels.bits() == 16 && bits == 8) {
        QM_TRY(convert_gray16_to_gray8(image, bits));
        image.notify(QM_CHANGE_REDUCED, bits);
        return {};
    }

    QM_TRY(prepare_for_dither(image, bits));
    return bits == 1 ? reduce_by_screen(image, BAYER_matrix_16, bayer_white_16)
                     : BAYER_reduce_to_4(image, palette_or_standard(palette, low_bit::red));
}

QM_API int32_t QM_CALL QM_IP_color_reduce_bayer(HQUIL image, uint32_t bits, const QM_palette_entry* palette) {
    return framed(image, [&](image_record& record) { return iQM_IP_color_reduce_bayer(record, bits, palette); });
}

QM_API int32_t QM_CALL QM_IP_color_reduce_halftone(HQUIL image, uint32_t /*option*/) {
    return framed(image, iQM_IP_color_reduce_halftone);
}

}  // namespace qm
