// The arithmetic of the histogram window: its vertical scale, where the axes and bars go, which entries each column
// shows, its zoom steps, and the counts as text.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qm {

/// The scroll bar of the window runs from 0 to this many zoom steps.
inline constexpr int32_t histogram_zoom_steps = 60;

/// The count that reaches the full bar height after `step` zoom steps of 10 percent each; never 0.
uint32_t histogram_scale(uint32_t largest, int32_t step);

/// The step that a vertical scroll request leads to, for the SB_ codes; the position is that of the thumb requests.
int32_t histogram_zoom_step_after(int32_t step, int32_t request, int32_t thumb_position);

struct histogram_layout {
    int32_t margin = 0;                     ///< the vertical axis lies at this x, and the first bar just right of it
    int32_t columns = 0;                    ///< of bars
    int32_t baseline = 0;                   ///< the bars stand on this row; their colour marks hang below it
    int32_t full_height = 0;                ///< of a bar whose count is the scale
    int32_t axis_top = 0, axis_bottom = 0;  ///< of the vertical axis
    int32_t axis_left = 0, axis_right = 0;  ///< of the horizontal axis
};

/// For a client area of this size.
histogram_layout histogram_layout_for(int32_t width, int32_t height);

/// The row at which the bar of `count` ends, never above -1, however large the count.
int32_t histogram_bar_top(const histogram_layout& layout, uint32_t count, uint32_t scale);

/// Calls draw(column, entry) for the bars in the order of drawing: with fewer columns than entries, every entry in turn
/// on the column it falls into; otherwise every column with the entry that it shows.
template <class Draw>
void for_each_histogram_bar(int32_t columns, uint32_t entry_count, Draw&& draw) {
    if (columns < 1 || entry_count < 1) return;
    if (static_cast<uint32_t>(columns) < entry_count) {
        const double ratio = static_cast<double>(columns - 1) / static_cast<double>(entry_count - 1);
        for (uint32_t entry = 0; entry < entry_count; ++entry) {
            draw(static_cast<int32_t>(entry * ratio), entry);
        }
    } else {
        const double ratio = static_cast<double>(entry_count) / static_cast<double>(columns);
        for (int32_t column = 0; column < columns; ++column) draw(column, static_cast<uint32_t>(column * ratio));
    }
}

/// One line of a decimal count and a bare line feed per entry, as the file and the clipboard get them.
std::string histogram_text(std::span<const uint32_t> counts);

}  // namespace qm
