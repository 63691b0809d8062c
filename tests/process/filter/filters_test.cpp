/*
 * Compares the neighbourhood filters, pixel for pixel, with slow models written out here. A
 * sample_rule computes one sample of one channel from the untouched source, filtered_by_rule
 * builds a whole grid from it, and expect_rule runs that grid against the library call over
 * several depths, sizes and rectangles. The filters rewrite their image in place, so the source
 * pixels have to be copied out before the call. The later tests work without a model and look at
 * the hook, regions, interrupted runs, failed allocations and refused arguments.
 */
#include <algorithm>
#include <cmath>
#include <numeric>

#include "process/regions.hpp"
#include "support/checks.hpp"
#include "support/images.hpp"
#include "support/modules.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

/// One channel of an image.
struct plane {
    const pixel_grid& grid;
    // The bit offset of the channel within a pixel: 0, 8 or 16 at 24 bits, and 0 for the other
    // depths.
    int32_t shift;

    // Serves as the largest sample and as the bit mask in at(), so it has to stay one less than a
    // power of two.
    int32_t greatest() const { return grid.bits == 16 ? 65535 : 255; }
    bool holds(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < grid.width && y < grid.height; }
    // Makes no range check of its own; callers ask holds() or is_inner() first, or clamp the
    // coordinates.
    int32_t at(int32_t x, int32_t y) const { return static_cast<int32_t>(grid.at(x, y) >> shift) & greatest(); }
};

using sample_rule = std::function<int32_t(const plane&, int32_t x, int32_t y)>;
using filter_call = std::function<int32_t(HQUIL, const QM_rect*)>;

// Starts from a copy, so pixels outside the area keep their values, and hands the rule the source
// rather than the result, so a filtered pixel does not feed into its neighbours. Both ends of the
// rectangle are inclusive: {0, 0, 0, 0} is one pixel.
pixel_grid filtered_by_rule(const pixel_grid& source, const QM_rect& area, const sample_rule& rule) {
    pixel_grid result = source;
    for (int32_t y = area.top; y <= area.bottom; ++y) {
        for (int32_t x = area.left; x <= area.right; ++x) {
            uint32_t value = 0;
            // A 24-bit pixel is taken apart into three samples. Other depths make a single pass at
            // shift 0, 16 bits included, where greatest() widens the mask.
            for (int32_t shift = 0; shift < (source.bits == 24 ? 24 : 8); shift += 8) {
                const plane channel{source, shift};
                // Without the mask a rule that returned -1 would set the bits of the channels
                // above its own.
                value |= static_cast<uint32_t>(rule(channel, x, y) & channel.greatest()) << shift;
            }
            result.values[y * source.width + x] = value;
        }
    }
    return result;
}

/// Compares a filter with its rule on whole images, on ones smaller than any kernel, and on rectangles at the borders.
void expect_rule(const std::vector<form>& forms, const filter_call& filter, const sample_rule& rule) {
    // Rectangles are left, top, right, bottom. {19, 11, 20, 11} is the last two pixels of the
    // bottom row of a 21 x 12 image, and the last three images are too small to hold a full 3 x 3
    // window.
    const struct {
        int32_t width, height;
        QM_rect area;
    } cases[] = {
        {53, 18, {0, 0, 52, 17}}, {21, 12, {3, 2, 16, 9}}, {21, 12, {0, 0, 20, 0}}, {21, 12, {19, 11, 20, 11}},
        {1, 1, {0, 0, 0, 0}},     {2, 7, {0, 0, 1, 6}},    {9, 2, {0, 0, 8, 1}},
    };
    for (const form& kind : forms) {
        for (const auto& [width, height, area] : cases) {
            // A new picture for each rectangle, as the filter overwrites it; the expected grid is
            // taken before the call.
            const image picture = noise_image(width, height, kind);
            const pixel_grid expected = filtered_by_rule(pixels_of(picture), area, rule);
            // A fatal failure returns from this helper alone, so the calling test goes on with its
            // next kernel or level.
            ASSERT_OK(filter(picture, &area));
            ASSERT_EQ(pixels_of(picture), expected)
                << kind << ", " << width << " x " << height << " from " << area.left;
        }
        // An image without columns must be accepted, here together with a null rectangle.
        EXPECT_OK(filter(make_image(0, 3, kind, values{}), nullptr));
    }
}

