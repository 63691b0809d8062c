/*
 * Adds random noise in place to the pixels of an area. The exported call packs its settings into a
 * `noise` and runs the worker through a masked copy; the worker either replaces chosen 1-bit
 * pixels with random ones or adds a drawn offset to chosen samples of a grey or colour image. Each
 * candidate value takes one number from random_next() to decide whether it is touched and, if so,
 * a second one for its new value or offset. The order of the loops and draws therefore shapes the
 * result.
 */
#include <cmath>

#include "core/random.hpp"
#include "process/access/depths.hpp"
#include "process/access/segments.hpp"
#include "process/region/masked_copy.hpp"
#include "quillmark/effects.h"

namespace qm {
namespace {

struct noise {
    int32_t kind;
    double amplitude;
    int32_t density;
    double spread;
    int32_t channels;
};

/// Draws whether the next value is to get noise.
auto chooser_for(int32_t density) {
    // A density of 4 puts the limit at a quarter of random_max, so about one value in four is
    // chosen. A density of 0 or less avoids the division and sets the limit to random_max itself.
    return [limit = density > 0 ? random_max / density : random_max] { return random_next() <= limit; };
}

/// The constants of the two rules are held in single precision.
double single(double value) { return static_cast<float>(value); }

auto uniform_offsets(double amplitude) {
    // A draw of 0 gives -amplitude and a draw of random_max about +amplitude.
    return [step = single(2 * amplitude / random_max), least = single(-amplitude)] {
        return random_next() * step + least;
    };
}

auto bell_offsets(double amplitude, double spread) {
    constexpr double middle = random_max / 2.0;
    constexpr double half_range = (random_max + 1) / 2.0;
    // A draw from the middle gives an offset near 0, and draws towards either end approach the
    // amplitude. The caller must keep out a spread of 0, by which falloff would divide.
    return [amplitude, step = single(amplitude / half_range), falloff = single(-1 / (2 * single(spread * spread)))] {
        const double x = (middle - random_next()) * step;
        return amplitude * (1 - std::exp(x * x * falloff));
    };
}

Status add_random_bits(const bitmap& pixels, const rect& area, int32_t density) {
    const auto is_chosen = chooser_for(density);
    for (int32_t y = area.top; y <= area.bottom; ++y) {
        const pixel_row<1> row(pixels.row(y));
        for (int32_t x = area.left; x <= area.right; ++x) {
            // The new bit does not depend on the old one, so about half of the chosen pixels end
            // up as they were.
            if (is_chosen()) row.set(x, random_next() > random_max / 2);
        }
    }
    return {};
}

Status add_offsets(const bitmap& pixels, const rect& area, const noise& wanted, auto next_offset) {
    const auto is_chosen = chooser_for(wanted.density);
    const size_t pixel_size = unpacked_pixel_size(pixels.bits());
    return for_each_segment(area, [&](const row_segment& segment) {
        const bytes row = segment_bytes(pixels, segment);
        for (size_t first = 0; first < row.size(); first += pixel_size) {
            for (size_t k = 0; k < pixel_size; ++k) {
                // Bit k of the mask stands for byte k of a pixel as stored, so a mask of 5 selects
                // bytes 0 and 2.
                const bool takes_part = pixel_size == 1 || ((wanted.channels >> k) & 1) != 0;
                uint8_t& level = row[first + k];
                // A masked-out channel uses up no draw. The sum is clipped: 250 plus 10 is stored
                // as 255.
                if (takes_part && is_chosen()) level = saturated<uint8_t>(int64_t{level} + truncated(next_offset()));
            }
        }
    });
}

Status iQM_FX_noise(image_record& image, const rect* area, const noise& wanted) {
    const bitmap& pixels = image.pixels;
    const rect noisy = working_rect(pixels, area);
    // Only the density counts at 1 bit. This branch comes before the kind is looked at, so even an
    // unknown kind has an effect here.
    if (pixels.bits() == 1)
        return with_packed_rows(image, [&] { return add_random_bits(pixels, noisy, wanted.density); });

    QM_TRY(require_gray_or_color(pixels));
    if (wanted.kind == QM_NOISE_UNIFORM) return add_offsets(pixels, noisy, wanted, uniform_offsets(wanted.amplitude));
    // An unknown kind or a spread of 0 succeeds without changing a pixel.
    if (wanted.kind != QM_NOISE_BELL || wanted.spread == 0) return {};
    return add_offsets(pixels, noisy, wanted, bell_offsets(wanted.amplitude, wanted.spread));
}

}  // namespace

QM_API int32_t QM_CALL QM_FX_noise(HQUIL image, const QM_rect* area, int32_t kind, double amplitude, int32_t density,
                                   double spread, int32_t channels) {
    return framed(image, [&](image_record& record) {
        return through_masked_copy(record, area, iQM_FX_noise, noise{kind, amplitude, density, spread, channels});
    });
}

}  // namespace qm
