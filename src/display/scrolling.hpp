// Scroll ranges, the scroll bars that show them, and scrolling itself.
#pragma once

#include "display/layout.hpp"

namespace qm {

/// Fits the state to a placement in the device's frame, keeping the centre of the view on the same spot of the image.
/// Returns whether it changed.
bool dspl_scroll_ranges(const rect_xywh& drawing_rect, const rect_xywh& placement, dspl_scroll_state& state);

/// The stored state fitted to the present layout. It is not stored.
dspl_scroll_state dspl_scroll_state_get(const display_view& view, const dspl_settings_record& prepared);

/// Shows, hides and sets the window's bars. Returns whether it now shows others, and so has another client area.
bool dspl_scroll_bars_update(const display_view& view, uint32_t flags, const dspl_scroll_state& state);

/// Both scroll the window, and store and return the new state. `code` is an SB_ code.
dspl_scroll_state dspl_scroll_message(const display_view& view, int32_t bar, int32_t code);
dspl_scroll_state dspl_scroll_to(const display_view& view, QM_point position);

struct dspl_scroll_settings {
    uint32_t flags = QM_SCROLL_DEFAULT;
    int32_t horizontal_step = 0;
    int32_t vertical_step = 0;
};

/// Stores the QM_SCROLL_ flags and the steps, and returns the state that they give. Nothing scrolls.
dspl_scroll_state dspl_scroll_set(const display_view& view, const dspl_scroll_settings& scrolling);

}  // namespace qm
