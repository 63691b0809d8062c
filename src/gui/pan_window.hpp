// The pan window: the whole image small, with the part that an image window shows marked by inversion. A click or a
// drag in it scrolls the image window; a drag on the image window itself moves the image with the mouse.
#pragma once

#include <windows.h>

namespace qm {

LRESULT CALLBACK pan_window_procedure(HWND window, UINT message, WPARAM w, LPARAM l);

}  // namespace qm
