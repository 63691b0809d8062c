// The page window: its record, its procedure and the workers of its exports.
//
// The record lives in window word 0 from creation to WM_DESTROY, under a memory tag of the window's own. Its pages are
// a vector in the record, so the record itself never moves; callbacks may insert or remove pages or destroy the window,
// so every step that calls one looks the record up again afterwards:
//
//     page_window_record* record = find_page_record(window);
//     if (!record) return {};  // a window of another kind, or one on its way out
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/memory.hpp"
#include "core/status.hpp"
#include "display/win32/gdi.hpp"
#include "gui/classes.hpp"
#include "gui/page_geometry.hpp"
#include "gui/window_frame.hpp"
#include "quillmark/page_window.h"

namespace qm {

struct page_entry {
    HQUIL image = nullptr;
    gdi_object<HBITMAP> thumbnail;
    int32_t bitmap_width = 0;
    int32_t bitmap_height = 0;
    std::optional<std::string> title;
    uint64_t serial = 0;      ///< tells an entry apart from those that take its place while a callback runs
    bool is_leaving = false;  ///< its delete callback has been called
};

/// A drag of a page in progress: the inverted drop frame, and the picture of the page that follows the mouse on the
/// screen, drawn and erased by exclusive-or.
struct page_drag {
    int32_t source = -1;
    int32_t target = -1;
    std::optional<pixel_box> target_frame;  ///< client coordinates, inverted while it is set
    pixel_box image_place;                  ///< screen coordinates
    HWND window = nullptr;
    HDC screen = nullptr;
    HDC window_context = nullptr;
    HDC picture_context = nullptr;
    gdi_object<HBITMAP> picture;
    HGDIOBJ previous_bitmap = nullptr;
    COLORREF previous_text = 0;
    COLORREF previous_background = 0;

    page_drag() = default;
    page_drag(const page_drag&) = delete;
    page_drag& operator=(const page_drag&) = delete;
    ~page_drag();

    void invert_target();
    void draw_picture();  ///< a second call erases it
};

struct page_window_record {
    explicit page_window_record(mem_tag owner) : tag(owner) {}

    const mem_tag tag;
    HWND parent = nullptr;
    HWND window = nullptr;
    uint32_t group = 0;
    page_thumbnail_size size;
    int32_t active = 0;
    int32_t pressed = -1;
    int32_t columns = 0;  ///< 0 until the first layout
    int32_t rows = 0;
    std::optional<page_drag> drag;
    gdi_object<HFONT> title_font;
    gdi_object<HPALETTE> palette;
    registered<QM_page_order_callback> on_order;
    registered<QM_page_select_callback> on_select;
    registered<QM_page_delete_callback> on_delete;
    std::vector<page_entry> pages;
    uint64_t next_serial = 1;
    bool is_destroying = false;
    bool is_laying_out = false;

    HWND palette_window = nullptr;
    int32_t drags_pages = 1;
    int32_t threshold = 50;

    int32_t count() const { return static_cast<int32_t>(pages.size()); }
    bool holds(int32_t page) const { return page >= 1 && page <= count(); }
    page_grid grid() const { return {.size = size, .count = count(), .columns = std::max(columns, 1), .rows = rows}; }
};

LRESULT CALLBACK page_window_procedure(HWND window, UINT message, WPARAM w, LPARAM l);

/// The record of a page window; null for any other window.
page_window_record* find_page_record(HWND window);

/// @name Workers of the exports; `page` counts from 1
/// @{
Result<HWND> page_window_create(HWND parent, uint32_t group, DWORD style, const char* title, int32_t x, int32_t y,
                                int32_t width, int32_t height);
Status page_window_fit_parent(HWND window);
void page_thumbnails_rebuild(HWND window, std::optional<int32_t> page);
Status page_insert(HWND window, HQUIL image, int32_t position);
Status page_remove(HWND window, int32_t page);
Status page_file_append(HWND window, const char* name);
/// Makes a page active and draws the titles that change; `tells` also draws it unpressed and tells the select callback.
void page_activate(HWND window, int32_t page, bool tells);
/// @}

/// Scrolls vertically so that the page (0-based) is in view and repaints; false when it was in view already.
bool page_bring_into_view(HWND window, int32_t index);

/// Sets the columns, rows and scroll bars for the client area as it is now.
void page_window_lay_out(HWND window);

/// The page (0-based) whose cell holds a point of the client area, or -1.
int32_t page_at_point(const page_window_record& record, POINT point);

/// The scroll positions, which shift document coordinates into client coordinates.
POINT page_scroll_position(HWND window);

/// Ends a press or a drag as if it had not begun: nothing moves and no callback is called.
void page_input_cancel(page_window_record& record);

/// The monochrome picture of a page that follows the mouse during a drag.
gdi_object<HBITMAP> page_drag_picture(const page_window_record& record, int32_t index);

/// @name Handlers of the window's input
/// @{
void page_button_down(HWND window, POINT point, bool has_shift);
void page_mouse_move(HWND window, POINT point);
void page_button_up(HWND window, POINT point);
void page_key_press(HWND window, WPARAM key, bool is_down);
/// @}

}  // namespace qm
