// The thumbnail window's record, creation and end, its procedure, and the layout, selection and scrolling that its
// other parts share.
#include "gui/thumbnail_window.hpp"

#include "gui/strip_resources.hpp"
#include "gui/window_frame.hpp"

namespace qm {
namespace {

/// What WM_GETDLGCODE answers: the arrows, Tab and every other key go to the window, not to a dialog.
constexpr LRESULT wants_all_keys = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;

// Gives a hidden bar the range 0 to 0, which also makes Windows bring its position back to 0.
// Otherwise thumbnail_scroll_position would go on shifting the cells by the offset of a bar that
// is no longer there. The position is not in the mask, so a shown bar keeps it as far as the new
// range allows.
void apply_bar(HWND window, int bar, const scroll_bar_setting& setting) {
    SCROLLINFO info{.cbSize = sizeof(SCROLLINFO), .fMask = SIF_RANGE | SIF_PAGE};
    info.nMax = setting.is_shown ? setting.maximum : 0;
    info.nPage = setting.is_shown ? static_cast<UINT>(setting.page) : 0;
    SetScrollInfo(window, bar, &info, TRUE);
    ShowScrollBar(window, bar, setting.is_shown);
}

void draw_in_window(const thumbnail_record& record, auto draw) {
    const window_context context(record.window);
    const POINT scroll = thumbnail_scroll_position(record);
    // The drawing functions work in layout coordinates. With the origin at the scroll position, a
    // cell at y 500 in a window scrolled by 300 appears at client y 200.
    SetWindowOrgEx(context, scroll.x, scroll.y, nullptr);
    draw(static_cast<HDC>(context));
}

// Runs on WM_DESTROY. The closing flag is set before any callback, so that takes_changes already
// refuses new items while the owner is being told of the deletions. The record's own memory stays,
// since the message being handled still holds it; record_use frees it later.
void destroy(thumbnail_record& record) {
    record.is_closing = true;
    thumbnail_cancel_press(record);

    // The callbacks may still ask about the items, which stay in place until all have been told.
    std::vector<uint64_t> identities;
    for (const thumbnail_item& item : record.items) identities.push_back(item.identity);
    for (const uint64_t identity : identities) {
        // The index is looked up anew for each call, because an earlier callback may have changed
        // the list. An identity that is no longer there is skipped.
        const std::optional<int32_t> index = thumbnail_find(record.items, identity);
        if (index && record.on_delete.function) record.on_delete.function(record.on_delete.user, record.window, *index);
    }
    // record_use later frees the memory by its tag and calls no destructor itself, so what the
    // members own is let go here.
    record.items.clear();
    record.title_font.reset();
    record.palette.reset();
    // Messages that follow WM_DESTROY, such as WM_NCDESTROY, then find no record and go to the
    // default procedure.
    window_word_set(record.window, window_word::record, nullptr);
}

LRESULT handle(thumbnail_record& record, UINT message, WPARAM w, LPARAM l) {
    const HWND window = record.window;
    switch (message) {
        case WM_PAINT: thumbnail_paint(record); return 0;
        // The 1 tells Windows that the background is done, so that painting does not ask for it
        // again.
        case WM_ERASEBKGND: thumbnail_erase(record, reinterpret_cast<HDC>(w)); return 1;
        case WM_SIZE:
            if (record.count() > 0) {
                thumbnail_lay_out(record);
                // A new width can change the number of columns and so move the cells, hence the
                // whole window is repainted with its background.
                InvalidateRect(window, nullptr, TRUE);
            }
            return 0;
        case WM_ACTIVATE:
            // The high word is nonzero for a minimized window, which has nothing to repaint.
            if (LOWORD(w) != WA_INACTIVE && HIWORD(w) == 0) InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_HSCROLL: thumbnail_scroll(record, SB_HORZ, w); return 0;
        case WM_VSCROLL: thumbnail_scroll(record, SB_VERT, w); return 0;
        case WM_KEYDOWN:
        case WM_KEYUP: thumbnail_keyboard(record, message, w); return 0;
        case WM_GETDLGCODE: return wants_all_keys;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: thumbnail_mouse(record, message, w, l); return 0;
        case WM_DROPFILES: thumbnail_drop(record, reinterpret_cast<HDROP>(w)); return 0;
        // The parent may refuse. If the window is destroyed, WM_DESTROY arrives nested inside this
        // message, while the record is still held by it.
        case WM_CLOSE: close_on_request(window, record.parent, close_request::thumbnail); return 0;
        case WM_DESTROY: destroy(record); return 0;
        default: return DefWindowProcA(window, message, w, l);
    }
}

}  // namespace

// Frees the record only when the last entry ends and the window has gone. For a WM_CLOSE that
// destroys the window, `uses` is 1, rises to 2 for the nested WM_DESTROY and falls back to 1,
// which frees nothing; the end of WM_CLOSE brings it to 0, and the record goes.
record_use::~record_use() {
    if (--record_.uses > 0 || !record_.is_closing) return;
    // The tag lies in the memory that is about to be freed, so it is copied out first.
    const mem_tag tag = record_.tag;
    mem_free_all(tag);
}

Result<thumbnail_record*> thumbnail_require(HWND window) {
    return require_word_record<thumbnail_record>(window, gui_class::thumbnail);
}

LRESULT CALLBACK thumbnail_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* record = static_cast<thumbnail_record*>(window_word_get(window, window_word::record));
    if (!record) {
        // A button released over a window of this class that holds no record is reported as a bad window.
        if (message == WM_LBUTTONUP || message == WM_RBUTTONUP) fail(QM_ERR_WINDOW_HANDLE, window).ignore();
        return DefWindowProcA(window, message, w, l);
    }
    // Held outside guarded, so that the record lasts until the handler has ended, in whichever
    // way.
    const record_use use(*record);
    return guarded(LRESULT{0}, [&] { return handle(*record, message, w, l); });
}