// Weights are stored row by row, width * height of them. The normalizer multiplies the sum in
// convolved(), but the gradient test uses the field as a divisor.
struct matrix {
    int32_t width, height;
    std::vector<int32_t> weights;
    double normalizer = 1;
};

// Models one convolved sample with two border policies. When the weights have a nonzero sum, cells
// outside the image are dropped and the result is scaled by total / present. When the weights sum
// to zero that ratio is meaningless, so outside cells read a mirrored sample instead. The result
// keeps its sign, which lets the sharpening rule add it to the source.
int32_t convolved(const matrix& kernel, const plane& source, int32_t x, int32_t y, double rounding = 0) {
    const int64_t total = std::accumulate(kernel.weights.begin(), kernel.weights.end(), int64_t{0});
    // An outside cell reads the sample under the opposite cell of the kernel. With a width of 3 at
    // x = 0, first is -1, so index 0 falls on -1 and reads -1 + 3 - 1 - 0 = 1. The clamp covers
    // images narrower than the kernel, where the opposite cell is outside too.
    const auto mirrored = [](int32_t first, int32_t index, int32_t side, int32_t length) {
        const bool is_inside = first + index >= 0 && first + index < length;
        return is_inside ? first + index : std::clamp(first + side - 1 - index, 0, length - 1);
    };

    // An even side reaches one cell further left and up: width 4 covers x - 2 to x + 1.
    const int32_t left = x - kernel.width / 2;
    const int32_t top = y - kernel.height / 2;
    // 64 bits are needed, since one of the kernels has weights of INT32_MAX.
    int64_t sum = 0;
    int64_t present = 0;
    for (int32_t i = 0; i < kernel.height; ++i) {
        for (int32_t j = 0; j < kernel.width; ++j) {
            if (total != 0 && !source.holds(left + j, top + i)) continue;
            const int64_t weight = kernel.weights[i * kernel.width + j];
            sum += weight * source.at(mirrored(left, j, kernel.width, source.grid.width),
                                      mirrored(top, i, kernel.height, source.grid.height));
            present += weight;
        }
    }
    // Guards the division below. The weights {1, 1, 0, 0, 0} at x = 0 have both ones outside the
    // image, so nothing is left to scale and the result is 0.
    if (present == 0 && total != 0) return 0;
    double result = static_cast<double>(sum) * kernel.normalizer;
    // Skipped for zero-sum kernels, which drop no cell and so keep present equal to total.
    if (present != total) result = result * static_cast<double>(total) / static_cast<double>(present);
    // The clamp comes before the cast because converting a double that does not fit an int32_t is
    // undefined. The cast truncates towards zero, so a caller that wants rounding passes 0.5.
    return static_cast<int32_t>(std::clamp<double>(result + rounding, -source.greatest(), source.greatest()));
}

int32_t clipped(int32_t value, const plane& source) { return std::clamp(value, 0, source.greatest()); }

// Tests two opposite corners, which is enough for a rectangle. The halves differ for even sides:
// 16 cells reach 8 to the left and 7 to the right.
bool is_inner(const plane& source, int32_t x, int32_t y, int32_t width, int32_t height) {
    return source.holds(x - width / 2, y - height / 2) && source.holds(x + (width - 1) / 2, y + (height - 1) / 2);
}

// The order of the trailing arguments differs from the library call, which takes the channel
// before the mode.
int32_t convolve(HQUIL target, const QM_rect* area, const matrix& kernel, int32_t mode = QM_CONVOLVE_CLIP,
                 int32_t add_to_source = 0, int32_t channel = QM_CHANNEL_RGB) {
    return QM_IP_convolve_matrix(target, area, kernel.weights.data(), kernel.width, kernel.height, kernel.normalizer,
                                 channel, mode, add_to_source);
}

