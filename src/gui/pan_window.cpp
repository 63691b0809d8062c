#include "gui/pan_window.hpp"

#include <algorithm>
#include <utility>

#include "core/frame.hpp"
#include "core/memory.hpp"
#include "display/group_settings.hpp"
#include "display/scrolling.hpp"
#include "display/win32/render.hpp"
#include "gui/mouse_track.hpp"
#include "gui/resources.hpp"
#include "gui/tool_view.hpp"
#include "gui/window_frame.hpp"
#include "image/image.hpp"
#include "quillmark/gui.h"

namespace qm {
namespace {

constexpr char drag_property[] = "PAN1";
constexpr uint32_t pan_antialiasing = 1;
constexpr int32_t pan_antialias_threshold = 50;

class pan_drag;

struct pan_record : tool_record {
    using tool_record::tool_record;

    RECT marker{};  ///< as last inverted, before the window's edges cut it
    POINT last{};
    bool is_dragging = false;
    QM_pan_callback callback = nullptr;
    void* user = nullptr;
    own_display_group own;
    pan_drag* drag = nullptr;  ///< a drag on the image window that scrolls through this record
};

RECT normalised(const QM_point& a, const QM_point& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

/// What the image window shows, in image pixels.
RECT view_in_image(HQUIL image, uint32_t group, HWND image_window) {
    const rect_xywh area = drawing_area(image, group, image_window);
    QM_point corners[2] = {{area.x, area.y}, {area.x + area.width, area.y + area.height}};
    device_to_image(image, group, image_window, corners, 2);
    return normalised(corners[0], corners[1]);
}

/// The same in the pan window's pixels.
RECT view_in_pan(const pan_record& record) {
    const RECT view = view_in_image(record.image, record.group, record.image_window);
    QM_point corners[2] = {{view.left, view.top}, {view.right, view.bottom}};
    image_to_device(record.image, record.own.id(), record.window, corners, 2);
    return normalised(corners[0], corners[1]);
}

/// Moves the mark toward the client area, keeping its size: a mark larger than the window starts at its left or top.
RECT shifted_into(RECT mark, const RECT& client) {
    const auto shift = [](LONG& low, LONG& high, LONG edge_low, LONG edge_high) {
        if (low < edge_low) {
            high += edge_low - low;
            low = edge_low;
        } else if (high > edge_high) {
            low -= high - edge_high;
            high = edge_high;
        }
    };
    shift(mark.left, mark.right, client.left, client.right);
    shift(mark.top, mark.bottom, client.top, client.bottom);
    return mark;
}

void notify(const pan_record& record, HWND window) {
    if (!record.callback) return;
    const RECT view = view_in_image(record.image, record.group, record.image_window);
    record.callback(record.user, window, &view);
}

/// Takes the image and the image window's group, and shows the view again: by a full repaint, or by moving the mark.
void pan_refresh(pan_record& record, HQUIL image, uint32_t group, bool is_full) {
    record.image = image;
    record.group = group;
    image_record* followed = find_image(image);
    if (!followed) {
        record.own.release();
        record.marker = {};
        repaint_now(record.window, true);
        return;
    }
    if (!record.own.is_held()) is_full = true;
    record.own.hold(image, group);
    const uint32_t own = record.own.id();

    // Neither setting can be refused: the orientation comes from another group, the antialiasing is fixed.
    const int32_t orientation = group_orientation(image, group);
    if (orientation != group_orientation(image, own)) {
        dspl_orientation_set(*followed, own, orientation).ignore();
        is_full = true;
    }
    dspl_antialias_set(*followed, own, {.method = pan_antialiasing, .threshold = pan_antialias_threshold}).ignore();
    if (is_full) {
        repaint_now(record.window, false);
        return;
    }

    RECT client{};
    GetClientRect(record.window, &client);
    const RECT mark = shifted_into(view_in_pan(record), client);
    const window_context context(record.window);
    RECT clip{}, shown{};
    GetClipBox(context, &clip);
    IntersectRect(&shown, &mark, &clip);
    invert_difference(context, record.marker, shown);
    record.marker = mark;
}

/// Scrolls the image window so that this point of the pan window comes to the middle of its view.
void centre_on(pan_record& record, POINT point) {
    const HQUIL image = record.image;
    const uint32_t group = record.group;
    QM_point target{point.x, point.y};
    device_to_image(image, record.own.id(), record.window, &target, 1);
    image_to_device(image, group, record.image_window, &target, 1);
    const rect_xywh area = drawing_area(image, group, record.image_window);
    target.x -= area.width / 2;
    target.y -= area.height / 2;
    const rect_xywh placement = image_placement(image, group, record.image_window);
    if (image_record* shown = find_image(image)) {
        const display_view view{*shown, group, record.image_window};
        const dspl_scroll_state state = dspl_scroll_state_get(view, dspl_settings_prepare(view));
        dspl_scroll_to(
            view, {state.horizontal.minimum + target.x - placement.x, state.vertical.minimum + target.y - placement.y});
    }
    pan_refresh(record, image, group, false);
    notify(record, record.window);
    record.last = point;
}

/// A drag on the image window: the image follows the mouse, and a pan window that set it going follows the view.
class pan_drag : public button_track {
public:
    pan_drag(mem_tag tag, HWND window, const char* property, track_button button, pan_record* owner, HQUIL image,
             uint32_t group, POINT start)
        : button_track(tag, window, property, button), owner_(owner), image_(image), group_(group), last_(start) {}

private:
    Status on_starting() override {
        if (owner_) owner_->drag = this;
        return {};
    }

    void on_ended(bool) override {
        if (owner_ && owner_->drag == this) owner_->drag = nullptr;
    }

    void follow(POINT point) override {
        if (image_record* image = find_image(image_)) {
            const display_view view{*image, group_, window()};
            const dspl_scroll_state state = dspl_scroll_state_get(view, dspl_settings_prepare(view));
            dspl_scroll_to(
                view, {state.horizontal.position + last_.x - point.x, state.vertical.position + last_.y - point.y});
        }
        if (owner_) {
            pan_refresh(*owner_, owner_->image, owner_->group, false);
            notify(*owner_, owner_->window);
        }
        last_ = point;
    }

    pan_record* owner_;
    HQUIL image_;
    uint32_t group_;
    POINT last_;
};

pan_record* find_pan(HWND window) { return find_word_record<pan_record>(window, gui_class::pan); }

void destroy(HWND window, pan_record* record) {
    if (!record) return;
    window_word_set(window, window_word::record, nullptr);
    if (record->drag) record->drag->end(false);
    if (GetCapture() == window) ReleaseCapture();
    record->own.release();
    mem_free_all(record->tag);
}

void paint(HWND window, pan_record* record) {
    const paint_scope context(window);
    RECT clip{};
    GetClipBox(context, &clip);
    image_record* image = record ? find_image(record->image) : nullptr;
    if (!image || !record->own.is_held()) {
        FillRect(context, &clip, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        return;
    }
    // What failed stays on the stack for the caller; the mark is drawn all the same.
    dspl_image_render({*image, record->own.id(), window, context}).ignore();
    record->marker = view_in_pan(*record);
    RECT shown{};
    IntersectRect(&shown, &record->marker, &clip);
    InvertRect(context, &shown);
}

LRESULT on_mouse(HWND window, pan_record& record, UINT message, POINT point) {
    switch (message) {
        case WM_LBUTTONDOWN:
            if (!is_valid_image(record.image)) break;
            SetCapture(window);
            record.is_dragging = true;
            centre_on(record, point);
            break;
        case WM_MOUSEMOVE:
            if (record.is_dragging && is_valid_image(record.image)) centre_on(record, point);
            break;
        case WM_LBUTTONUP:
            if (record.is_dragging) {
                record.is_dragging = false;
                ReleaseCapture();
            }
            break;
        default: break;
    }
    return 0;
}

Status pan_window_create(HQUIL image, uint32_t group, HWND parent, HWND image_window, DWORD style, const char* title,
                         window_placement placement, HWND* output) {
    write_optional(output, nullptr);
    // With a caption the size is that of the client area of an overlapped window, else that of the whole window.
    RECT frame{0, 0, placement.client_width, placement.client_height};
    if ((style & WS_CAPTION) != 0) AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    placement.client_width = frame.right - frame.left;
    placement.client_height = frame.bottom - frame.top;
    pan_record* record = QM_TRY(create_tool_window<pan_record>({.id = gui_class::pan,
                                                                .title = title,
                                                                .style = style & ~DWORD{WS_VISIBLE},
                                                                .placement = placement,
                                                                .parent = parent,
                                                                .sizes_client = false}));
    record->image_window = image_window;
    const HWND window = record->window;
    if ((style & WS_CHILD) == 0 || (style & WS_VISIBLE) != 0) ShowWindow(window, SW_SHOW);
    QM_TRY(fill_or_destroy(window, [&] { pan_refresh(*record, image, group, true); }));
    write_optional(output, window);
    return {};
}

Status pan_track_mouse(HQUIL image, uint32_t group, HWND window, POINT start) {
    const std::optional<track_button> button = single_button_down();
    if (!button) return {};
    pan_record* owner = find_pan(window);
    const HWND image_window = owner ? owner->image_window : window;
    if (owner) {
        image = owner->image;
        group = owner->group;
    }
    if (!IsWindow(image_window)) return {};
    // Unlike the other tracks, a drag starts whatever the error stack holds.
    return track_begin<pan_drag>(image_window, drag_property, *button, {load_library_cursor(hand_cursor), true}, owner,
                                 image, group, start);
}

/// A window that is not a pan window is left alone.
void pan_update(HWND window, HQUIL image, uint32_t group, bool is_full) {
    if (pan_record* record = find_pan(window)) pan_refresh(*record, image, group, is_full);
}

Status pan_callback_set(HWND window, QM_pan_callback callback, void* user) {
    pan_record* record = QM_TRY(require_word_record<pan_record>(window, gui_class::pan));
    record->callback = callback;
    record->user = user;
    return {};
}

}  // namespace

LRESULT CALLBACK pan_window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (takes_creation_record(window, message, l)) return DefWindowProcA(window, message, w, l);
    pan_record* record = find_pan(window);
    switch (message) {
        case WM_DESTROY: destroy(window, record); return 0;
        case WM_PAINT: paint(window, record); return 0;
        case WM_CLOSE: return close_on_request(window, record ? record->image_window : nullptr, close_request::pan);
        case WM_ERASEBKGND: return record && is_valid_image(record->image) ? 1 : 0;
        case WM_SIZE: return 0;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            if (record) return on_mouse(window, *record, message, mouse_point(l));
            break;
        case WM_CAPTURECHANGED:
            if (record) record->is_dragging = false;
            break;
        default: break;
    }
    return DefWindowProcA(window, message, w, l);
}

}  // namespace qm

QM_API int32_t QM_CALL QM_GUI_pan_window_create(HQUIL image, uint32_t group, QM_HWND image_window, const char* title,
                                                int32_t x, int32_t y, int32_t width, int32_t height, QM_HWND* window) {
    return qm::framed([&] {
        return qm::pan_window_create(image, group, image_window, image_window, WS_OVERLAPPEDWINDOW, title,
                                     {x, y, width, height}, window);
    });
}

QM_API int32_t QM_CALL QM_GUI_pan_window_create_ex(HQUIL image, uint32_t group, QM_HWND parent, QM_HWND image_window,
                                                   uint32_t style, const char* title, int32_t x, int32_t y,
                                                   int32_t width, int32_t height, QM_HWND* window) {
    return qm::framed([&] {
        return qm::pan_window_create(image, group, parent, image_window, style, title, {x, y, width, height}, window);
    });
}

QM_API int32_t QM_CALL QM_GUI_pan_update(HQUIL image, uint32_t group, QM_HWND window, int32_t full) {
    return qm::framed([&] { qm::pan_update(window, image, group, full != 0); });
}

QM_API int32_t QM_CALL QM_GUI_pan_CB_register(QM_HWND window, QM_pan_callback callback, void* user) {
    return qm::framed([&] { return qm::pan_callback_set(window, callback, user); });
}

QM_API int32_t QM_CALL QM_GUI_pan_track_mouse(HQUIL image, uint32_t group, QM_HWND window, int32_t x, int32_t y) {
    return qm::framed(image, [&](qm::image_record&) { return qm::pan_track_mouse(image, group, window, {x, y}); });
}
