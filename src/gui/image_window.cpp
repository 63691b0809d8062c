/*
 * Binds an image and a display group to a window through a record held in a window property, and
 * answers the window's messages from that record. Windows of the library's class arrive through
 * image_window_procedure and subclassed application windows through on_message; both end in the
 * same handler. Associating makes or reuses the record, and detaching unhooks and frees it. A hook
 * or callback may end the binding in the middle of a message, so the paint case works from a copy
 * afterwards and the destroy case looks the record up again.
 */
#include "gui/image_window.hpp"

#include <algorithm>
#include <array>

#include "core/frame.hpp"
#include "core/settings.hpp"
#include "display/scrolling.hpp"
#include "display/win32/device_bitmaps.hpp"
#include "display/win32/render.hpp"
#include "display/zoom.hpp"
#include "gui/animation.hpp"
#include "gui/caller_error.hpp"
#include "gui/window_frame.hpp"
#include "image/image.hpp"

namespace qm {
namespace {

// The exported functions read the property under the same literal for their error details, so the
// two have to change together.
constexpr char record_property[] = "QUIL1";
constexpr char paint_message_name[] = "QUILPaintEventMsg";
constexpr double zoom_step = 0.2;
constexpr double smallest_zoom = 0.01;

/// Every record that exists, so that a property that merely holds some address is never taken for one.
std::vector<GUI_window_record*> live_records;

struct key_scroll {
    WPARAM key;
    UINT message;
    WPARAM code;
};

// Home and End page sideways, as they always have.
constexpr std::array<key_scroll, 8> key_scrolls{{
    {VK_PRIOR, WM_VSCROLL, SB_PAGEUP},
    {VK_NEXT, WM_VSCROLL, SB_PAGEDOWN},
    {VK_HOME, WM_HSCROLL, SB_PAGEUP},
    {VK_END, WM_HSCROLL, SB_PAGEDOWN},
    {VK_LEFT, WM_HSCROLL, SB_LINEUP},
    {VK_RIGHT, WM_HSCROLL, SB_LINEDOWN},
    {VK_UP, WM_VSCROLL, SB_LINEUP},
    {VK_DOWN, WM_VSCROLL, SB_LINEDOWN},
}};

/// The button messages that the mouse hook is told of: the left and right buttons' alone.
bool is_button_message(UINT message) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK: return true;
        default: return false;
    }
}

void paint(GUI_window_record& record, HWND window) {
    const paint_scope painting(window);
    if (!record.painting_on) return;  // EndPaint validates the update region
    image_record* image = find_image(record.image);
    if (!image) return;
    // Without animation frames the image is rendered straight into the paint context; otherwise
    // animation_paint draws the image and its frames for the painted area.
    if (record.frame_groups.empty()) {
        dspl_image_render({*image, record.group, window, painting}).ignore();
        return;
    }
    animation_paint(record, *image, painting, painting.area());
}

// The step is added to both factors, not multiplied, so {1.0, 0.5} becomes {1.2, 0.7}. Zooming out
// stops at the floor: 0.1 - 0.2 would be negative and becomes 0.01.
void zoom_by(GUI_window_record& record, image_record& image, HWND window, double step) {
    const display_view view{image, record.group, window};
    const QM_point_d zoom = dspl_zoom_effective_get(image, dspl_settings_prepare(view));
    const auto next = [&](double factor) { return std::max(factor + step, smallest_zoom); };
    dspl_zoom_set(image, record.group, QM_ZOOM_BOTH, {next(zoom.x), next(zoom.y)});
    repaint_now(window, false);
}

/// The window mouse hook: a zero answer takes the message.
bool mouse_hook_takes(const GUI_window_record& record, HWND window, UINT message, WPARAM w, LPARAM l) {
    const auto notify = hook<QM_window_mouse_hook>(QM_HOOK_WINDOW_MOUSE);
    if (!notify || record.hooks_off) return false;
    const POINT point = mouse_point(l);
    // The message sits in the low half and the key flags in the high half: WM_LBUTTONDOWN (0x0201)
    // with the left button and Shift held (0x0005) gives 0x00050201.
    const uint32_t message_and_keys = (message & 0xFFFF) | static_cast<uint32_t>(LOWORD(w)) << 16;
    return notify(record.image, record.group, window, message_and_keys, point.x, point.y) == 0;
}

/// The window cursor hook: a zero answer means that the hook set the cursor.
bool cursor_hook_sets(const GUI_window_record& record, HWND window) {
    const auto notify = hook<QM_window_cursor_hook>(QM_HOOK_WINDOW_CURSOR);
    if (!notify || record.hooks_off) return false;
    POINT cursor{};
    // WM_SETCURSOR carries no position, so the cursor is asked for in screen coordinates and
    // converted to the window's.
    GetCursorPos(&cursor);
    ScreenToClient(window, &cursor);
    return notify(record.image, record.group, window, cursor.x, cursor.y) == 0;
}