// Both high-pass kernels sum to zero, so a flat area responds with 0 and convolved() mirrors at
// the borders.
const matrix narrow_high_pass{3, 3, {1, -2, 1, -2, 4, -2, 1, -2, 1}};
const matrix wide_high_pass{
    5, 5, {-1, -1, -1, -1, -1, -1, 0, 2, 0, -1, -1, 2, 8, 2, -1, -1, 0, 2, 0, -1, -1, -1, -1, -1, -1}, 1.0 / 16};

TEST(Convolution, FollowsItsRuleAtEveryBorder) {
    // The shapes cover both border policies: the 4 x 2 weights sum to zero, the others do not. 16
    // cells is the longest side used, and ARefusalChangesNothing expects 17 to be refused.
    const matrix kernels[] = {
        {3, 3, {0, -1, 0, -1, 5, -1, 0, -1, 0}},
        {4, 2, {1, 2, -7, 0, 3, 0, 2, -1}, 0.3},
        {5, 1, {1, 1, 0, 0, 0}, 0.5},
        {2, 3, {900, 100, 500, -200, 0, 700}, 0.0005},
        {2, 1, {INT32_MAX, INT32_MAX}, 0.25 / INT32_MAX},
        {16, 16, std::vector<int32_t>(256, 1), 1.0 / 256},
    };
    // Convolving gray16 depends on this feature; without a module the refusal test expects
    // QM_ERR_MODULE_MISSING.
    const loaded_module module({.features{gray16_feature()}});
    for (const matrix& kernel : kernels) {
        expect_rule(
            {8, gray16, 24}, [&](HQUIL target, const QM_rect* area) { return convolve(target, area, kernel); },
            [&](const plane& source, int32_t x, int32_t y) {
                // 16-bit results are rounded by adding 0.5, while 8-bit samples are truncated.
                return clipped(convolved(kernel, source, x, y, source.grid.bits == 16 ? 0.5 : 0), source);
            });
    }
}

TEST(Convolution, LeavesNoSeamInAWideRowAndNoFrameAroundAFlatImage) {
    const matrix kernel{3, 3, {0, -1, 0, -1, 5, -1, 0, -1, 0}};
    const image wide = noise_image(1100, 3, 24);
    // The rectangle spells out the whole image, which is what the null area in the call below
    // stands for.
    const pixel_grid expected = filtered_by_rule(pixels_of(wide), {0, 0, 1099, 2}, [&](auto& source, int x, int y) {
        return clipped(convolved(kernel, source, x, y), source);
    });
    ASSERT_OK(convolve(wide, nullptr, kernel));
    EXPECT_EQ(pixels_of(wide), expected);

    // Shows the scaling by total / present. The weights sum to 1; a corner keeps 5, -1 and -1, so
    // 300 * 1 / 3 = 100, and an edge keeps 5 and three times -1, so 200 * 1 / 2 = 100.
    const image flat = make_image(4, 4, 8, values(16, 100));
    ASSERT_OK(convolve(flat, nullptr, kernel));
    EXPECT_EQ(pixels_of(flat).values, values(16, 100));
}

TEST(Convolution, RoundsWhole16BitValuesOnceAModuleSupportsThem) {
    const loaded_module module({.features{gray16_feature()}});
    // The values fit adding 0.5 and then truncating towards zero, which pulls negatives up. 1.5
    // becomes 2, and -6 becomes -5 with magnitude 5. -3 becomes -2, which is stored as 65534 in
    // signed mode and as 32768 - 2 = 32766 in offset mode.
    const struct {
        double normalizer;
        int32_t mode;
        values expected;
    } cases[] = {
        {0.5, QM_CONVOLVE_CLIP, {0, 2, 30000}},      {-2, QM_CONVOLVE_ABSOLUTE, {0, 5, 65535}},
        {1, QM_CONVOLVE_SIGNED, {0, 3, 32768}},      {-1, QM_CONVOLVE_SIGNED, {0, 65534, 32769}},
        {-1, QM_CONVOLVE_OFFSET, {32768, 32766, 0}},
    };
    for (const auto& [normalizer, mode, expected] : cases) {
        const image row = make_image(3, 1, gray16, values{0, 3, 60000});
        ASSERT_OK(convolve(row, nullptr, {1, 1, {1}, normalizer}, mode));
        EXPECT_EQ(pixels_of(row).values, expected) << normalizer << " in mode " << mode;
    }
}

