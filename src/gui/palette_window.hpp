// The palette window: the palette of an image as a grid of cells. The cell under the mouse blinks and its values show
// under the grid; a click edits the entry with the system's colour chooser, after the application's callback agrees.
#pragma once

#include <windows.h>

namespace qm {

/// The timer of the blinking cell.
inline constexpr UINT_PTR palette_blink_timer = 8346;

LRESULT CALLBACK palette_window_procedure(HWND window, UINT message, WPARAM w, LPARAM l);

}  // namespace qm