LRESULT handle(GUI_window_record& record, HWND window, UINT message, WPARAM w, LPARAM l, const pass_on& next) {
    // Null when the handle no longer names an image. The binding outlives the image, so the cases
    // below test for it.
    image_record* image = find_image(record.image);
    switch (message) {
        case WM_PAINT: {
            // A draw hook may end the binding while the window paints.
            const UINT paint_message = record.paint_message;
            paint(record, window);
            // The application gets the registered message in place of WM_PAINT, because the update
            // region is already validated by then.
            if (next.reaches_application()) next(paint_message, 0, 0);
            return 0;
        }
        case WM_ERASEBKGND:
            // Claims the background as erased, so it does not flash up before the image covers it.
            if (image) return 1;
            return next(message, w, 0);
        case WM_SIZE:
            if (record.resize_on && image) OS_dspl_invalidate(window, nullptr);
            return next();
        case WM_HSCROLL:
        case WM_VSCROLL:
            if (image) {
                const int32_t bar = message == WM_HSCROLL ? QM_SCROLL_BAR_HORIZONTAL : QM_SCROLL_BAR_VERTICAL;
                dspl_scroll_message({*image, record.group, window}, bar, LOWORD(w));
            }
            return next();
        case WM_KEYDOWN:
            if (record.keyboard_on) {
                const auto scroll = std::ranges::find(key_scrolls, w, &key_scroll::key);
                // Posted, not sent, so the key goes through the same scroll case as the scroll
                // bar, and a subclassed application sees it too. Page Down, for example, arrives
                // as WM_VSCROLL with SB_PAGEDOWN.
                if (scroll != key_scrolls.end()) PostMessageA(window, scroll->message, scroll->code, 0);
            }
            return next();
        case WM_CHAR:
            if (record.keyboard_on && image && (w == '+' || w == '-')) {
                zoom_by(record, *image, window, w == '+' ? zoom_step : -zoom_step);
            }
            // Only the character and the repeat count go on.
            return next(message, w, l & 0xFFFF);
        case WM_SETCURSOR:
            if (LOWORD(l) == HTCLIENT && cursor_hook_sets(record, window)) return TRUE;
            // With no application procedure behind it, TRUE ends the handling here, and the
            // default procedure does not put the class cursor back.
            return next.reaches_application() ? next() : TRUE;
        case WM_TIMER:
            // While an error waits for the caller, the tick is passed on and the animation does
            // not advance.
            if (w == animation_timer && !error_waits_for_caller()) {
                animation_step(record, window);
                return 0;
            }
            return next(message, w, 0);
        case WM_QUERYNEWPALETTE:
            if (image) OS_dspl_palette_realize({*image, record.group, window}, QM_PALETTE_FOREGROUND).status().ignore();
            return 1;
        case WM_PALETTECHANGED:
            // The window's own realisation can cause this message too; reacting to it would loop.
            if (image && reinterpret_cast<HWND>(w) != window) {
                OS_dspl_palette_realize({*image, record.group, window}, QM_PALETTE_BACKGROUND).status().ignore();
            }
            return 0;
        case WM_DESTROY:
            // Called while the window is still bound, so the callback can still use the record
            // through the exported functions.
            if (record.destroy_callback) record.destroy_callback(record.destroy_user, record.image, window);
            // The callback may have let the window go itself, which freed the record.
            if (find_window_record(window)) iQM_GUI_window_associate(nullptr, 0, window, 0).ignore();
            return next(message, 0, 0);
        default:
            if (is_button_message(message) && mouse_hook_takes(record, window, message, w, l)) return 0;
            return next();
    }
}

/// The answers of the library's own class for a window that has lost its record.
LRESULT handle_unbound(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_PAINT: {
            // Nothing is drawn, but the update region has to be validated or WM_PAINT would keep
            // coming.
            const paint_scope painting(window);
            return 0;
        }
        case WM_ERASEBKGND:
        case WM_QUERYNEWPALETTE: return 0;
        case WM_SETCURSOR: return TRUE;
        default: return DefWindowProcA(window, message, w, l);
    }
}

bool is_library_class(HWND window) {
    // The start decides, so that classes named after the library's own are not subclassed either.
    std::array<char, 40> name{};
    // A longer name is cut to 39 characters, which does not matter for a test of its start. If the
    // call fails, the buffer stays empty and does not match.
    GetClassNameA(window, name.data(), static_cast<int>(name.size()));
    return std::string_view(name.data()).starts_with(gui_class_name(gui_class::image));
}