TEST(Convolution, ResultModes) {
    // At 8 bits the offset is 127, so -1 gives 126 and 200 + 127 is capped at 255. With
    // add_to_source 1 the source takes the place of the offset: 1 + 1 = 2. A value of 2 adds
    // nothing, as 200 * 0.5 stays 100. Zero times infinity is not a number, and such a result is
    // stored as 0.
    const struct {
        double normalizer;
        int32_t mode, add_to_source;
        values expected;
    } cases[] = {
        {-1, QM_CONVOLVE_CLIP, 0, {0, 0, 0}},           {-2, QM_CONVOLVE_ABSOLUTE, 0, {0, 2, 255}},
        {-1, QM_CONVOLVE_SIGNED, 0, {0, 255, 129}},     {1, QM_CONVOLVE_SIGNED, 0, {0, 1, 128}},
        {-1, QM_CONVOLVE_OFFSET, 0, {127, 126, 0}},     {1, QM_CONVOLVE_OFFSET, 0, {127, 128, 255}},
        {1, QM_CONVOLVE_OFFSET, 1, {0, 2, 255}},        {0.5, QM_CONVOLVE_CLIP, 2, {0, 0, 100}},
        {INFINITY, QM_CONVOLVE_CLIP, 0, {0, 255, 255}}, {NAN, QM_CONVOLVE_CLIP, 0, {0, 0, 0}},
    };
    for (const auto& [normalizer, mode, add_to_source, expected] : cases) {
        const image row = make_image(3, 1, 8, values{0, 1, 200});
        ASSERT_OK(convolve(row, nullptr, {1, 1, {1}, normalizer}, mode, add_to_source));
        EXPECT_EQ(pixels_of(row).values, expected) << normalizer << " in mode " << mode;
    }
}

TEST(Convolution, ChangesOnlyTheChosenChannel) {
    // The weight sits on the left neighbour, so the chosen channel of the second pixel is replaced
    // by that of the first. Red is the highest byte: 0x505050 becomes 0x105050.
    const matrix from_left{3, 1, {1, 0, 0}};
    const QM_rect last{1, 0, 1, 0};
    const std::pair<int32_t, uint32_t> cases[] = {{QM_CHANNEL_RED, 0x105050},
                                                  {QM_CHANNEL_GREEN, 0x502050},
                                                  {QM_CHANNEL_BLUE, 0x505033},
                                                  {QM_CHANNEL_INTENSITY, 0x212121}};
    for (const auto& [channel, expected] : cases) {
        const image pair = make_image(2, 1, 24, values{0x102033, 0x505050});
        ASSERT_OK(convolve(pair, &last, from_left, QM_CONVOLVE_CLIP, 0, channel));
        // The intensity of 0x102033 is the mean of 16, 32 and 51, which is 33 or 0x21. That path
        // may be off by one level; single channels must match exactly.
        const int32_t rounding_of_the_color_model = channel == QM_CHANNEL_INTENSITY ? 1 : 0;
        EXPECT_LE(largest_difference(pixels_of(pair), pixels_of(make_image(2, 1, 24, values{0x102033, expected}))),
                  rounding_of_the_color_model);
    }
}

