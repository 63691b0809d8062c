#include "gui/strip_resources.hpp"

#include <shellapi.h>

namespace qm {

void fill_box(HDC context, const pixel_box& box, int stock_brush) {
    if (box.is_empty()) return;
    const RECT area = to_RECT(box);
    FillRect(context, &area, static_cast<HBRUSH>(GetStockObject(stock_brush)));
}

gdi_object<HPALETTE> strip_palette_create() { return OS_dspl_palette_create(strip_palette_entries()); }

gdi_object<HFONT> strip_title_font_create() {
    LOGFONTA description{};
    description.lfHeight = -10;
    description.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    return gdi_object<HFONT>(CreateFontIndirectA(&description));
}

Status strip_window_open(HWND window, const void* record, DWORD style) {
    // From here on the window's destruction frees the record.
    window_word_set(window, window_word::record, record);
    return fill_or_destroy(window, [&] {
        DragAcceptFiles(window, TRUE);
        ShowScrollBar(window, SB_BOTH, FALSE);
        if (!(style & WS_CHILD) || (style & WS_VISIBLE)) {
            ShowWindow(window, SW_SHOW);
            SetFocus(window);
        }
    });
}

}  // namespace qm
