/*
 * Maps a key press to the next current index and a change of the selected marks, without touching
 * items or a window. thumbnail_key_move brings its numbers into range, lets a step function find
 * the target for Tab and the arrows, and pairs the target with a clear, a range to toggle or no
 * change.
 */
#include "gui/thumbnail_keys.hpp"

#include <algorithm>

namespace qm {
namespace {

int32_t step_left(int32_t current, int32_t count, bool multiple) {
    if (current - 1 >= 0) return current - 1;
    return multiple ? 0 : count - 1;
}

int32_t step_right(int32_t current, int32_t count, bool multiple) {
    if (current + 1 <= count - 1) return current + 1;
    return multiple ? count - 1 : 0;
}

int32_t step_up(int32_t current, int32_t count, int32_t columns, bool multiple) {
    const int64_t above = int64_t{current} - columns;
    if (above >= 0) return static_cast<int32_t>(above);
    if (multiple) return 0;
    // To the last item of the same column.
    const int32_t column = current % columns;
    // With 10 items in 4 columns, item 1 goes to 1 + 8 / 4 * 4 = 9, but item 2 to 2 + 7 / 4 * 4 =
    // 6, because the last row is short.
    return column + (count - 1 - column) / columns * columns;
}

int32_t step_down(int32_t current, int32_t count, int32_t columns, bool multiple) {
    // Widened to 64 bits, since a huge column count would overflow the sum.
    const int64_t below = int64_t{current} + columns;
    if (below <= count - 1) return static_cast<int32_t>(below);
    return multiple ? count - 1 : current % columns;
}

}  // namespace

key_move thumbnail_key_move(thumbnail_key key, const key_state& state, int32_t current, int32_t count,
                            int32_t columns) {
    columns = std::max(columns, 1);
    // Needs a count of at least 1: with 0 the upper bound would lie below the lower one, which
    // std::clamp leaves undefined.
    current = std::clamp(current, 0, count - 1);
    const bool multiple = state.has_multiple_selection;
    const bool extends = multiple && state.has_shift;
    const selection_change clear{selection_change::clear};
    const selection_change keep{};
    const auto toggle = [](int32_t first, int32_t last) {
        return selection_change{selection_change::toggle, first, last};
    };

    switch (key) {
        case thumbnail_key::tab: {
            const bool backwards = state.has_shift || state.has_caps_lock;
            const int32_t next = backwards ? step_left(current, count, multiple) : step_right(current, count, multiple);
            // With multiple selection, Caps Lock alone turns Tab round but still clears the marks;
            // Shift turns it round and keeps them.
            return {next, multiple && !state.has_shift ? clear : keep};
        }
        case thumbnail_key::left: return {step_left(current, count, multiple), multiple && !extends ? clear : keep};
        case thumbnail_key::right: return {step_right(current, count, multiple), multiple && !extends ? clear : keep};
        case thumbnail_key::up: {
            const int32_t next = step_up(current, count, columns, multiple);
            // From item 5 in 4 columns this toggles 1 to 4 and leaves 5 itself alone; from item 0
            // the range is 0 to -1, which is empty.
            return {next, extends ? toggle(next, current - 1) : clear};
        }
        case thumbnail_key::down: {
            const int32_t next = step_down(current, count, columns, multiple);
            return {next, extends ? toggle(current, next) : clear};
        }
        case thumbnail_key::home: return {0, extends ? toggle(0, current) : clear};
        case thumbnail_key::end: return {count - 1, extends ? toggle(current, count - 1) : clear};
    }
    return {current};
}

}  // namespace qm