TEST(Sharpen, AddsTheScaledHighPassResponse) {
    // One factor per level. Levels 1 to 4 scale the narrow kernel and 5 to 7 the wide one, whose
    // own 1 / 16 is overwritten in the copy.
    const double factors[] = {0.125, 0.25, 0.5, 0.75, 0.0625, 0.125, 0.25};
    for (int32_t level = 1; level <= QM_SHARPEN_MAX_LEVEL; ++level) {
        matrix kernel = level <= 4 ? narrow_high_pass : wide_high_pass;
        kernel.normalizer = factors[level - 1];
        expect_rule(
            {8, gray16, 24}, [&](HQUIL target, const QM_rect* area) { return QM_IP_sharpen(target, area, level); },
            [&](const plane& source, int32_t x, int32_t y) {
                // Where the kernel does not fit, 16-bit samples stay as they were, whereas 8-bit
                // and 24-bit ones use the mirrored border.
                if (source.grid.bits == 16 && !is_inner(source, x, y, kernel.width, kernel.height))
                    return source.at(x, y);
                // At level 3 a 100 in a flat 80 responds with 4 * 20 * 0.5 = 40 and becomes 140.
                return clipped(source.at(x, y) + convolved(kernel, source, x, y), source);
            });
    }
}

TEST(Smooth, TakesTheMeanOfWhatLiesInside) {
    for (int32_t level = 1; level <= QM_SMOOTH_MAX_LEVEL; ++level) {
        const int32_t side = 2 * level + 1;
        const matrix box{side, side, std::vector<int32_t>(side * side, 1), 1.0 / (side * side)};
        expect_rule(
            {8, gray16, 24}, [&](HQUIL target, const QM_rect* area) { return QM_IP_smooth(target, area, level); },
            [&](const plane& source, int32_t x, int32_t y) {
                // The width of 1 makes this a test of rows alone. Rows whose window is cut at the
                // top or bottom go through the convolution and round at 16 bits; the other rows
                // truncate at every depth, even next to the left and right borders.
                if (!is_inner(source, x, y, 1, side))
                    return convolved(box, source, x, y, source.grid.bits == 16 ? 0.5 : 0);
                int32_t sum = 0;
                int32_t count = 0;
                // One index walks the square, with i % side as the column and i / side as the row.
                // At level 1 and x = 0 six of the nine cells lie inside, so the sum is divided by
                // 6.
                for (int32_t i = 0; i < side * side; ++i) {
                    if (!source.holds(x - level + i % side, y - level + i / side)) continue;
                    sum += source.at(x - level + i % side, y - level + i / side);
                    ++count;
                }
                return sum / count;
            });
    }
}

filter_call edge_map(int32_t method) {
    // Captures the method by value, because the returned function outlives the parameter.
    return [=](HQUIL target, const QM_rect* area) { return QM_IP_edge_map(target, area, method); };
}

TEST(EdgeMap, GradientsSaturateAndSpareTheBorder) {
    // In this table the last number divides the slope. A Sobel window across a vertical step from
    // 0 to 100 gives (100 + 200 + 100) / 4 = 100.
    const struct {
        int32_t method;
        matrix across, down;
    } cases[] = {
        {QM_EDGE_PREWITT, {3, 3, {-1, 0, 1, -1, 0, 1, -1, 0, 1}, 3}, {3, 3, {-1, -1, -1, 0, 0, 0, 1, 1, 1}, 3}},
        {QM_EDGE_SOBEL, {3, 3, {-1, 0, 1, -2, 0, 2, -1, 0, 1}, 4}, {3, 3, {-1, -2, -1, 0, 0, 0, 1, 2, 1}, 4}},
        {QM_EDGE_ROBERTS, {3, 3, {0, 0, 1, 0, -1, 0, 0, 0, 0}, 1}, {3, 3, {0, -1, 0, 0, 0, 1, 0, 0, 0}, 1}},
    };
    for (const auto& each : cases) {
        expect_rule({8, gray16, 24}, edge_map(each.method), [&](const plane& source, int32_t x, int32_t y) {
            if (!is_inner(source, x, y, 3, 3)) return source.at(x, y);
            const auto slope = [&](const matrix& kernel) {
                int32_t sum = 0;
                for (int32_t i = 0; i < 9; ++i) sum += kernel.weights[i] * source.at(x - 1 + i % 3, y - 1 + i / 3);
                // Each slope loses its fraction before it is squared; truncating just the final
                // root would give other values.
                return std::trunc(sum / kernel.normalizer);
            };
            const double dx = slope(each.across);
            const double dy = slope(each.down);
            // Two slopes of 200 have a length of 282, which 8-bit samples cap at 255.
            return clipped(static_cast<int32_t>(std::sqrt(dx * dx + dy * dy)), source);
        });
    }
}

