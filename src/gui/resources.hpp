// The identifiers of the library's own resources: icons, cursors, menus and dialogs of the ready-made windows.
//
// resources.rc holds them; each menu and dialog comes in English and in Japanese under one identifier, and the system
// picks the language. Load them with the library's module handle:
//     LoadCursorA(static_cast<HINSTANCE>(inst_module_handle_get()), MAKEINTRESOURCEA(lens_cursor))
#pragma once

#include <windows.h>

namespace qm {

enum : WORD {
    hand_cursor = 100,  ///< dragging over an image window: pan and pixel-dump tracks
    lens_cursor = 101,  ///< the magnifier's track
    thumbnail_icon = 102,
    page_icon = 103,
    histogram_menu = 104,
    scanner_menu = 105,
    scan_settings_dialog = 106,
    scan_pages_dialog = 107,
};

}  // namespace qm
