// The pixel-dump window: a table of the pixels that an inverted rectangle frames on an image window while the mouse
// drags it.
#pragma once

#include <windows.h>

namespace qm {

LRESULT CALLBACK pixel_dump_procedure(HWND window, UINT message, WPARAM w, LPARAM l);

}  // namespace qm
