// The histogram window: the counts of one channel of an image as bars over a strip of the channel's colours, with a
// vertical bar that zooms the scale and a menu that picks the channel and saves the counts.
#pragma once

#include <windows.h>

#include "gui/classes.hpp"
#include "gui/histogram_graph.hpp"
#include "process/colour/histogram.hpp"

namespace qm {

/// The menu commands of the window's class menu.
enum histogram_command : WORD {
    histogram_show_red = 101,
    histogram_save_to_file = 102,
    histogram_show_green = 103,
    histogram_show_blue = 105,
    histogram_show_intensity = 106,
    histogram_save_to_clipboard = 107,
};

LRESULT CALLBACK histogram_window_procedure(HWND window, UINT message, WPARAM w, LPARAM l);

}  // namespace qm
