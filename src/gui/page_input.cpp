// The page window's mouse and keyboard: pressing a page, dragging one to another place, and the keys that move the
// active page.
#include "core/arithmetic.hpp"
#include "gui/page_drawing.hpp"
#include "gui/page_window.hpp"
#include "gui/strip_resources.hpp"
#include "gui/window_frame.hpp"

namespace qm {
namespace {

// Page cells are in document coordinates, so the current scroll position is taken off: a cell
// whose left edge is 5 lies at -35 when the window is scrolled 40 to the right. The result holds
// only until the next scroll.
pixel_box client_cell(const page_window_record& record, int32_t index) {
    const POINT scroll = page_scroll_position(record.window);
    return page_cell(record.grid(), index).moved(-scroll.x, -scroll.y);
}

// Paints through a context of its own instead of invalidating, so the pressed or released look
// shows at once and not with the next paint message.
void draw_page_now(const page_window_record& record, int32_t index, bool is_pressed) {
    const document_context context(record);
    page_draw(context, record, index, is_pressed, std::nullopt);
}

// The capture brings the button's release here even when the mouse has left the window. The index
// in pressed tells the release which page it belongs to; Return and Space use the same state.
void press(page_window_record& record, int32_t index) {
    draw_page_now(record, index, true);
    SetCapture(record.window);
    record.pressed = index;
}

/// Lets go of a press; the page is drawn as it was.
void unpress(page_window_record& record) {
    // Cleared first, because ReleaseCapture sends WM_CAPTURECHANGED before it returns, and code
    // reached from there must find no press under way.
    const int32_t index = std::exchange(record.pressed, -1);
    if (index >= 0 && index < record.count()) draw_page_now(record, index, false);
    ReleaseCapture();
}

void tell_selected(HWND window, int32_t index) {
    page_window_record* record = find_page_record(window);
    if (!record || index < 0 || index >= record->count()) return;
    // The callback is copied out and its arguments are read before the call. Nothing in the record
    // is touched afterwards, so the callback may close the window. Page numbers given to it start
    // at 1.
    if (const auto on_select = record->on_select; on_select.function) {
        on_select.function(on_select.user, window, record->pages[index].image, index + 1);
    }
}

// A drag begins with its own page as the target. The frame and the picture are drawn by inverting
// pixels, so whatever is drawn here must be drawn once more at the same place to vanish.
void start_drag(page_window_record& record, int32_t index) {
    page_drag& drag = record.drag.emplace();
    drag.window = record.window;
    drag.source = drag.target = index;
    const pixel_box box = page_drag_box(client_cell(record, index));
    drag.window_context = GetDC(record.window);
    drag.target_frame = box;
    drag.invert_target();

    drag.screen = GetDC(nullptr);
    drag.picture = page_drag_picture(record, index);
    drag.picture_context = CreateCompatibleDC(drag.screen);
    if (drag.picture_context && drag.picture)
        drag.previous_bitmap = SelectObject(drag.picture_context, drag.picture.get());
    // When a monochrome bitmap is copied to a colour context, its 0 bits take the text colour and
    // its 1 bits the background colour. Black parts of the page thus become white, which inverts
    // the screen under them, and white parts become black, which leaves it as it was.
    drag.previous_text = SetTextColor(drag.screen, RGB(255, 255, 255));
    drag.previous_background = SetBkColor(drag.screen, RGB(0, 0, 0));
    POINT corner{box.left, box.top};
    ClientToScreen(record.window, &corner);
    // Only the corner is converted to screen coordinates, and the box moves by the difference: a
    // left edge of 6 that maps to 206 shifts the box by 200 and keeps its size.
    drag.image_place = box.moved(corner.x - box.left, corner.y - box.top);
    drag.draw_picture();
    SetCapture(record.window);
}

/// While the mouse is outside the client area the window scrolls one line towards it.
std::optional<std::pair<UINT, WPARAM>> edge_scroll(HWND window, POINT point) {
    RECT client;
    GetClientRect(window, &client);
    // The first side that matches wins, so a point beyond a corner, such as (-4, -9), scrolls
    // sideways only. The right and bottom edges are exclusive: in a client area 400 wide, x = 400
    // is already outside.
    if (point.x < 0) return std::pair{UINT{WM_HSCROLL}, WPARAM{SB_LINEUP}};
    if (point.x >= client.right) return std::pair{UINT{WM_HSCROLL}, WPARAM{SB_LINEDOWN}};
    if (point.y < 0) return std::pair{UINT{WM_VSCROLL}, WPARAM{SB_LINEUP}};
    if (point.y >= client.bottom) return std::pair{UINT{WM_VSCROLL}, WPARAM{SB_LINEDOWN}};
    return std::nullopt;
}

void drag_to(HWND window, page_window_record& record, page_drag& drag, POINT point) {
    if (const auto request = edge_scroll(window, point)) {
        // The frame and the picture come off before the scroll, which would otherwise carry
        // inverted pixels along or paint over them, and the next inversion would leave marks. With
        // the target at -1, letting go out here moves no page.
        drag.invert_target();
        drag.target_frame.reset();
        drag.target = -1;
        drag.draw_picture();
        SendMessageA(window, request->first, request->second, 0);
        // The record and its drag are looked up again, since handling the scroll message may have
        // ended either.
        if (page_window_record* still = find_page_record(window); still && still->drag) still->drag->draw_picture();
        return;
    }

    if (const int32_t target = page_at_point(record, point); target != drag.target) {
        // The old frame is erased while target_frame still holds it. The picture may stay on the
        // screen meanwhile, because inversions give the same result in any order.
        drag.invert_target();
        drag.target = target;
        drag.target_frame.reset();
        if (target >= 0) {
            drag.target_frame = page_drag_box(client_cell(record, target));
            drag.invert_target();
        }
    }
    POINT centre = point;
    ClientToScreen(window, &centre);
    const pixel_box place = drag.image_place;
    // Erases the picture at its old place, so this must come before image_place changes. The
    // picture is then centred on the pointer: a place from 100 to 188 has its middle at 144, and a
    // pointer at 150 moves it by 6.
    drag.draw_picture();
    drag.image_place = place.moved(centre.x - (place.left + (place.right - place.left) / 2),
                                   centre.y - (place.top + (place.bottom - place.top) / 2));
    drag.draw_picture();
}

// Source and target come by value because the first statement destroys the drag that held them.
// The caller has already erased the frame and the picture, which need the drag's contexts.
void finish_drag(HWND window, page_window_record& record, int32_t source, int32_t target) {
    record.drag.reset();
    ReleaseCapture();
    if (target < 0 || target == source || source >= record.count() || target >= record.count()) return;

    auto& pages = record.pages;
    // The page lands at the target's index and those between close up. With pages A B C D E,
    // moving 1 to 3 gives A C D B E, and moving 3 to 1 gives A D B C E.
    if (source < target) {
        std::rotate(pages.begin() + source, pages.begin() + source + 1, pages.begin() + target + 1);
    } else {
        std::rotate(pages.begin() + target, pages.begin() + source, pages.begin() + source + 1);
    }
    if (const auto on_order = record.on_order; on_order.function) on_order.function(on_order.user, window);
    // The callback may have destroyed the window, so only the handle is used from here on.
    if (IsWindow(window)) repaint_now(window, true);
}

std::optional<page_key> moving_key(WPARAM key) {
    switch (key) {
        case VK_TAB: return page_key::tab;
        case VK_HOME: return page_key::home;
        case VK_END: return page_key::end;
        case VK_LEFT: return page_key::left;
        case VK_RIGHT: return page_key::right;
        case VK_UP: return page_key::up;
        case VK_DOWN: return page_key::down;
        default: return std::nullopt;
    }
}

// While this holds, new presses and moving keys are ignored, so a press or drag keeps the page it
// began with.
bool is_pressing(const page_window_record& record) { return record.pressed >= 0 || record.drag.has_value(); }

void move_active(HWND window, page_window_record& record, page_key key) {
    // GetKeyState is negative while a key is down, and its lowest bit is set while a toggle key is
    // on.
    const bool is_reversed = GetKeyState(VK_SHIFT) < 0 || (GetKeyState(VK_CAPITAL) & 1) != 0;
    const std::optional<int32_t> target =
        page_key_target(key, is_reversed, record.active, record.count(), record.columns);
    if (!target) return;
    // Activation counts pages from 1, bringing into view from 0.
    page_activate(window, *target + 1, false);
    page_bring_into_view(window, *target);
}

}  // namespace

// The bitmap must leave its context before the picture member, destroyed after this body, deletes
// it: GDI does not delete a bitmap that is still selected.
page_drag::~page_drag() {
    if (screen) {
        SetTextColor(screen, previous_text);
        SetBkColor(screen, previous_background);
        ReleaseDC(nullptr, screen);
    }
    if (picture_context) {
        if (previous_bitmap) SelectObject(picture_context, previous_bitmap);
        DeleteDC(picture_context);
    }
    if (window_context) ReleaseDC(window, window_context);
}

void page_drag::invert_target() {
    if (!target_frame || !window_context) return;
    const RECT frame = to_RECT(*target_frame);
    InvertRect(window_context, &frame);
}

void page_drag::draw_picture() {
    // Without a selected bitmap nothing is drawn, and the later erasing call does nothing either,
    // so the pairs stay matched.
    if (!screen || !picture_context || !previous_bitmap) return;
    BitBlt(screen, image_place.left, image_place.top, image_place.right - image_place.left,
           image_place.bottom - image_place.top, picture_context, 0, 0, SRCINVERT);
}

// Erases first, while the drag still owns its contexts, and leaves the page order alone. Insertion
// and removal call this before they change the list, because the press and the drag hold indexes
// into it.
void page_input_cancel(page_window_record& record) {
    if (record.drag) {
        record.drag->invert_target();
        record.drag->draw_picture();
        record.drag.reset();
        ReleaseCapture();
    }
    if (record.pressed >= 0) unpress(record);
}

void page_button_down(HWND window, POINT point, bool has_shift) {
    page_window_record* record = find_page_record(window);
    if (!record || record->pages.empty() || is_pressing(*record)) return;
    const int32_t index = page_at_point(*record, point);
    if (index < 0) return;
    // Activation comes first, so its title painting is over before the drag inverts anything. It
    // does not tell the caller; that waits for the release.
    if (index != record->active) page_activate(window, index + 1, false);
    if (has_shift && record->drags_pages) {
        start_drag(*record, index);
    } else {
        press(*record, index);
    }
}

void page_mouse_move(HWND window, POINT point) {
    page_window_record* record = find_page_record(window);
    if (record && record->drag) drag_to(window, *record, *record->drag, point);
}

void page_button_up(HWND window, POINT point) {
    page_window_record* record = find_page_record(window);
    if (!record) return;
    if (page_drag* drag = record->drag ? &*record->drag : nullptr) {
        drag->invert_target();
        drag->draw_picture();
        finish_drag(window, *record, drag->source, drag->target);
    } else if (record->pressed >= 0) {
        const int32_t index = record->pressed;
        unpress(*record);
        // Letting go over another page, or over none, cancels the selection.
        if (page_at_point(*record, point) == index) tell_selected(window, index);
    }
}

void page_key_press(HWND window, WPARAM key, bool is_down) {
    page_window_record* record = find_page_record(window);
    if (!record || record->pages.empty()) return;

    if (key == VK_RETURN || key == VK_SPACE) {
        // A held key repeats its key-down message; the repeats find the page pressed already and
        // do nothing.
        if (is_down && !is_pressing(*record) && record->active >= 0) {
            press(*record, record->active);
        } else if (!is_down && record->pressed >= 0) {
            const int32_t index = record->pressed;
            unpress(*record);
            tell_selected(window, index);
            page_bring_into_view(window, index);
        }
        return;
    }
    if (key == VK_DELETE) {
        // No test for a press or drag is needed, since page_remove cancels both. The record may be
        // gone after this call.
        if (is_down && record->active >= 0) page_remove(window, record->active + 1).ignore();
        return;
    }
    const std::optional<page_key> move = moving_key(key);
    if (!move || is_pressing(*record)) return;
    // Home and End also act when the key is released; coming after the key-down, this leads to the
    // same page again.
    if (is_down || *move == page_key::home || *move == page_key::end) move_active(window, *record, *move);
}

}  // namespace qm
