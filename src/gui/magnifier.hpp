// The magnifier window, which shows enlarged what a lens frames on an image window while the mouse is dragged over it,
// and the magnifier popup, which follows the mouse over any image window while a button is held.
#pragma once

#include <windows.h>

#include <cstdint>

#include "image/rect.hpp"

namespace qm {

LRESULT CALLBACK magnifier_window_procedure(HWND window, UINT message, WPARAM w, LPARAM l);
LRESULT CALLBACK magnifier_popup_procedure(HWND window, UINT message, WPARAM w, LPARAM l);

/// The magnifier window's scroll bar is its magnification less 1.
inline constexpr int32_t magnification_bar_max = 15;
inline constexpr int32_t magnification_bar_start = 7;

/// The bar's new position for a WM_VSCROLL code.
int32_t magnification_scrolled(int32_t code, int32_t position, int32_t thumb, int32_t minimum, int32_t maximum);

/// The lens on the image window for a point: the magnifier's client area divided by the magnification, centred on the
/// point and kept inside the image's place.
rect_xywh lens_area(POINT point, int32_t client_width, int32_t client_height, int32_t magnification,
                    const rect_xywh& placement);

/// Where the magnified image starts in a magnifier window of `client` length, along one axis: `placed` is the
/// image's start in the image window, `tracked` the mouse there, `scaled` the magnified length.
int32_t magnified_offset(int32_t placed, int32_t tracked, int32_t magnification, int32_t client, int64_t scaled,
                         bool is_bounded, bool is_centred);

}  // namespace qm
