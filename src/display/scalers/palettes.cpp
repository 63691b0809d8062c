#include "display/scalers/palettes.hpp"

#include <algorithm>

#include "display/scalers/packing.hpp"
#include "process/colour/models.hpp"
#include "process/reduce/screen.hpp"

namespace qm {
namespace {

constexpr int32_t full_intensity = 255;
constexpr uint32_t whole_level = 256;
constexpr size_t pattern_size = 16;

// The screen of the ordered reductions, but for one cell. Displayed and printed patterns have always had it so.
constexpr screen<pattern_size> thresholds = [] {
    screen<pattern_size> pattern = dispersed_screen<pattern_size>();
    pattern[11][0] = 64;
    return pattern;
}();

/// One channel of a palette, with evenly spaced levels.
struct channel {
    uint32_t levels;

    /// For each value the level below it, in 256ths, plus how far it lies towards the next. Values near a level count
    /// as that level, so that the palette's own colours show no pattern.
    std::array<uint16_t, 256> steps{};

    constexpr channel(int32_t ramp_width, std::initializer_list<int32_t> ramp_starts) : levels(ramp_starts.size() + 1) {
        const int32_t dead_zone = *ramp_starts.begin();
        for (int32_t value = 0; value <= full_intensity; ++value) {
            const uint32_t level = (value + dead_zone) * (levels - 1) / full_intensity;
            const int32_t along = level < levels - 1 ? std::max(value - ramp_starts.begin()[level], 0) : 0;
            steps[value] = static_cast<uint16_t>(level * whole_level + along * whole_level / ramp_width);
        }
    }

    constexpr uint8_t intensity(uint32_t level) const {
        return static_cast<uint8_t>(level * full_intensity / (levels - 1));
    }

    /// The next level is taken when the value lies at least `threshold` 256ths towards it.
    uint32_t dithered(uint8_t value, uint32_t threshold) const {
        return (steps[value] + whole_level - threshold) / whole_level;
    }
};

constexpr channel two_levels(224, {15});
constexpr channel four_levels(74, {5, 90, 175});
constexpr channel six_levels(44, {3, 54, 105, 156, 207});
constexpr channel eight_levels(33, {2, 38, 74, 111, 147, 184, 220});

/// Every combination of three channels' levels, with blue changing fastest.
template <const channel& Red, const channel& Green, const channel& Blue>
struct color_cube {
    static constexpr auto entries = [] {
        std::array<palette_entry, size_t{Red.levels} * Green.levels * Blue.levels> palette{};
        for (uint32_t i = 0; i < palette.size(); ++i) {
            palette[i] = {Blue.intensity(i % Blue.levels), Green.intensity(i / Blue.levels % Green.levels),
                          Red.intensity(i / Blue.levels / Green.levels), 0};
        }
        return palette;
    }();
    static constexpr int bits = entries.size() <= 16 ? 4 : 8;

    static uint32_t index(color pixel, uint32_t threshold) {
        const uint32_t red = Red.dithered(pixel.red, threshold);
        const uint32_t green = Green.dithered(pixel.green, threshold);
        return (red * Green.levels + green) * Blue.levels + Blue.dithered(pixel.blue, threshold);
    }
};

struct two_tones {
    static constexpr auto entries = black_and_white;
    static constexpr int bits = 1;

    /// White stays white under the one threshold that lies above it.
    static uint32_t index(color pixel, uint32_t threshold) {
        return color_intensity_get(pixel) >= std::min<uint32_t>(threshold, full_intensity);
    }
};

template <class Body>
auto with_palette(display_palette palette, Body body) {
    switch (palette) {
        case display_palette::black_and_white: return body(two_tones{});
        case display_palette::colors_16: return body(color_cube<two_levels, four_levels, two_levels>{});
        case display_palette::colors_256: return body(color_cube<eight_levels, eight_levels, four_levels>{});
        default: return body(color_cube<six_levels, six_levels, six_levels>{});
    }
}

/// Calls `body` with a function that gives the colour of a column.
template <class Body>
void with_colors(const sample_row& row, Body body) {
    const auto indexed = [colors = row.colors.data()](auto pixels) {
        return [=](size_t x) { return color_of(colors[pixels.get(x)]); };
    };
    switch (row.bits) {
        case 1: return body(indexed(const_pixel_row<1>(row.pixels)));
        case 4: return body(indexed(const_pixel_row<4>(row.pixels)));
        case 8: return body(indexed(const_pixel_row<8>(row.pixels)));
        default: return body([pixels = const_pixel_row<24>(row.pixels)](size_t x) { return color_of(pixels.get(x)); });
    }
}

}  // namespace

const_palette_span display_palette_entries(display_palette palette) {
    return with_palette(palette, []<class Palette>(Palette) { return const_palette_span(Palette::entries); });
}

void dither_row(const sample_row& source, display_palette palette, uint32_t x, uint32_t y, bytes target) {
    const auto& pattern = thresholds[y % pattern_size];
    with_palette(palette, [&]<class Palette>(Palette) {
        with_colors(source, [&](auto color_at) {
            pack_row<Palette::bits>(target, source.count, [&pattern, color_at, x](size_t i) {
                return Palette::index(color_at(i), pattern[(x + i) % pattern_size]);
            });
        });
    });
}

void mark_row(const sample_row& source, color key, bytes target) {
    with_colors(source, [&](auto color_at) {
        pack_row<1>(target, source.count, [color_at, wanted = value_of(key)](size_t x) -> uint32_t {
            return value_of(color_at(x)) == wanted;
        });
    });
}

}  // namespace qm
