/*
 * Builds a synthetic photograph and a rendered page of text as benchmark inputs. Each is made on
 * the first call, kept until the process ends and handed out by constant reference, so a job that
 * changes its picture must work on a copy. Fixed seeds give the photograph the same pixels in
 * every run.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "bench.hpp"
#include "support/tools.hpp"

namespace qm::bench {
namespace {

/// Random values on a coarse grid, blended smoothly in between.
class smooth_noise {
public:
    explicit smooth_noise(uint32_t seed) {
        std::mt19937 random(seed);
        for (double& value : grid_) value = random() / static_cast<double>(std::mt19937::max()) - 0.5;
    }

    // Blends the four grid values around a pixel, with cell as the distance between them in
    // pixels: x = 500 with cell 400 lies between columns 1 and 2, a quarter of the way across.
    // Indexes wrap at side, so a cell of 3 repeats after 753 pixels. The remainders need x and y
    // of at least 0.
    double at(int32_t x, int32_t y, int32_t cell) const {
        const auto corner = [&](int32_t dx, int32_t dy) {
            return grid_[(y / cell + dy) % side * side + (x / cell + dx) % side];
        };
        const double across = x % cell / static_cast<double>(cell);
        const double down = y % cell / static_cast<double>(cell);
        return std::lerp(std::lerp(corner(0, 0), corner(1, 0), across), std::lerp(corner(0, 1), corner(1, 1), across),
                         down);
    }

private:
    static constexpr int32_t side = 251;
    std::vector<double> grid_ = std::vector<double>(side * side);
};

}  // namespace

const test::image& photograph() {
    // As in a real scene, detail gets fainter as it gets finer, and is mostly in the brightness.
    static const test::image picture = [] {
        const smooth_noise light(1);
        const std::array tints{smooth_noise(2), smooth_noise(3), smooth_noise(4)};
        std::mt19937 grain(5);
        return test::make_image(3000, 2000, 24, [&](int32_t x, int32_t y) {
            const double brightness = 128 + 130 * light.at(x, y, 400) + 70 * light.at(x, y, 60) +
                                      40 * light.at(x, y, 11) + 22 * light.at(x, y, 3);
            uint32_t pixel = 0;
            for (const smooth_noise& tint : tints) {
                const double level = brightness + 70 * tint.at(x, y, 300) + 14 * tint.at(x, y, 23) + grain() % 4;
                // The four layers can add up to 131 either side of 128 even before the tints, so
                // without the clamp a level could spill into the neighbouring channel's bits.
                pixel = pixel << 8 | static_cast<uint32_t>(std::clamp(level, 0.0, 255.0));
            }
            return pixel;
        });
    }();
    return picture;
}

const test::image& text_page() {
    static const test::image page = [] {
        // Shows 54 lines, each a slice of 104 characters that starts 7 further on, modulo 61. The
        // furthest start, 60, needs 164 of the sentence's 165 characters.
        const char* program =
            "/Times-Roman findfont 11 scalefont setfont 0 1 53 { dup 13.5 mul 780 exch sub 60 exch moveto "
            "(The quick brown fox jumps over the lazy dog while five boxing wizards pack my bag with dozens of jugs, "
            "and a sphinx of black quartz judges 1,234 vows in plain sight.) exch 7 mul 61 mod 104 getinterval show "
            "} for showpage";
        test::image rendered = test::image_of_pnm(
            test::run_tool("gs -q -dSAFER -sDEVICE=pbmraw -r300 -sPAPERSIZE=a4 -o - -", test::bytes_of(program)));
        check(QM_IP_convert_DIB_to_runs(rendered));
        return rendered;
    }();
    return page;
}

}  // namespace qm::bench
