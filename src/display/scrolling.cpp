/*
 * Keeps the scroll position of an image in step with its window, its scroll bars and its stored
 * state. Ranges are refitted from the drawing rectangle and the placement whenever the state is
 * asked for, so a move starts from limits that suit the present window. Moves by message or to a
 * point go through scroll(), which stores the new state and then shifts the window. An axis may
 * start below 0, while the system's bars count from 0, so values are converted on the way in and
 * out.
 */
#include "display/scrolling.hpp"

#include "display/frame.hpp"

namespace qm {
namespace {

/// The system's SB_ codes.
enum scroll_code { line_up, line_down, page_up, page_down, thumb_position, thumb_track, to_start, to_end };

// Lets one loop serve both directions. The ids are also the bits of a scroll_bar_set.
struct scroll_bar {
    int32_t id;
    QM_scroll_axis dspl_scroll_state::* axis;
    uint32_t always_flag;
    uint32_t manual_flag;
};

constexpr scroll_bar both_bars[] = {
    {QM_SCROLL_BAR_HORIZONTAL, &dspl_scroll_state::horizontal, QM_SCROLL_HORIZONTAL_ALWAYS,
     QM_SCROLL_HORIZONTAL_MANUAL},
    {QM_SCROLL_BAR_VERTICAL, &dspl_scroll_state::vertical, QM_SCROLL_VERTICAL_ALWAYS, QM_SCROLL_VERTICAL_MANUAL},
};

/// A stretch of one axis.
struct interval {
    // 64 bits, so that sums with a position cannot overflow.
    int64_t start;
    int32_t size;
};

int32_t difference(int32_t a, int32_t b) { return saturated<int32_t>(int64_t{a} - b); }
bool can_scroll(const QM_scroll_axis& axis) { return axis.maximum != axis.minimum; }

// Takes 64 bits so that a step past the int32_t range is clamped instead of wrapping. The minimum
// must not exceed the maximum, which fitted_axis() ensures by keeping them on either side of 0.
void move_to(QM_scroll_axis& axis, int64_t position) {
    axis.position = static_cast<int32_t>(std::clamp<int64_t>(position, axis.minimum, axis.maximum));
}

/// `center` is the spot of the view, from its start, that stays on the same spot of the image.
QM_scroll_axis fitted_axis(const QM_scroll_axis& old, interval view, interval placement, double center) {
    // Adding the old position to the placement gives the place of the unscrolled image. A 300 wide
    // image starting at -100 there, behind a view of 100 at 0, has 100 hidden on each side, so its
    // range is -100 to 100.
    const int64_t hidden_before = view.start - (placement.start + old.position);
    const int64_t hidden_after = placement.size - hidden_before - view.size;
    QM_scroll_axis axis{saturated<int32_t>(-std::max<int64_t>(hidden_before, 0)),
                        saturated<int32_t>(std::max<int64_t>(hidden_after, 0)), 0, view.size};
    // With no earlier range to scale from, or an unchanged one, the position is kept and just
    // clamped.
    if (!can_scroll(old) || (old.minimum == axis.minimum && old.maximum == axis.maximum)) {
        move_to(axis, old.position);
        return axis;
    }

    const auto length = [&](const QM_scroll_axis& of) {
        return static_cast<double>(of.maximum) - of.minimum + view.size;
    };
    // The share of the image at `center` is carried over to the new length. With a view of 100,
    // position 100 in 0 to 200 gives (100 + 50) / 300 = 0.5; in a new range of 0 to 500 that
    // becomes 0.5 * 600 - 50 + 0.5, truncated to 250.
    const double share = (static_cast<double>(old.position) - old.minimum + center) / length(old);
    move_to(axis, truncated(share * length(axis) + axis.minimum - view.size / 2.0 + 0.5));
    return axis;
}

void show_range(QM_HWND window, int32_t bar, const QM_scroll_axis& axis) {
    // Shifts the range to start at 0: position 0 in -100 to 100 is shown as 100 in 0 to 200.
    // position_after() and scroll_window() must use the same shift.
    const QM_scroll_axis wanted{0, difference(axis.maximum, axis.minimum), difference(axis.position, axis.minimum),
                                axis.page};
    const QM_scroll_axis shown = OS_dspl_scroll_info_get(window, bar);
    if (shown.position != wanted.position || shown.maximum != wanted.maximum)
        OS_dspl_scroll_info_set(window, bar, wanted);
}

/// The automatic bars that the window would need if it showed just `bars`. Hiding one makes room, which can enlarge a
/// fitted image until it needs that bar again.
scroll_bar_set bars_needed_with(const display_view& view, scroll_bar_set bars, uint32_t flags,
                                dspl_scroll_state state) {
    const dspl_settings_record prepared = dspl_settings_prepare(view, bars);
    // `state` is a copy, so this trial layout leaves the caller's ranges alone.
    dspl_scroll_ranges(prepared.drawing_rect, dspl_placement_get(view.image, prepared, state), state);
    scroll_bar_set needed = 0;
    for (const scroll_bar& bar : both_bars) {
        if (!(flags & bar.manual_flag) && can_scroll(state.*bar.axis)) needed |= bar.id;
    }
    return needed;
}

// The result may lie outside the range; move_to() clamps it. The 64-bit sums keep a large page
// from overflowing.
int64_t position_after(const QM_scroll_axis& axis, int32_t code, QM_HWND window, int32_t bar) {
    const int64_t position = axis.position;
    switch (code) {
        case line_up: return position - 1;
        case line_down: return position + 1;
        case page_up: return position - axis.page;
        case page_down: return position + axis.page;
        case thumb_position:
        // The window counts its thumb from 0, so with a minimum of -100 a thumb at 30 means
        // position -70.
        case thumb_track: return int64_t{axis.minimum} + OS_dspl_scroll_track_get(window, bar);
        case to_start: return axis.minimum;
        case to_end: return axis.maximum;
        default: return position;
    }
}

void scroll_window(QM_HWND window, const dspl_settings_record& prepared, const dspl_scroll_state& before,
                   const dspl_scroll_state& after) {
    // What shows through a transparent image must not move with it.
    if (prepared.transparency.is_on()) return OS_dspl_invalidate(window, &prepared.drawing_rect);

    // The contents move against the position: going from 20 to 30 shifts them by -10.
    OS_dspl_window_scroll(window, prepared.drawing_rect,
                          {difference(before.horizontal.position, after.horizontal.position),
                           difference(before.vertical.position, after.vertical.position)});
    for (const scroll_bar& bar : both_bars) {
        const QM_scroll_axis& axis = after.*bar.axis;
        // A manual bar belongs to the caller, so its thumb is left alone.
        if (axis.position == (before.*bar.axis).position || (prepared.scroll_flags & bar.manual_flag)) continue;
        OS_dspl_scroll_thumb_set(window, bar.id, difference(axis.position, axis.minimum));
    }
}

// `move` edits a copy whose ranges are already fitted, and has to keep each position within them,
// as move_to() does. The old state is kept because the distance to shift the window is the
// difference between the two.
dspl_scroll_state scroll(const display_view& view, auto move) {
    const dspl_settings_record prepared = dspl_settings_prepare(view);
    const dspl_scroll_state before = dspl_scroll_state_get(view, prepared);
    dspl_scroll_state after = before;
    move(after);
    // Stored first: a window scrolled to a place that could not be stored would no longer match its image.
    dspl_scroll_state_store(view.image, view.group, after);
    scroll_window(view.window, prepared, before, after);
    return after;
}

/// The scroll state in force and the QM_SCROLL_ flags.
Status write_scrolling(const display_view& view, uint32_t* flags, QM_scroll_state* state) {
    // Reports the state as fitted to the window now, without storing it.
    const dspl_settings_record prepared = dspl_settings_prepare(view);
    write_optional(state, dspl_scroll_state_get(view, prepared));
    write_optional(flags, prepared.scroll_flags);
    return {};
}

}  // namespace

// Refits both axes and tells whether anything in the state changed, the page included. `placement`
// must have been worked out from this same `state`, because fitted_axis() adds the old position
// back to it; a placement from another position would give wrong limits.
bool dspl_scroll_ranges(const rect_xywh& drawing_rect, const rect_xywh& placement, dspl_scroll_state& state) {
    // A minimised window keeps its position for when it comes back.
    if (rect_is_empty(drawing_rect)) return false;

    const dspl_scroll_state old = state;
    if (rect_is_empty(placement)) {
        // Without an image area both ranges collapse to 0, so neither axis can scroll.
        state = {{.page = drawing_rect.width}, {.page = drawing_rect.height}};
    } else {
        const int32_t middle_column = drawing_rect.width / 2;
        state.horizontal = fitted_axis(old.horizontal, {drawing_rect.x, drawing_rect.width},
                                       {placement.x, placement.width}, middle_column);
        state.vertical = fitted_axis(old.vertical, {drawing_rect.y, drawing_rect.height},
                                     {placement.y, placement.height}, drawing_rect.height / 2.0);
    }
    return std::memcmp(&old, &state, sizeof state) != 0;
}

// The placement is computed from the loaded state before the ranges in that state are changed. The
// result is not stored.
dspl_scroll_state dspl_scroll_state_get(const display_view& view, const dspl_settings_record& prepared) {
    dspl_scroll_state state = dspl_scroll_state_load(view.image, view.group);
    dspl_scroll_ranges(prepared.drawing_rect, dspl_placement_get(view.image, prepared, state), state);
    return state;
}

// Decides from `state` which bars should show, and returns whether that differs from before.
// Starting from the bars now shown leaves a manual bar as it is, unless its axis cannot scroll and
// its always flag is set. An automatic bar shows when its axis can scroll or the always flag is
// set, and is hidden otherwise.
bool dspl_scroll_bars_update(const display_view& view, uint32_t flags, const dspl_scroll_state& state) {
    const scroll_bar_set shown = OS_dspl_scroll_bars_get(view.window);
    scroll_bar_set wanted = shown;
    for (const scroll_bar& bar : both_bars) {
        const bool is_automatic = !(flags & bar.manual_flag);
        if (can_scroll(state.*bar.axis)) {
            if (!is_automatic) continue;
            wanted |= bar.id;
            show_range(view.window, bar.id, state.*bar.axis);
        } else if (flags & bar.always_flag) {
            wanted |= bar.id;
        } else if (is_automatic) {
            wanted &= ~bar.id;
        }
    }
    // Needed when a bar is about to go. If both show and the vertical one seems unnecessary, but
    // the layout without it needs it again, it is put back here and stays. Since this step can add
    // bars but not remove them, the two layouts cannot take turns.
    if (shown & ~wanted) wanted |= bars_needed_with(view, wanted, flags, state);

    for (const scroll_bar& bar : both_bars) {
        // Touches just the bars whose visibility changes.
        if ((shown ^ wanted) & bar.id) OS_dspl_scroll_bar_show(view.window, bar.id, wanted & bar.id);
    }
    return wanted != shown;
}

// A `bar` that matches neither id moves nothing, yet the state is still stored.
dspl_scroll_state dspl_scroll_message(const display_view& view, int32_t bar, int32_t code) {
    return scroll(view, [&](dspl_scroll_state& state) {
        for (const scroll_bar& candidate : both_bars) {
            QM_scroll_axis& axis = state.*candidate.axis;
            if (candidate.id == bar) move_to(axis, position_after(axis, code, view.window, bar));
        }
    });
}

dspl_scroll_state dspl_scroll_to(const display_view& view, QM_point position) {
    return scroll(view, [&](dspl_scroll_state& state) {
        // Each coordinate is clamped by itself, so x = 1000 in a range of 0 to 200 ends at 200.
        move_to(state.horizontal, position.x);
        move_to(state.vertical, position.y);
    });
}

dspl_scroll_state dspl_scroll_set(const display_view& view, const dspl_scroll_settings& scrolling) {
    // The stored settings are changed, not the prepared ones, so that values worked out for this
    // window do not end up in the store.
    dspl_settings_record stored = dspl_settings_load(view.image, view.group);
    dspl_scroll_state stepped = dspl_scroll_state_get(view, dspl_settings_prepare(view));
    stepped.horizontal.page = scrolling.horizontal_step;
    stepped.vertical.page = scrolling.vertical_step;
    stored.scroll_flags = scrolling.flags;
    // Flags and scroll state are stored in one call, from settings and positions that were both
    // read beforehand.
    dspl_settings_and_scroll_store(view.image, view.group, stored, stepped);
    return stepped;
}

// The position argument is ignored; for the thumb codes position_after() asks the window instead.
QM_API int32_t QM_CALL QM_dspl_scroll_handle(HQUIL image, uint32_t group, QM_HWND window, int32_t bar, int32_t code,
                                             int32_t /*position*/, QM_scroll_state* state) {
    return display_frame(image, QM_DISPLAY_CALL_SCROLL_HANDLE, [&](image_record& record) {
        write_optional(state, dspl_scroll_message({record, group, window}, bar, code));
    });
}

// `state` receives the position after clamping, which may differ from x and y.
QM_API int32_t QM_CALL QM_dspl_scroll_to(HQUIL image, uint32_t group, QM_HWND window, int32_t x, int32_t y,
                                         QM_scroll_state* state) {
    return display_frame(image, QM_DISPLAY_CALL_SCROLL_TO, [&](image_record& record) {
        write_optional(state, dspl_scroll_to({record, group, window}, {x, y}));
    });
}

QM_API int32_t QM_CALL QM_dspl_scroll_set(HQUIL image, uint32_t group, QM_HWND window, uint32_t flags,
                                          int32_t horizontal_step, int32_t vertical_step, QM_scroll_state* state) {
    const dspl_scroll_settings scrolling{
        .flags = flags, .horizontal_step = horizontal_step, .vertical_step = vertical_step};
    return display_frame(image, QM_DISPLAY_CALL_SCROLL_SET, [&](image_record& record) {
        write_optional(state, dspl_scroll_set({record, group, window}, scrolling));
    });
}

QM_API int32_t QM_CALL QM_dspl_scroll_get(HQUIL image, uint32_t group, QM_HWND window, uint32_t* flags,
                                          QM_scroll_state* state) {
    return display_frame(image, QM_DISPLAY_CALL_SCROLL_GET,
                         [&](image_record& record) { return write_scrolling({record, group, window}, flags, state); });
}

// No ranges are stored here, since dspl_scroll_state_get() fits them to the new size when the
// state is next needed.
QM_API int32_t QM_CALL QM_dspl_resize_handle(HQUIL image, uint32_t group, QM_HWND window) {
    return read_display_settings(image, group, QM_DISPLAY_CALL_RESIZE_HANDLE,
                                 [&](const dspl_settings_record&) { OS_dspl_invalidate(window, nullptr); });
}

}  // namespace qm
