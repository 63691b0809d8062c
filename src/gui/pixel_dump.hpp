// The pixel-dump window: a table of the pixels that an inverted rectangle frames on an image window while the mouse
// drags it.
#pragma once

#include <windows.h>

namespace qm {

LRESULT CALLBACK pixel_dump_procedure(HWND window, UINT message, WPARAM w, LPARAM l);

/// The image column and row that the table of a pixel-dump window starts with; (-1, -1) for another window or without
/// a valid image.
POINT pixel_dump_first_cell(HWND window);

}  // namespace qm
