// The page window's life, layout, painting and scrolling. Its input is in page_input.cpp, its pages in page_pages.cpp.
#include "gui/page_window.hpp"

#include <shellapi.h>

#include "core/arithmetic.hpp"
#include "core/error_stack.hpp"
#include "core/frame.hpp"
#include "gui/page_drawing.hpp"
#include "gui/strip_resources.hpp"
#include "gui/window_frame.hpp"

namespace qm {
namespace {

void fill_light(HDC context, const RECT& area) {
    FillRect(context, &area, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
}

void set_bar(HWND window, int bar, const page_bar& setting) {
    SCROLLINFO info{.cbSize = sizeof(SCROLLINFO),
                    .fMask = SIF_RANGE | SIF_PAGE,
                    .nMin = 0,
                    .nMax = setting.maximum,
                    .nPage = static_cast<UINT>(setting.page)};
    SetScrollInfo(window, bar, &info, TRUE);
    ShowScrollBar(window, bar, setting.is_shown);
}

void paint(HWND window, const page_window_record& record) {
    const paint_scope painting(window);
    if (!painting) return;
    const POINT scroll = page_scroll_position(window);
    SetWindowOrgEx(painting, scroll.x, scroll.y, nullptr);
    const RECT& area = painting.area();
    const pixel_box update = pixel_box{area.left, area.top, area.right, area.bottom}.moved(scroll.x, scroll.y);
    if (record.pages.empty()) {
        fill_light(painting, {update.left, update.top, update.right, update.bottom});
        return;
    }
    const page_grid grid = record.grid();
    const page_range range = page_rows_between(grid, update.top, update.bottom);
    for (int32_t index = range.first; index < range.end; ++index) {
        const pixel_box cell = page_cell(grid, index);
        if (page_frame_area(cell).meets(update)) page_draw(painting, record, index, index == record.pressed, update);
        if (page_title_strip(cell).meets(update)) page_draw_title(painting, record, index);
    }
}

void erase_around_grid(HWND window, const page_window_record& record, HDC context) {
    RECT client;
    GetClientRect(window, &client);
    const POINT scroll = page_scroll_position(window);
    for (const pixel_box& area :
         strip_erase_areas(record.grid().outline(), client.right, client.bottom, scroll.x, scroll.y)) {
        fill_light(context, {area.left, area.top, area.right, area.bottom});
    }
}

std::optional<page_scroll> scroll_request(WORD code) {
    switch (code) {
        case SB_LINEUP: return page_scroll::line_back;
        case SB_LINEDOWN: return page_scroll::line_on;
        case SB_PAGEUP: return page_scroll::page_back;
        case SB_PAGEDOWN: return page_scroll::page_on;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: return page_scroll::to_track;
        case SB_TOP: return page_scroll::to_start;
        case SB_BOTTOM: return page_scroll::to_end;
        case SB_ENDSCROLL: return page_scroll::done;
        default: return std::nullopt;
    }
}

void scroll(HWND window, const page_window_record& record, int bar, WPARAM request) {
    const std::optional<page_scroll> kind = scroll_request(LOWORD(request));
    if (!kind) return;
    SCROLLINFO info{.cbSize = sizeof(SCROLLINFO), .fMask = SIF_ALL};
    GetScrollInfo(window, bar, &info);
    const int32_t track = page_thumb_position(HIWORD(request), info.nTrackPos);
    const std::optional<int32_t> target =
        page_scroll_target(*kind, info.nPos, track, info.nMin, info.nMax, record.size.height);
    if (!target) return;
    const int32_t old_position = info.nPos;
    SetScrollPos(window, bar, *target, TRUE);
    const int32_t moved = saturated<int32_t>(int64_t{old_position} - GetScrollPos(window, bar));
    if (moved == 0) return;
    if (bar == SB_HORZ) {
        ScrollWindow(window, moved, 0, nullptr, nullptr);
    } else {
        ScrollWindow(window, 0, moved, nullptr, nullptr);
    }
    UpdateWindow(window);
}

void destroy(HWND window, page_window_record& record) {
    record.is_destroying = true;
    page_input_cancel(record);
    while (page_window_record* still = find_page_record(window)) {
        if (still->pages.empty()) break;
        page_remove(window, 1).ignore();
    }
    if (page_window_record* last = find_page_record(window)) {
        const mem_tag tag = last->tag;
        window_word_set(window, window_word::record, nullptr);
        mem_free_all(tag);
    }
}

LRESULT handle(HWND window, page_window_record& record, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_PAINT: paint(window, record); return 0;
        case WM_ERASEBKGND: erase_around_grid(window, record, reinterpret_cast<HDC>(w)); return 1;
        case WM_SIZE:
            if (!record.pages.empty() && record.pressed < 0 && !record.drag) page_window_lay_out(window);
            return 0;
        case WM_VSCROLL: scroll(window, record, SB_VERT, w); return 0;
        case WM_HSCROLL: scroll(window, record, SB_HORZ, w); return 0;
        case WM_LBUTTONDOWN: page_button_down(window, mouse_point(l), (w & MK_SHIFT) != 0); return 0;
        case WM_MOUSEMOVE: page_mouse_move(window, mouse_point(l)); return 0;
        case WM_LBUTTONUP: page_button_up(window, mouse_point(l)); return 0;
        case WM_CANCELMODE: page_input_cancel(record); return 0;
        case WM_KEYDOWN: page_key_press(window, w, true); return 0;
        case WM_KEYUP: page_key_press(window, w, false); return 0;
        case WM_DROPFILES: {
            const auto drop = reinterpret_cast<HDROP>(w);
            const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT file = 0; file < count && find_page_record(window); ++file) {
                char name[MAX_PATH + 1]{};
                if (DragQueryFileA(drop, file, name, MAX_PATH) == 0) continue;
                guarded([&] { return page_file_append(window, name); }).ignore();
            }
            DragFinish(drop);
            return 0;
        }
        case WM_DESTROY: destroy(window, record); return 0;
        default: return DefWindowProcA(window, message, w, l);
    }
}

}  // namespace