TEST(EdgeMap, HighPassAndCompassMethodsAreConvolutions) {
    // These kernels sum to zero and negative responses are clipped, so a compass method shows one
    // direction of an edge. For north, 50 above 20 gives 3 * 30 = 90, and 20 above 50 gives 0.
    const struct {
        int32_t method;
        std::vector<form> forms;
        matrix kernel;
    } cases[] = {
        {QM_EDGE_HIGH_PASS, {gray16, 24}, wide_high_pass},
        {QM_EDGE_NORTH, {8}, {3, 3, {1, 1, 1, 0, 0, 0, -1, -1, -1}}},
        {QM_EDGE_WEST, {8}, {3, 3, {1, 0, -1, 1, 0, -1, 1, 0, -1}}},
        {QM_EDGE_NORTH_EAST, {8}, {3, 3, {0, 1, 1, -1, 0, 1, -1, -1, 0}}},
        {QM_EDGE_SOUTH_WEST, {24}, {3, 3, {0, -1, -1, 1, 0, -1, 1, 1, 0}}},
    };
    for (const auto& each : cases) {
        expect_rule(each.forms, edge_map(each.method), [&](const plane& source, int32_t x, int32_t y) {
            return clipped(convolved(each.kernel, source, x, y, source.grid.bits == 16 ? 0.5 : 0), source);
        });
    }
}

// The hook is a plain function without a context of its own, so it leaves its findings here.
std::vector<int32_t> told_edges;

int32_t QM_CALL note_edge_map(HQUIL, const QM_rect* area, intptr_t, intptr_t, intptr_t, intptr_t) {
    // Copies the edges out, as the rectangle belongs to the caller of the hook.
    told_edges = {area->left, area->top, area->right, area->bottom};
    return 0;
}

TEST(EdgeMap, TellsTheHookWhatItRewroteAt16Bits) {
    set_hook(QM_HOOK_GRAY16_EDGE_MAP, note_edge_map);
    ASSERT_OK(QM_IP_edge_map(noise_image(6, 5, gray16), nullptr, QM_EDGE_SOBEL));
    // The outermost pixels are spared, so a 6 x 5 image reports columns 1 to 4 and rows 1 to 3,
    // both ends included.
    EXPECT_EQ(told_edges, (std::vector<int32_t>{1, 1, 4, 3}));
}

// Pixels whose window does not fit keep their value. For an even number of cells the index width *
// height / 2 picks the upper of the two middle values: of two cells it takes the larger.
int32_t median_of(const plane& source, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!is_inner(source, x, y, width, height)) return source.at(x, y);
    std::vector<int32_t> window;
    window.reserve(width * height);
    for (int32_t i = 0; i < width * height; ++i)
        window.push_back(source.at(x - width / 2 + i % width, y - height / 2 + i / width));
    std::ranges::nth_element(window, window.begin() + width * height / 2);
    return window[width * height / 2];
}

TEST(Median, TakesTheUpperMiddleValue) {
    for (const std::pair<int32_t, int32_t>& size : {std::pair{1, 1}, {2, 1}, {2, 2}, {3, 4}, {7, 7}, {16, 16}}) {
        expect_rule(
            {8, 24},
            [&](HQUIL target, const QM_rect* area) { return QM_IP_median(target, area, size.first, size.second); },
            [&](const plane& source, int32_t x, int32_t y) {
                return median_of(source, x, y, size.first, size.second);
            });
    }

    // The single pixel with a full 16 x 16 window is (8, 8). Its 256 equal samples are one more
    // than a byte can count.
    const image dark = make_image(16, 16, 8, values(256, 3));
    ASSERT_OK(QM_IP_median(dark, nullptr, 16, 16));
    EXPECT_EQ(pixels_of(dark).values, values(256, 3));
}

