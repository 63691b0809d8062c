// The thumbnail window's answers to the mouse, the keyboard and its scroll bars.
#include "core/instance.hpp"
#include "gui/strip_windows.hpp"
#include "gui/thumbnail_keys.hpp"
#include "gui/thumbnail_window.hpp"
#include "gui/window_frame.hpp"

namespace qm {
namespace {

bool is_key_down(int key) { return GetKeyState(key) < 0; }

int32_t item_at(const thumbnail_record& record, POINT client) {
    const POINT scroll = thumbnail_scroll_position(record);
    return thumbnail_hit_test(record.geometry(), record.grid, record.count(), client.x + scroll.x, client.y + scroll.y);
}

/// Tells the mouse callback, and whether it took the event. The window may be gone afterwards.
bool mouse_callback_takes(thumbnail_record& record, int32_t event, WPARAM keys, POINT point, int32_t index) {
    const auto& [function, user] = record.on_mouse;
    return function && function(user, record.window, event, static_cast<uint32_t>(keys), point.x, point.y, index) != 0;
}

void open(thumbnail_record& record, int32_t index) {
    const auto& [function, user] = record.on_open;
    if (!function || !record.holds(index)) return;
    const thumbnail_item& item = record.items[index];
    function(user, record.window, item.file_name.c_str(), &item.source, item.page);
}

void invalidate_items(const thumbnail_record& record, const std::vector<int32_t>& indices) {
    for (const int32_t index : indices) thumbnail_invalidate_item(record, index, false);
}

void show_preview(thumbnail_record& record, int32_t index, POINT client) {
    const thumbnail_item& item = record.items[index];
    POINT centre = client;
    ClientToScreen(record.window, &centre);
    const int32_t width = item.preview_size.width + 4;
    const int32_t height = item.preview_size.height + 4;
    const HWND popup = CreateWindowExA(0, gui_class_name(gui_class::thumbnail_popup), nullptr, WS_POPUP,
                                       centre.x - width / 2, centre.y - height / 2, width, height, record.window,
                                       nullptr, static_cast<HINSTANCE>(inst_module_handle_get()), nullptr);
    if (!popup) return;
    window_word_set(popup, window_word::record, &record);
    window_word_set(popup, window_word::second, reinterpret_cast<const void*>(intptr_t{index}));
    ShowWindow(popup, SW_SHOWNOACTIVATE);
    record.popup = popup;
    SetCapture(record.window);
}

/// Selects on a press without Shift.
void select_on_press(thumbnail_record& record, int32_t index, WPARAM keys) {
    const bool has_control = keys & MK_CONTROL;
    if (!record.settings.has_multiple_selection) return thumbnail_select(record, index);
    if (has_control) {
        record.items[index].state ^= selected_mark;
        record.current = index;
    } else {
        thumbnail_clear_selection(record.items);
        record.items[index].state |= selected_mark;
        record.current = index;
    }
    InvalidateRect(record.window, nullptr, FALSE);
}

void left_press(thumbnail_record& record, WPARAM keys, POINT point) {
    if (record.count() == 0 || record.pressed >= 0 || record.popup) return;
    if (mouse_callback_takes(record, QM_THUMBNAIL_LEFT_PRESS, keys, point, item_at(record, point))) return;
    // The callback may have changed the items, or closed the window.
    if (record.is_closing || record.pressed >= 0 || record.popup) return;
    const int32_t index = item_at(record, point);
    if (index < 0) return;

    if (keys & MK_SHIFT) {
        if (record.settings.has_previews) show_preview(record, index, point);
        return;
    }
    select_on_press(record, index, keys);
    thumbnail_redraw_item(record, index, true, false);
    SetCapture(record.window);
    record.pressed = index;
}

void left_release(thumbnail_record& record, WPARAM keys, POINT point) {
    const int32_t index = item_at(record, point);
    // A callback that takes the release keeps the click from the window, but the press and the preview end all the
    // same, or they would hold the mouse for good.
    const bool is_taken = mouse_callback_takes(record, QM_THUMBNAIL_RELEASE, keys, point, index);
    if (record.is_closing) return;
    if (record.popup) {
        DestroyWindow(std::exchange(record.popup, nullptr));
        ReleaseCapture();
        return;
    }
    const int32_t pressed = std::exchange(record.pressed, -1);
    if (pressed < 0) return;
    thumbnail_redraw_item(record, pressed, false, false);
    ReleaseCapture();
    if (!is_taken && item_at(record, point) == pressed) open(record, pressed);
}

std::optional<thumbnail_key> key_of(WPARAM key) {
    switch (key) {
        case VK_TAB: return thumbnail_key::tab;
        case VK_LEFT: return thumbnail_key::left;
        case VK_RIGHT: return thumbnail_key::right;
        case VK_UP: return thumbnail_key::up;
        case VK_DOWN: return thumbnail_key::down;
        case VK_HOME: return thumbnail_key::home;
        case VK_END: return thumbnail_key::end;
        default: return std::nullopt;
    }
}

void move_by_key(thumbnail_record& record, thumbnail_key key) {
    const key_state state{.has_shift = is_key_down(VK_SHIFT),
                          .has_caps_lock = (GetKeyState(VK_CAPITAL) & 1) != 0,
                          .has_multiple_selection = record.settings.has_multiple_selection != 0};
    const key_move move = thumbnail_key_move(key, state, record.current, record.count(), record.grid.columns);
    switch (move.selection.what) {
        case selection_change::clear: invalidate_items(record, thumbnail_clear_selection(record.items)); break;
        case selection_change::toggle: {
            thumbnail_toggle_selection(record.items, move.selection.first, move.selection.last);
            for (int32_t index = move.selection.first; index <= move.selection.last; ++index) {
                thumbnail_invalidate_item(record, index, false);
            }
            break;
        }
        case selection_change::none: break;
    }
    thumbnail_select(record, move.current);
    thumbnail_scroll_current_into_view(record);
}

bool is_press_key(WPARAM key) { return key == VK_RETURN || key == VK_SPACE; }

}  // namespace

void thumbnail_mouse(thumbnail_record& record, UINT message, WPARAM keys, LPARAM l) {
    const POINT point = mouse_point(l);
    switch (message) {
        case WM_LBUTTONDOWN: return left_press(record, keys, point);
        case WM_LBUTTONUP: return left_release(record, keys, point);
        case WM_RBUTTONDOWN:
            if (record.count() > 0 && record.pressed < 0) {
                mouse_callback_takes(record, QM_THUMBNAIL_RIGHT_PRESS, keys, point, item_at(record, point));
            }
            return;
        case WM_RBUTTONUP:
            mouse_callback_takes(record, QM_THUMBNAIL_RELEASE, keys, point, item_at(record, point));
            return;
        default: return;
    }
}

void thumbnail_keyboard(thumbnail_record& record, UINT message, WPARAM key) {
    if (message == WM_KEYUP) {
        if (!is_press_key(key) || record.pressed < 0) return;
        const int32_t pressed = std::exchange(record.pressed, -1);
        thumbnail_redraw_item(record, pressed, false, false);
        ReleaseCapture();
        return open(record, pressed);
    }
    if (record.count() == 0 || record.pressed >= 0 || record.popup) return;
    if (is_press_key(key)) {
        if (!record.holds(record.current)) return;
        thumbnail_redraw_item(record, record.current, true, false);
        SetCapture(record.window);
        record.pressed = record.current;
        return;
    }
    if (const std::optional<thumbnail_key> moving = key_of(key)) move_by_key(record, *moving);
}

void thumbnail_scroll(thumbnail_record& record, int bar, WPARAM w) {
    const HWND window = record.window;
    SCROLLINFO info{.cbSize = sizeof(SCROLLINFO), .fMask = SIF_ALL};
    const bool has_info = GetScrollInfo(window, bar, &info) != 0;
    const int32_t base = record.geometry().box_height;
    const int32_t old_position = GetScrollPos(window, bar);
    int64_t position = old_position;
    switch (LOWORD(w)) {
        case SB_LINEUP: position -= strip_line_step(base); break;
        case SB_LINEDOWN: position += strip_line_step(base); break;
        case SB_PAGEUP: position -= strip_page_step(base); break;
        case SB_PAGEDOWN: position += strip_page_step(base); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            // The message carries 16 bits; the vertical bar's own 32-bit track position reaches every row. It is taken
            // when it agrees with the message, which a position sent by a program need not.
            position = HIWORD(w);
            if (bar == SB_VERT && has_info && (info.nTrackPos & 0xFFFF) == HIWORD(w)) position = info.nTrackPos;
            break;
        case SB_TOP: position = info.nMin; break;
        case SB_BOTTOM: position = info.nMax; break;
        default: return;
    }
    SetScrollPos(window, bar, saturated<int32_t>(position), TRUE);
    const int32_t new_position = GetScrollPos(window, bar);
    const int32_t moved = old_position - new_position;
    if (bar == SB_VERT) {
        ScrollWindow(window, 0, moved, nullptr, nullptr);
    } else {
        ScrollWindow(window, moved, 0, nullptr, nullptr);
    }
    UpdateWindow(window);
}

}  // namespace qm
