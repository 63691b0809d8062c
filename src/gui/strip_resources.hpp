// The GDI objects and the loading loop that the thumbnail window and the page window share. See strip_windows.hpp for
// the arithmetic they share.
//
//     record.palette = strip_palette_create();
//     strip_pages_load(window, 1, pages, [&](int32_t page) { return iQM_load(...); },
//                      [&](owned_image image, int32_t page) { return append(image) ? loading::goes_on : loading::stops;
//                      });
#pragma once

#include <windows.h>

#include <cstdint>

#include "display/win32/gdi.hpp"
#include "gui/strip_windows.hpp"
#include "gui/window_frame.hpp"
#include "image/image.hpp"
#include "image/rect.hpp"

namespace qm {

inline RECT to_RECT(const pixel_box& box) { return {box.left, box.top, box.right, box.bottom}; }
inline pixel_box to_box(const RECT& area) { return {area.left, area.top, area.right, area.bottom}; }

/// Fills the box with a stock brush (LTGRAY_BRUSH ...); an empty box is left alone.
void fill_box(HDC context, const pixel_box& box, int stock_brush);

/// A logical palette of strip_palette_entries(), or null when the system refuses.
gdi_object<HPALETTE> strip_palette_create();

/// The font of the titles under the pictures: ten pixels high, of variable pitch and without serifs.
gdi_object<HFONT> strip_title_font_create();

/// The last steps of making a thumbnail or page window: word 0 takes its record, it accepts dropped files, starts
/// without scroll bars, and is shown with the focus unless `style` makes it a hidden child. When one of its messages
/// fails meanwhile, the window and its record are destroyed.
Status strip_window_open(HWND window, const void* record, DWORD style);

/// Makes a thumbnail or page window of this outer size, not yet visible, with its record (Record(tag), under a tag of
/// its own), which holds its parent, title font and palette. The caller completes the record and then opens the window
/// with strip_window_open.
template <class Record>
Result<Record*> strip_window_create(gui_class id, HWND parent, DWORD style, const char* title, const rect_xywh& frame) {
    Record* record = QM_TRY(create_record_window<Record>({.id = id,
                                                          .title = title,
                                                          .style = style & ~DWORD{WS_VISIBLE},
                                                          .placement = {frame.x, frame.y, frame.width, frame.height},
                                                          .parent = parent,
                                                          .sizes_client = false}));
    record->parent = parent;
    record->title_font = strip_title_font_create();
    record->palette = strip_palette_create();
    return record;
}

enum class loading { goes_on, stops };

/// Loads the pages `first` to `last` of a file one by one and hands each to `append`. A page that fails is skipped and
/// its records stay on the stack, so that a bad page neither stops the others nor goes unreported. Loading stops when
/// `append` says so, or when Escape was pressed in the window by the time a page has been appended.
template <class Load, class Append>
loading strip_pages_load(HWND window, int32_t first, int32_t last, Load&& load, Append&& append) {
    for (int32_t page = first; page <= last; ++page) {
        Result<owned_image> image = load(page);
        if (image.failed()) continue;
        if (append(std::move(image).value(), page) == loading::stops || escape_pressed(window)) return loading::stops;
    }
    return loading::goes_on;
}

}  // namespace qm