page_window_record* find_page_record(HWND window) {
    return find_word_record<page_window_record>(window, gui_class::page);
}

POINT page_scroll_position(HWND window) { return {GetScrollPos(window, SB_HORZ), GetScrollPos(window, SB_VERT)}; }

LRESULT CALLBACK page_window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    page_window_record* record = find_page_record(window);
    if (!record) return DefWindowProcA(window, message, w, l);
    return guarded(LRESULT{0}, [&] { return handle(window, *record, message, w, l); });
}

Result<HWND> page_window_create(HWND parent, uint32_t group, DWORD style, const char* title, int32_t x, int32_t y,
                                int32_t width, int32_t height) {
    page_window_record* record =
        QM_TRY(strip_window_create<page_window_record>(gui_class::page, parent, style, title, {x, y, width, height}));
    record->group = group;
    QM_TRY(strip_window_open(record->window, record, style));
    return record->window;
}

Status page_window_fit_parent(HWND window) {
    QM_TRY(require_word_record<page_window_record>(window, gui_class::page));
    RECT area{};
    if (const HWND parent = GetParent(window); parent && GetClientRect(parent, &area)) {
        SetWindowPos(window, nullptr, 0, 0, area.right, area.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        GetClientRect(window, &area);
    }
    const window_context context(window);
    if (context) fill_light(context, {0, 0, area.right, area.bottom});
    return {};
}

void page_window_lay_out(HWND window) {
    page_window_record* record = find_page_record(window);
    if (!record || record->is_laying_out) return;
    record->is_laying_out = true;
    // Showing or hiding a bar changes the client area; a few rounds settle it.
    RECT client{};
    for (int round = 0; round < 4; ++round) {
        GetClientRect(window, &client);
        const page_grid grid = page_grid_for(record->size, client.right, record->count());
        record->columns = grid.columns;
        record->rows = grid.rows;
        const page_bar across = page_horizontal_bar(grid, client.right);
        set_bar(window, SB_HORZ, across);
        set_bar(window, SB_VERT,
                page_vertical_bar(grid, client.bottom, across.is_shown, GetSystemMetrics(SM_CYHSCROLL)));
        RECT now{};
        GetClientRect(window, &now);
        if (now.right == client.right && now.bottom == client.bottom) break;
    }
    record->is_laying_out = false;
}

int32_t page_at_point(const page_window_record& record, POINT point) {
    const POINT scroll = page_scroll_position(record.window);
    return page_hit_test(record.grid(), saturated<int32_t>(int64_t{point.x} + scroll.x),
                         saturated<int32_t>(int64_t{point.y} + scroll.y));
}

}  // namespace qm