// A window that is already bound keeps its record, and with it its animation frames, destroy
// callback and keyboard setting.
Result<GUI_window_record*> record_for_attach(HWND window) {
    if (GUI_window_record* existing = find_window_record(window)) return existing;
    const mem_tag tag = mem_unique_tag_get();
    auto* made = mem_new<GUI_window_record>(tag, tag, window);
    if (!made) return fail(QM_ERR_ALLOC_FAILED, int32_t{sizeof(GUI_window_record)});
    // Growing the list can throw, which guarded turns into a status. A record outside the list
    // would not be found by find_window_record, so it is freed at once.
    if (const Status listed = guarded([&] { live_records.push_back(made); }); listed.failed()) {
        mem_free_all(tag);
        return listed;
    }
    return made;
}

// Leaves the list first and loses its signature, so a pointer left in a property no longer passes
// for a record. The tag is read out of the record, so freeing comes last.
void record_free(GUI_window_record* record) {
    std::erase(live_records, record);
    record->signature = 0;
    mem_free_all(record->tag);
}

Status attach(HQUIL image, uint32_t group, HWND window) {
    // Asked before the property is set, since afterwards a new record would be found as well. It
    // decides what a failure below has to undo: a record that was bound before is not freed.
    const bool is_new = !find_window_record(window);
    GUI_window_record* record = QM_TRY(record_for_attach(window));
    record->image = image;
    record->group = group;
    record->resize_on = 1;
    if (!SetPropA(window, record_property, record)) {
        if (is_new) record_free(record);
        return fail(QM_ERR_NO_MEMORY);
    }
    // Windows of the library's class already run image_window_procedure; subclassing them too
    // would handle their messages twice.
    if (is_new && !is_library_class(window)) {
        if (const Status added = subclass_add(window, *record); added.failed()) {
            RemovePropA(window, record_property);
            record_free(record);
            return added;
        }
        // Tells detach that there is a subclass to remove.
        record->is_subclassed = true;
    }
    if (find_image(image) && (GetWindowLongPtrA(window, GWL_STYLE) & WS_VISIBLE)) {
        // Painting is off while redrawing is switched off and on again when it resumes. A new
        // record of a hidden window skips this and keeps painting_on at 0 until it is set
        // elsewhere, as iQM_GUI_window_create does before showing the window.
        record->painting_on = 0;
        SendMessageA(window, WM_SETREDRAW, FALSE, 0);
        record->painting_on = 1;
        SendMessageA(window, WM_SETREDRAW, TRUE, 0);
    }
    return {};
}

// The property goes first, so messages sent during the rest find no record through it. The
// subclass and the animation both work on the record and are stopped before it is freed.
Status detach(HWND window) {
    GUI_window_record* record = find_window_record(window);
    if (!record) return fail(QM_ERR_WINDOW_NOT_ASSOCIATED, GetPropA(window, record_property));
    RemovePropA(window, record_property);
    if (record->is_subclassed) subclass_remove(window, *record);
    animation_stop(*record, window);
    record_free(record);
    return {};
}

}  // namespace

// Registering the same name gives the same message number throughout the session, so an
// application can register it too and recognise the message.
GUI_window_record::GUI_window_record(mem_tag owner, HWND bound)
    : tag(owner), window(bound), paint_message(RegisterWindowMessageA(paint_message_name)) {}

LRESULT GUI_window_record::on_message(HWND target, UINT message, WPARAM w, LPARAM l, const pass_on& next) {
    return handle(*this, target, message, w, l, next);
}

GUI_window_record* find_window_record(HWND window) {
    if (!IsWindow(window)) return nullptr;
    auto* held = static_cast<GUI_window_record*>(GetPropA(window, record_property));
    // The address is looked up in the list before it is dereferenced, because the property may
    // hold a freed or foreign pointer. The window comparison below then rejects a record that
    // belongs to another window.
    const bool is_live = held && std::ranges::find(live_records, held) != live_records.end();
    return is_live && held->signature == GUI_window_record::signature_value && held->window == window ? held : nullptr;
}

LRESULT CALLBACK image_window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    GUI_window_record* record = find_window_record(window);
    if (!record) return handle_unbound(window, message, w, l);
    return handle(*record, window, message, w, l, pass_on(DefWindowProcA, window, message, w, l));
}

// Zero for the flag unbinds the window, and the image and group are then ignored; another value
// binds it or changes what it shows.
Status iQM_GUI_window_associate(HQUIL image, uint32_t group, HWND window, int32_t flag) {
    if (!IsWindow(window)) return fail(QM_ERR_WINDOW_HANDLE, window);
    return flag ? attach(image, group, window) : detach(window);
}

}  // namespace qm
