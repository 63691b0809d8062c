/*
 * Computes the vertical scale, zoom steps, layout and bar heights of a histogram and turns its
 * counts into text. The functions keep no state: a step leads to a scale, and the scale together
 * with a layout gives the top row of each bar.
 */
#include "gui/histogram_graph.hpp"

#include <windows.h>

#include <algorithm>
#include <charconv>

namespace qm {

uint32_t histogram_scale(uint32_t largest, int32_t step) {
    // Each step takes a tenth off what is left, truncating as it goes: the steps of the scroll bar.
    constexpr double step_factor = 10.0 / 11.0;
    uint32_t scale = largest;
    // A largest count of 100 gives 90, 81 and 73 after one, two and three steps. Small counts
    // reach 0, which ends the loop and becomes 1 below.
    for (int32_t i = 0; i < step && scale != 0; ++i) scale = static_cast<uint32_t>(scale * step_factor);
    return std::max(scale, 1U);
}

int32_t histogram_zoom_step_after(int32_t step, int32_t request, int32_t thumb_position) {
    constexpr int32_t page = 4;
    switch (request) {
        case SB_LINEUP: return std::max(0, step - 1);
        case SB_LINEDOWN: return std::min(histogram_zoom_steps, step + 1);
        case SB_PAGEUP: return std::max(0, step - page);
        case SB_PAGEDOWN: return std::min(histogram_zoom_steps, step + page);
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: return std::clamp(thumb_position, 0, histogram_zoom_steps);
        case SB_TOP: return 0;
        case SB_BOTTOM: return histogram_zoom_steps;
        // Other requests, such as the end of scrolling, keep the step.
        default: return step;
    }
}

histogram_layout histogram_layout_for(int32_t width, int32_t height) {
    histogram_layout layout;
    // Margins shrink with small windows: a width of 80 gives 10, and from 120 on it stays 15.
    layout.margin = std::min(width / 8, 15);
    layout.columns = width - 2 * layout.margin;
    layout.baseline = height - 18;
    layout.full_height = height - 2 * std::min(height / 8, 15);
    layout.axis_top = std::min(height / 12, 8);
    layout.axis_bottom = height - std::min(height / 14, 8);
    layout.axis_left = std::min(width / 12, 8);
    layout.axis_right = width - std::min(width / 10, 10);
    return layout;
}

int32_t histogram_bar_top(const histogram_layout& layout, uint32_t count, uint32_t scale) {
    // The product needs 64 bits. For a height of 200 the baseline is 182 and the full height 170:
    // a count of 50 at scale 100 is 85 long and ends at row 97, while at scale 10 it would end at
    // -668 and is cut to -1.
    const int64_t length = int64_t{count} * layout.full_height / std::max(scale, 1U);
    return static_cast<int32_t>(std::max<int64_t>(int64_t{layout.baseline} - length, -1));
}

std::string histogram_text(std::span<const uint32_t> counts) {
    std::string text;
    // The largest 32-bit count has ten digits, and the line feed makes 11; the digit buffer
    // therefore fits any count.
    text.reserve(counts.size() * 11);
    for (const uint32_t count : counts) {
        char digits[10];
        const auto end = std::to_chars(std::begin(digits), std::end(digits), count).ptr;
        text.append(digits, end);
        text.push_back('\n');
    }
    return text;
}

}  // namespace qm