Status thumbnail_window_create(HWND parent, DWORD style, const char* title, const rect_xywh& frame, HWND* made) {
    const thumbnail_record* record =
        QM_TRY(strip_window_create<thumbnail_record>(gui_class::thumbnail, parent, style, title, frame));
    QM_TRY(strip_window_open(record->window, record, style));
    // Reached only when both steps above succeeded; after a failure the caller's handle is left as
    // it was.
    write_optional(made, record->window);
    return {};
}

POINT thumbnail_scroll_position(const thumbnail_record& record) {
    return {GetScrollPos(record.window, SB_HORZ), GetScrollPos(record.window, SB_VERT)};
}

pixel_box thumbnail_client_cell(const thumbnail_record& record, int32_t index) {
    const POINT scroll = thumbnail_scroll_position(record);
    // The reverse of the origin set in draw_in_window: here the cell itself is moved by the scroll
    // position. It relies on record.grid, so the layout must be up to date.
    return record.geometry().cell(record.grid.columns, index).moved(-scroll.x, -scroll.y);
}

// Recomputes the grid and both scroll bars from the client size, the geometry and the number of
// items. It has to run after any of these change, since thumbnail_client_cell takes the column
// count from the stored grid.
void thumbnail_lay_out(thumbnail_record& record) {
    RECT client{};
    GetClientRect(record.window, &client);
    record.grid = thumbnail_grid_shape(record.geometry(), client.right, record.count());
    const scroll_bar_setting across = thumbnail_horizontal_bar(record.geometry(), client.right);
    // The horizontal bar is settled first, because the vertical one is computed from whether that
    // bar is shown and how high it is.
    apply_bar(record.window, SB_HORZ, across);
    apply_bar(record.window, SB_VERT,
              thumbnail_vertical_bar(record.geometry(), record.grid, client.bottom, across.is_shown,
                                     GetSystemMetrics(SM_CYHSCROLL)));
}

// The area follows from the present layout and scroll position, so an item that is about to move
// has to be invalidated before the move to clear its old place.
void thumbnail_invalidate_item(const thumbnail_record& record, int32_t index, bool erases) {
    if (!record.holds(index)) return;
    const pixel_box cell = thumbnail_client_cell(record, index);
    for (const pixel_box& area : {record.geometry().cell_with_margins(cell), record.geometry().title_box(cell)}) {
        if (area.is_empty()) continue;
        const RECT rectangle = to_RECT(area);
        InvalidateRect(record.window, &rectangle, erases);
    }
}

void thumbnail_invalidate_all(const thumbnail_record& record, bool erases) { repaint_now(record.window, erases); }

void thumbnail_select(thumbnail_record& record, int32_t index) {
    if (!record.holds(index)) return;
    const int32_t previous = record.current;
    // With multiple selection the old item keeps its mark. Otherwise, going from item 2 to 5 takes
    // the mark from 2, and selecting 5 once more clears and sets its mark again and draws it once.
    // `previous` is checked because the list may have become shorter since it was set.
    if (!record.settings.has_multiple_selection && record.holds(previous)) {
        record.items[previous].state &= ~selected_mark;
    }
    record.current = index;
    record.items[index].state |= selected_mark;
    draw_in_window(record, [&](HDC context) {
        if (previous != index && record.holds(previous)) {
            thumbnail_draw_frame(record, context, previous);
            thumbnail_draw_title(record, context, previous);
        }
        thumbnail_draw_frame(record, context, index);
        thumbnail_draw_title(record, context, index);
    });
}

void thumbnail_redraw_item(const thumbnail_record& record, int32_t index, bool is_pressed, bool with_frame_and_title) {
    if (!record.holds(index)) return;
    draw_in_window(record, [&](HDC context) {
        if (with_frame_and_title) thumbnail_draw_frame(record, context, index);
        thumbnail_draw_item(record, context, index, is_pressed);
        if (with_frame_and_title) thumbnail_draw_title(record, context, index);
    });
}

void thumbnail_scroll_current_into_view(thumbnail_record& record) {
    if (!record.holds(record.current)) return;
    RECT client{};
    GetClientRect(record.window, &client);
    const int32_t position = GetScrollPos(record.window, SB_VERT);
    const std::optional<int32_t> wanted = thumbnail_scroll_to_show(
        record.geometry(), thumbnail_client_cell(record, record.current), client.bottom, position);
    // No value means that the view can stay, so nothing is repainted.
    if (!wanted) return;
    // SetScrollPos only moves the thumb: it sends no scroll message and shifts no pixels, so the
    // repaint is asked for here.
    SetScrollPos(record.window, SB_VERT, *wanted, TRUE);
    InvalidateRect(record.window, nullptr, TRUE);
}

void thumbnail_cancel_press(thumbnail_record& record) {
    // Read before the fields are cleared, as they are the only sign of a press or preview under
    // way.
    const bool had_capture = record.pressed >= 0 || record.popup;
    record.pressed = -1;
    // The handle is cleared before the window is destroyed, so that code run by the popup's last
    // messages no longer finds it in the record.
    if (record.popup) DestroyWindow(std::exchange(record.popup, nullptr));
    // Another window may have taken the capture meanwhile, and it must not lose it here.
    if (had_capture && GetCapture() == record.window) ReleaseCapture();
}

}  // namespace qm