TEST(Despeckle, IsAMajorityVoteInEitherStorage) {
    // Among nine bits the middle one is 1 when at least five are 1, so the median is the majority
    // vote.
    expect_rule({1, run_lists}, QM_IP_despeckle,
                [](const plane& source, int32_t x, int32_t y) { return median_of(source, x, y, 3, 3); });

    const image page = noise_image(40, 8, run_lists);
    const pixel_grid before = pixels_of(page);
    {
        // Steps count from 0, so the fifth call reports 4 of 8. Here a stop leaves the whole page
        // as it was, unlike the smoothing test below. The inner scope destroys the log before the
        // run that must finish.
        const progress_log progress(5);
        EXPECT_ERROR(QM_IP_despeckle(page, nullptr), QM_ERR_INTERRUPTED);
        EXPECT_EQ(progress.calls.back(), progress_log::call(4, 8));
        EXPECT_EQ(pixels_of(page), before);
    }
    ASSERT_OK(QM_IP_despeckle(page, nullptr));
    EXPECT_EQ(page.storage(), QM_STORAGE_RUNS);
}

TEST(Filters, ChangeOnlyTheInsideOfARegion) {
    const std::pair<form, filter_call> cases[] = {
        {24, [](HQUIL h, const QM_rect* area) { return convolve(h, area, narrow_high_pass); }},
        {8, [](HQUIL h, const QM_rect* area) { return QM_IP_sharpen(h, area, 3); }},
        {gray16, [](HQUIL h, const QM_rect* area) { return QM_IP_smooth(h, area, 1); }},
        {24, edge_map(QM_EDGE_SOBEL)},
        {8, [](HQUIL h, const QM_rect* area) { return QM_IP_median(h, area, 3, 3); }},
        {run_lists, QM_IP_despeckle},
    };
    // A region must take precedence over the rectangle passed with the call; if this one were
    // obeyed, at most the first pixel would change.
    const QM_rect ignored{0, 0, 0, 0};
    for (const auto& [kind, filter] : cases) {
        const image picture = noise_image(20, 12, kind);
        const pixel_grid before = pixels_of(picture);
        // Row 0 of the part is row 3 of the picture. Filtering this cut-out alone gives the
        // expected values if the filter treats the bounds of the region as image borders.
        const image part = make_image(11, 9, kind, [&](int32_t x, int32_t y) { return before.at(x, y + 3); });
        ASSERT_OK(filter(part, nullptr));
        const pixel_grid filtered = pixels_of(part);

        const random_region region(picture, {-2, 3, 13, 15});
        ASSERT_OK(filter(picture, &ignored));
        EXPECT_EQ(pixels_of(picture), with_values(before, [&](int32_t x, int32_t y) {
                      return region.contains(x, y) ? filtered.at(x, y - 3) : before.at(x, y);
                  }));
    }
}

TEST(Filters, AStopKeepsTheRowsDone) {
    // The comparison relies on noise_image giving the same pixels for the same arguments.
    const image whole = noise_image(9, 6, 8);
    const image stopped = noise_image(9, 6, 8);
    const QM_rect area{0, 1, 8, 5};
    // The area has five rows, 1 to 5. A stop at the second report leaves rows 1 and 2 finished, so
    // the result must equal a complete run over just those two.
    const QM_rect done{0, 1, 8, 2};
    ASSERT_OK(QM_IP_smooth(whole, &done, 1));

    const progress_log progress(2);
    EXPECT_ERROR(QM_IP_smooth(stopped, &area, 1), QM_ERR_INTERRUPTED);
    EXPECT_EQ(progress.calls, (std::vector<progress_log::call>{{0, 5}, {1, 5}}));
    EXPECT_EQ(pixels_of(stopped), pixels_of(whole));
}

TEST(Filters, HoldAWindowOfRowsAndSurviveALackOfMemory) {
    const image picture = noise_image(600, 100, 24);
    const pixel_grid before = pixels_of(picture);
    for_each_allocation_failure([&] { return QM_IP_smooth(picture, nullptr, 2); },
                                [&] { EXPECT_EQ(pixels_of(picture), before); });

    const counting_allocator allocator;
    ASSERT_OK(QM_IP_median(picture, nullptr, 3, 3));
    // The bound is eight rows of 600 three-byte pixels, 14400 bytes, against 180000 for the whole
    // image.
    EXPECT_LT(allocator.peak_bytes(), 600U * 3 * 8);
}

