/*
 * Turns samples into coloured rectangles without drawing anything itself. profile_bars gives each
 * sample a column and, within it, one bar for each chosen channel; the style decides whether the
 * bars share a floor, have bands of their own or stand on one another. The caller must paint them
 * in the order returned.
 */
#include "gui/line_profile_plot.hpp"

#include <bit>

#include "quillmark/gui.h"

namespace qm {
namespace {

enum class channel { red, green, blue, intensity };

struct channel_look {
    channel which;
    uint32_t bit;
    COLORREF color;
};

constexpr channel_look red_look{channel::red, QM_CHANNEL_RED, RGB(255, 0, 0)};
constexpr channel_look green_look{channel::green, QM_CHANNEL_GREEN, RGB(0, 255, 0)};
constexpr channel_look blue_look{channel::blue, QM_CHANNEL_BLUE, RGB(0, 0, 255)};
constexpr channel_look intensity_look{channel::intensity, QM_CHANNEL_INTENSITY, RGB(0, 0, 0)};

// Overlaid bars are painted red first; bands and stacks start from the bottom with blue.
constexpr channel_look overlaid_order[] = {red_look, green_look, blue_look, intensity_look};
constexpr channel_look upward_order[] = {blue_look, green_look, red_look, intensity_look};

/// The bar's full height in a graph of `height`.
int64_t bar_height(const profile_sample& sample, channel which, int64_t height) {
    switch (which) {
        // Dividing by 256 keeps the bar below the full height: 255 in a graph of 200 gives 199.
        case channel::red: return sample.red * height / 256;
        case channel::green: return sample.green * height / 256;
        case channel::blue: return sample.blue * height / 256;
        // The sum of three channels is scaled by 3 * 256, so intensity has the same range as a
        // single channel.
        case channel::intensity: return (int64_t{sample.blue} + sample.green + sample.red) * height / 768;
    }
    return 0;
}

RECT bar(LONG left, LONG right, int64_t bottom, int64_t height) {
    return {left, static_cast<LONG>(bottom - height), right, static_cast<LONG>(bottom)};
}

}  // namespace

int32_t profile_channel_count(uint32_t mask) {
    return std::popcount(mask & (QM_CHANNEL_RED | QM_CHANNEL_GREEN | QM_CHANNEL_BLUE | QM_CHANNEL_INTENSITY));
}

std::vector<profile_bar> profile_bars(const RECT& graph, std::span<const profile_sample> samples, uint32_t mask,
                                      uint32_t style) {
    const int32_t k = profile_channel_count(mask);
    std::vector<profile_bar> bars;
    // Leaving here when no channel is chosen also guards the divisions by k below.
    if (k == 0 || samples.empty()) return bars;
    const int64_t width = int64_t{graph.right} - graph.left;
    const int64_t height = int64_t{graph.bottom} - graph.top;
    const auto n = static_cast<int64_t>(samples.size());
    bars.reserve(samples.size() * static_cast<size_t>(k));

    for (int64_t i = 0; i < n; ++i) {
        const profile_sample& sample = samples[static_cast<size_t>(i)];
        // The width is split into n + 1 columns and the last stays empty: 3 samples in a width of
        // 100 have edges at 0, 25, 50 and 75. A right edge equals the next left edge, so there are
        // no gaps. With more samples than pixels some bars have no width.
        const auto left = static_cast<LONG>(graph.left + i * width / (n + 1));
        const auto right = static_cast<LONG>(graph.left + (i + 1) * width / (n + 1));
        // Overlaid wins when both style bits are set; with neither, the bars are stacked.
        if (style & QM_PROFILE_OVERLAID) {
            for (const channel_look& look : overlaid_order) {
                if (!(mask & look.bit)) continue;
                bars.push_back({bar(left, right, graph.bottom, bar_height(sample, look.which, height)), look.color});
            }
        } else if (style & QM_PROFILE_BANDS) {
            // The floor rises by a whole band whatever the value. At height 200 with 3 channels a
            // band is 66, and a bar, at most 199 / 3 = 66, stays inside it.
            const int64_t band = height / k;
            int64_t bottom = graph.bottom;
            for (const channel_look& look : upward_order) {
                if (!(mask & look.bit)) continue;
                bars.push_back({bar(left, right, bottom, bar_height(sample, look.which, height) / k), look.color});
                bottom -= band;
            }
        } else {
            int64_t bottom = graph.bottom;
            for (const channel_look& look : upward_order) {
                if (!(mask & look.bit)) continue;
                // A channel gets at most 1 / k of the height, so the stack fits the graph. At
                // height 200 with 3 channels, blue 128 gives 100 / 3 = 33, and the next piece
                // starts 33 above the bottom.
                const int64_t piece = bar_height(sample, look.which, height) / k;
                bars.push_back({bar(left, right, bottom, piece), look.color});
                bottom -= piece;
            }
        }
    }
    return bars;
}

}  // namespace qm
