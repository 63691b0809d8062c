// The line-profile window: the channels of the pixels along a line that the mouse draws on an image window.
#pragma once

#include <windows.h>

namespace qm {

LRESULT CALLBACK line_profile_procedure(HWND window, UINT message, WPARAM w, LPARAM l);

}  // namespace qm