TEST(Filters, ARefusalChangesNothing) {
    // Valid in itself, so a refusal is due to the other arguments. It would halve the samples if
    // it ran, which the comparison afterwards would show.
    const matrix one{1, 1, {1}, 0.5};
    // The pairs also fix which check comes first: edge method 9 is out of limits at 8 bits, but at
    // 4 bits the depth is reported instead.
    const struct {
        form kind;
        std::function<int32_t(HQUIL)> call;
        int32_t code;
    } cases[] = {
        {8, [&](HQUIL h) { return convolve(h, nullptr, {17, 1, std::vector<int32_t>(17)}); }, QM_ERR_OUT_OF_LIMITS},
        {8, [&](HQUIL h) { return convolve(h, nullptr, {1, -1, {1}}); }, QM_ERR_OUT_OF_LIMITS},
        {8, [&](HQUIL h) { return convolve(h, nullptr, {1, 1, {}}); }, QM_ERR_POINTER},
        {8, [&](HQUIL h) { return convolve(h, nullptr, one, 4); }, QM_ERR_OUT_OF_LIMITS},
        {24, [&](HQUIL h) { return convolve(h, nullptr, one, 0, 0, 3); }, QM_ERR_OUT_OF_LIMITS},
        {cmyk, [&](HQUIL h) { return convolve(h, nullptr, one); }, QM_ERR_BIT_COUNT_UNSUPPORTED},
        {16, [&](HQUIL h) { return convolve(h, nullptr, one); }, QM_ERR_NOT_IMPLEMENTED},
        {gray16, [&](HQUIL h) { return convolve(h, nullptr, one); }, QM_ERR_MODULE_MISSING},
        {gray16, [](HQUIL h) { return QM_IP_edge_map(h, nullptr, QM_EDGE_WEST); }, QM_ERR_MODULE_MISSING},
        {8, [](HQUIL h) { return QM_IP_edge_map(h, nullptr, 9); }, QM_ERR_OUT_OF_LIMITS},
        {4, [](HQUIL h) { return QM_IP_edge_map(h, nullptr, 9); }, QM_ERR_BIT_COUNT_UNSUPPORTED},
        {cmyk, [](HQUIL h) { return QM_IP_edge_map(h, nullptr, QM_EDGE_SOBEL); }, QM_ERR_BIT_COUNT},
        {4, [](HQUIL h) { return QM_IP_sharpen(h, nullptr, 1); }, QM_ERR_BIT_COUNT_UNSUPPORTED},
        {8, [](HQUIL h) { return QM_IP_sharpen(h, nullptr, 8); }, QM_ERR_OUT_OF_LIMITS},
        {8, [](HQUIL h) { return QM_IP_smooth(h, nullptr, 5); }, QM_ERR_OUT_OF_LIMITS},
        {cmyk, [](HQUIL h) { return QM_IP_smooth(h, nullptr, 1); }, QM_ERR_BIT_COUNT},
        {cmyk, [](HQUIL h) { return QM_IP_median(h, nullptr, 3, 3); }, QM_ERR_BIT_COUNT},
        {gray16, [](HQUIL h) { return QM_IP_median(h, nullptr, 3, 3); }, QM_ERR_BIT_COUNT_UNSUPPORTED},
        {8, [](HQUIL h) { return QM_IP_median(h, nullptr, 3, 0); }, QM_ERR_OUT_OF_LIMITS},
        {8, [](HQUIL h) { return QM_IP_despeckle(h, nullptr); }, QM_ERR_BIT_COUNT_UNSUPPORTED},
    };
    for (const auto& each : cases) {
        // The index of the row identifies the failing case.
        SCOPED_TRACE(&each - cases);
        const image picture = noise_image(5, 5, each.kind);
        const pixel_grid before = pixels_of(picture);
        EXPECT_ERROR(each.call(picture), each.code);
        EXPECT_EQ(pixels_of(picture), before);
    }
}

}  // namespace
}  // namespace qm::test
