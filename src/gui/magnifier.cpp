/*
 * Shows an enlarged part of an image window, either in a magnifier window whose scroll bar sets
 * the magnification or in a popup that follows the mouse. Both work from a magnified_view: the
 * image window, the point tracked there and a display group of their own, so that enlarging does
 * not disturb the image window's group. A track on the image window moves the point and
 * invalidates the view; the paint handlers then place the whole enlarged image so that the wanted
 * part falls into the client area. The own group must be held and prepared before it can paint.
 */
#include "gui/magnifier.hpp"

#include <algorithm>

#include "core/arithmetic.hpp"
#include "core/frame.hpp"
#include "core/memory.hpp"
#include "core/settings.hpp"
#include "display/group_settings.hpp"
#include "display/scrolling.hpp"
#include "display/win32/render.hpp"
#include "gui/caller_error.hpp"
#include "gui/mouse_track.hpp"
#include "gui/resources.hpp"
#include "gui/tool_view.hpp"
#include "gui/window_frame.hpp"
#include "image/image.hpp"
#include "quillmark/gui.h"

namespace qm {

// A page is a quarter of the maximum plus one, so it moves by at least 1 even when the maximum is
// below 4. With a range of 0 to 15 a page is 4, and a page down from 13 stops at 15. Codes without
// a case, such as the end of scrolling, keep the position.
int32_t magnification_scrolled(int32_t code, int32_t position, int32_t thumb, int32_t minimum, int32_t maximum) {
    switch (code) {
        case SB_LINEUP: return std::max(minimum, position - 1);
        case SB_LINEDOWN: return std::min(maximum, position + 1);
        case SB_PAGEUP: return std::max(minimum, position - maximum / 4 - 1);
        case SB_PAGEDOWN: return std::min(maximum, position + maximum / 4 + 1);
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: return thumb;
        case SB_TOP: return minimum;
        case SB_BOTTOM: return maximum;
        default: return position;
    }
}

// The lens is as large as what fits into the client area once enlarged: 300 by 200 at
// magnification 4 gives 75 by 50. Around (100, 100) it starts at (63, 75), before move_inside fits
// it to the image's placement. The lower limit of 1 prevents a division by zero.
rect_xywh lens_area(POINT point, int32_t client_width, int32_t client_height, int32_t magnification,
                    const rect_xywh& placement) {
    const int32_t m = std::max(magnification, 1);
    const int32_t width = client_width / m;
    const int32_t height = client_height / m;
    return move_inside({point.x - width / 2, point.y - height / 2, width, height}, placement);
}

int32_t magnified_offset(int32_t placed, int32_t tracked, int32_t magnification, int32_t client, int64_t scaled,
                         bool is_bounded, bool is_centred) {
    // Puts the tracked point in the middle of the client area. With the image at 10, the point at
    // 60, magnification 4 and a client width of 300 the offset is -50; the point lies 200 into the
    // enlarged image and so lands at 150.
    int64_t offset = (int64_t{placed} - tracked) * magnification + client / 2;
    if (is_bounded) {
        offset = std::min<int64_t>(offset, 0);
        // Keeps the far edge of the image from coming inside the client area: for a client of 300
        // and a scaled width of 400, an offset of -150 becomes -100. An image smaller than the
        // client gets a positive offset here, 100 for a scaled width of 200, which the next step
        // halves to 50 if centred or sets to 0.
        if (client - offset >= scaled) offset = client - scaled;
    }
    if (offset > 0) offset = is_centred ? offset >> 1 : 0;
    return saturated<int32_t>(offset);
}

namespace {

constexpr char track_property[] = "MAG1";
constexpr uint32_t both_axes_centred = QM_ALIGN_CENTER | QM_ALIGN_MIDDLE;

/// What a magnifier or a popup shows: the part of the image window around the tracked point.
struct magnified_view {
    HQUIL image = nullptr;
    uint32_t group = 0;  ///< of the image window
    HWND image_window = nullptr;
    // In client coordinates of the image window, not in image pixels.
    POINT tracked{};
    own_display_group own;
};

class magnifier_lens;

// The lens pointer does not own the track. The track sets it when it starts and clears it when it
// ends, and destroy uses it to stop a drag that is still running.
struct magnifier_record {
    explicit magnifier_record(mem_tag owner) : tag(owner) {}

    mem_tag tag;
    HWND window = nullptr;
    magnified_view view;
    magnifier_lens* lens = nullptr;  ///< the track that runs on the image window
};

// The setting is kept in a signed 16-bit field, and reading it as unsigned brings back large
// values: 40000 is stored as -25536 and read as 40000.
int32_t popup_magnification() { return static_cast<uint16_t>(settings.magnifier.magnification); }

// The scroll bar starts at 0, so its position plus one is the magnification, which the window
// keeps nowhere else.
int32_t window_magnification(HWND window) { return GetScrollPos(window, SB_VERT) + 1; }

/// The own group copies the image window group's image rectangle and orientation, and never scrolls by itself. A
/// setting that cannot be copied is reported, and the others are made all the same.
Status prepare_own_group(const magnified_view& view) {
    image_record* record = find_image(view.image);
    // Without an image or a held group there is nothing to prepare, and that counts as success.
    if (!record || !view.own.is_held()) return {};
    const uint32_t own = view.own.id();
    const display_view own_view{*record, own};
    const Status oriented = dspl_orientation_set(*record, own, group_orientation(view.image, view.group));
    const Status image_rect_taken =
        dspl_layout_set(*record, own, QM_LAYOUT_IMAGE_RECT | QM_LAYOUT_STRETCH,
                        {.image_rect = group_image_rect(view.image, view.group), .stretch = 1});
    // Where the enlarged image lies is set by the device rectangle alone, so the group must not
    // add a scroll offset.
    dspl_scroll_set(own_view, {.flags = QM_SCROLL_HORIZONTAL_MANUAL | QM_SCROLL_VERTICAL_MANUAL});
    dspl_scroll_to(own_view, {0, 0});
    // If both settings fail, the orientation's failure is the one returned.
    return oriented.failed() ? oriented : image_rect_taken;
}

/// Paints nothing while an error waits for the caller, so that a view whose group could not be prepared shows no wrong
/// part of the image. A placement in the image window that fails still paints, from what it gave, and is the answer.
Status paint_magnified(HWND window, HDC context, const magnified_view& view, int32_t magnification, bool is_popup) {
    image_record* record = find_image(view.image);
    if (error_waits_for_caller() || !record || !view.own.is_held()) return {};
    rect_xywh placed{};
    // This rendering names the image window's own group and is given no device context; it is made
    // for the placement of the image there, from which the enlarged one is computed.
    const Status placement = dspl_image_render({*record, view.group, view.image_window}, &placed);
    RECT client{};
    GetClientRect(window, &client);
    // The image counts as centred only if it is centred on both axes; one of the two alignments
    // alone gives false.
    const bool is_centred = dspl_layout_get(*record, view.group).alignment == both_axes_centred;

    // In 64 bits, because the product can pass 32: magnification 65535 and a width of 40000 give
    // 2621400000.
    const int64_t scaled_width = int64_t{magnification} * placed.width;
    const int64_t scaled_height = int64_t{magnification} * placed.height;
    // The rectangle is that of the whole enlarged image, most of which may lie outside the client
    // area; its offset picks the part to be seen. The magnifier window bounds the offset at the
    // image's edges, the popup does not ask for that.
    const rect_xywh device{
        magnified_offset(placed.x, view.tracked.x, magnification, client.right, scaled_width, !is_popup, is_centred),
        magnified_offset(placed.y, view.tracked.y, magnification, client.bottom, scaled_height, !is_popup, is_centred),
        saturated<int32_t>(scaled_width + 1), saturated<int32_t>(scaled_height + 1)};
    const uint32_t own = view.own.id();
    // A failure leaves here, before the image could be drawn with the rectangle of an earlier
    // paint.
    QM_TRY(dspl_layout_set(*record, own, QM_LAYOUT_DEVICE_RECT, {.device_rect = device}));
    dspl_scroll_to({*record, own}, {0, 0});
    const Status drawn = dspl_image_render({*record, own, window, context});
    return placement.failed() ? placement : drawn;
}

void outline_popup(HWND popup, HDC context) {
    RECT frame{};
    GetClientRect(popup, &frame);
    const selected_object pen(context, GetStockObject(BLACK_PEN));
    if (settings.magnifier.elliptic) {
        // Ellipse also fills its inside with the current brush, so a hollow one is needed to keep
        // the picture just painted.
        const selected_object hollow(context, GetStockObject(HOLLOW_BRUSH));
        // The region cut for the popup ends at width - 1. Stopping one pixel earlier keeps the
        // outline within it.
        Ellipse(context, frame.left, frame.top, frame.right - 2, frame.bottom - 2);
        return;
    }
    // Right and bottom of a client rectangle lie just outside it, so the last visible pixel of a
    // width of 100 is 99. The fifth point closes the frame.
    const POINT corners[] = {{frame.left, frame.top},
                             {frame.right - 1, frame.top},
                             {frame.right - 1, frame.bottom - 1},
                             {frame.left, frame.bottom - 1},
                             {frame.left, frame.top}};
    Polyline(context, corners, 5);
}

/// The lens of a magnifier window, inverted on the image window while the mouse drags it.
class magnifier_lens : public button_track {
public:
    magnifier_lens(mem_tag tag, HWND window, const char* property, track_button button, magnifier_record* owner,
                   POINT start)
        : button_track(tag, window, property, button), owner_(owner), start_(start) {}

private:
    // The device context taken here is kept for the whole drag and given back in on_stopping. From
    // here on lens_ must describe exactly what is inverted on the image window.
    Status on_starting() override {
        lens_ = to_RECT(lens_for(start_));
        owner_->lens = this;
        owner_->view.tracked = start_;
        context_ = GetDC(window());
        InvertRect(context_, &lens_);
        InvalidateRect(owner_->window, nullptr, FALSE);
        // A repaint still pending there would paint over the inverted lens, and the next inversion
        // would then leave marks instead of removing it.
        ValidateRect(window(), &lens_);
        return {};
    }

    void follow(POINT point) override {
        owner_->view.tracked = point;
        const RECT moved = to_RECT(lens_for(point));
        // Needs both the old and the new rectangle, so lens_ is replaced after this call. What the
        // two have in common stays inverted.
        invert_difference(context_, lens_, moved);
        lens_ = moved;
        InvalidateRect(owner_->window, nullptr, FALSE);
    }

    void on_stopping() override {
        // Inverting the last lens again restores the image, which has to happen while the context
        // is still held.
        InvertRect(context_, &lens_);
        ReleaseDC(window(), context_);
        context_ = nullptr;
    }

    void on_ended(bool) override {
        // Clears the pointer only if it still names this track, so that a lens registered since
        // then is not forgotten.
        if (owner_->lens == this) owner_->lens = nullptr;
    }

    // Size and magnification are read from the magnifier window at each call, so scrolling or
    // resizing it takes effect on the lens with the next mouse move.
    rect_xywh lens_for(POINT point) const {
        RECT client{};
        GetClientRect(owner_->window, &client);
        const magnified_view& view = owner_->view;
        return lens_area(point, client.right, client.bottom, window_magnification(owner_->window),
                         image_placement(view.image, view.group, view.image_window));
    }

    magnifier_record* owner_;
    POINT start_;
    RECT lens_{};
    HDC context_ = nullptr;
};

/// The popup that follows the mouse over an image window, with a view of its own.
class magnifier_popup : public button_track {
public:
    magnifier_popup(mem_tag tag, HWND window, const char* property, track_button button, HQUIL image, uint32_t group,
                    POINT start)
        : button_track(tag, window, property, button) {
        view_.image = image;
        view_.group = group;
        view_.image_window = window;
        view_.tracked = start;
    }

private:
    Status on_starting() override {
        // The group must be held first, as prepare_own_group does nothing without one.
        view_.own.hold(view_.image, view_.group);
        // What could not be copied stays on the stack, and the popup then paints nothing.
        prepare_own_group(view_).ignore();

        const int32_t width = settings.magnifier.width;
        const int32_t height = settings.magnifier.height;
        POINT screen{};
        GetCursorPos(&screen);
        // A child of the desktop is placed in screen coordinates. For a cursor at (500, 400) and a
        // popup of 200 by 100 it starts at (400, 350), centred on the cursor.
        const Result<HWND> made =
            create_library_window({.id = gui_class::magnifier_popup,
                                   .style = WS_CHILD,
                                   .placement = {screen.x - width / 2, screen.y - height / 2, width, height},
                                   .parent = GetDesktopWindow()});
        if (made.failed()) {
            // The group taken above is given back before the failure is returned.
            view_.own.release();
            return made.status();
        }
        popup_ = made.value();
        // Lets the caller learn the popup's group through QM_MAGNIFY_POPUP_GROUP.
        settings.magnifier.popup_group = static_cast<int32_t>(view_.own.id());
        // Once set, the region belongs to the system and must not be deleted here.
        if (settings.magnifier.elliptic) SetWindowRgn(popup_, CreateEllipticRgn(0, 0, width - 1, height - 1), FALSE);
        // The popup's paint handler finds its view through this word, so it is set before the
        // window is shown. It points into this track, which therefore has to clear it before it
        // goes.
        window_word_set(popup_, window_word::record, &view_);
        ShowWindow(popup_, SW_SHOW);
        return {};
    }

    void on_stopping() override {
        // Cleared before the window is destroyed, so a message that arrives meanwhile finds no
        // view. The group is released last, when nothing can paint with it.
        window_word_set(popup_, window_word::record, nullptr);
        DestroyWindow(popup_);
        popup_ = nullptr;
        view_.own.release();
    }

    void follow(POINT point) override {
        view_.tracked = point;
        RECT area{};
        GetClientRect(popup_, &area);
        POINT screen = point;
        ClientToScreen(window(), &screen);
        // The popup is centred on the mouse in screen coordinates, and taking no activation leaves
        // the keyboard focus where it was.
        SetWindowPos(popup_, nullptr, screen.x - area.right / 2, screen.y - area.bottom / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The image window need not paint what the popup covers.
        RECT covered{};
        GetWindowRect(popup_, &covered);
        // A RECT is converted as its two corner points; the null source stands for the screen.
        MapWindowPoints(nullptr, window(), reinterpret_cast<POINT*>(&covered), 2);
        if (settings.magnifier.elliptic) {
            // Two pixels smaller on every side than the popup, so the strip along its edge is
            // still repainted. The wrapper frees the region, because ValidateRgn does not take it
            // over.
            const gdi_object<HRGN> ellipse(
                CreateEllipticRgn(covered.left + 2, covered.top + 2, covered.right - 2, covered.bottom - 2));
            ValidateRgn(window(), ellipse.get());
        } else {
            ValidateRect(window(), &covered);
        }
        // The picture depends on the tracked point, so moving the window is not enough.
        InvalidateRect(popup_, nullptr, FALSE);
    }

    magnified_view view_;
    HWND popup_ = nullptr;
};

magnifier_record* find_magnifier(HWND window) {
    return find_word_record<magnifier_record>(window, gui_class::magnifier);
}

/// The window shows and repaints also when its group could not copy every setting.
Status magnifier_refresh(magnifier_record& record, HQUIL image, uint32_t group) {
    magnified_view& view = record.view;
    view.image = image;
    view.group = group;
    view.own.hold(image, group);
    const Status prepared = prepare_own_group(view);
    // A refresh forgets the last mouse position and shows the image's corner again.
    view.tracked = image_corner(image, group, view.image_window);
    ShowWindow(record.window, SW_SHOW);
    repaint_now(record.window, false);
    return prepared;
}

Status magnifier_create(HQUIL image, uint32_t group, HWND image_window, const char* title,
                        const window_placement& placement, HWND* output) {
    write_optional(output, nullptr);
    magnifier_record* record = QM_TRY(create_tool_window<magnifier_record>({.id = gui_class::magnifier,
                                                                            .title = title,
                                                                            .style = WS_OVERLAPPEDWINDOW | WS_VSCROLL,
                                                                            .placement = placement,
                                                                            .parent = image_window}));
    record->view.image_window = image_window;
    // The range is set before the position, so that the start value falls into the range meant for
    // it.
    SetScrollRange(record->window, SB_VERT, 0, magnification_bar_max, FALSE);
    SetScrollPos(record->window, SB_VERT, magnification_bar_start, FALSE);
    // A refresh that fails, even just because a setting could not be copied, makes the whole
    // creation fail. The handle is therefore written only after this step.
    QM_TRY(fill_or_destroy(record->window, [&] { return magnifier_refresh(*record, image, group); }));
    write_optional(output, record->window);
    return {};
}

Status magnifier_track(HQUIL image, uint32_t group, HWND window, POINT start) {
    // Without exactly one button to follow, there is no drag, and the call succeeds without doing
    // anything.
    const std::optional<track_button> button = single_button_down();
    if (!button) return {};
    // The window decides what is tracked. A magnifier gets a lens on its image window and keeps
    // the image and group of its last refresh; those given here serve the popup, for which the
    // window is itself the image window.
    if (magnifier_record* record = find_magnifier(window)) {
        if (!IsWindow(record->view.image_window)) return {};
        return track_start<magnifier_lens>(record->view.image_window, track_property, *button,
                                           {load_library_cursor(lens_cursor), true}, record, start);
    }
    if (!IsWindow(window)) return {};
    // The popup keeps the cursor that the image window has.
    return track_start<magnifier_popup>(window, track_property, *button, {GetCursor(), false}, image, group, start);
}

void on_scroll(HWND window, WPARAM w) {
    int32_t minimum = 0, maximum = 0;
    GetScrollRange(window, SB_VERT, &minimum, &maximum);
    // The message carries the thumb position in its high word, as a 16-bit number.
    const int32_t position = magnification_scrolled(LOWORD(w), GetScrollPos(window, SB_VERT),
                                                    static_cast<int16_t>(HIWORD(w)), minimum, maximum);
    SetScrollPos(window, SB_VERT, position, TRUE);
    // The next paint reads the magnification from the scroll bar, so a repaint is all that the
    // change needs.
    InvalidateRect(window, nullptr, FALSE);
}

// The order matters. The word goes first, so that nothing finds the record any more. The lens must
// end while the record exists, because it uses the record through a plain pointer. The group is
// released after that, and the memory is freed last.
void destroy(HWND window, magnifier_record* record) {
    if (!record) return;
    window_word_set(window, window_word::record, nullptr);
    if (record->lens) record->lens->end(false);
    record->view.own.release();
    mem_free_all(record->tag);
}

Status magnify_attribute_set(int32_t code, int32_t value) {
    magnifier_settings& magnifier = settings.magnifier;
    switch (code) {
        case QM_MAGNIFY_POPUP_WIDTH:
            // A size below 1 is ignored, yet the call succeeds.
            if (value >= 1) magnifier.width = value;
            return {};
        case QM_MAGNIFY_POPUP_HEIGHT:
            if (value >= 1) magnifier.height = value;
            return {};
        case QM_MAGNIFY_MAGNIFICATION:
            // Only the low 16 bits count: 0x10002 sets 2, while 0x10000 is ignored because its low
            // word is 0. Magnifier windows are not affected, since they use their scroll bar.
            if ((value & 0xFFFF) != 0) magnifier.magnification = static_cast<int16_t>(value & 0xFFFF);
            return {};
        case QM_MAGNIFY_ELLIPTIC: magnifier.elliptic = value; return {};
        // Holds until the next popup starts, which writes its own group here.
        case QM_MAGNIFY_POPUP_GROUP: magnifier.popup_group = value; return {};
        default: return fail(QM_ERR_OPTION, code);
    }
}

Status magnify_attribute_get(int32_t code, int32_t* value) {
    if (!value) return fail(QM_ERR_NULL_ARGUMENT);
    const magnifier_settings& magnifier = settings.magnifier;
    switch (code) {
        case QM_MAGNIFY_POPUP_WIDTH: *value = magnifier.width; return {};
        case QM_MAGNIFY_POPUP_HEIGHT: *value = magnifier.height; return {};
        case QM_MAGNIFY_MAGNIFICATION: *value = popup_magnification(); return {};
        case QM_MAGNIFY_ELLIPTIC: *value = magnifier.elliptic; return {};
        case QM_MAGNIFY_POPUP_GROUP: *value = magnifier.popup_group; return {};
        // An unknown code still writes -1, so the caller's variable is set even though the call
        // fails.
        default: *value = -1; return fail(QM_ERR_OPTION, code);
    }
}

/// A window that is not a magnifier is left alone.
Status magnifier_update(HWND window, HQUIL image, uint32_t group) {
    magnifier_record* record = find_magnifier(window);
    return record ? magnifier_refresh(*record, image, group) : Status{};
}

}  // namespace

LRESULT CALLBACK magnifier_window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (takes_creation_record(window, message, l)) return DefWindowProcA(window, message, w, l);
    magnifier_record* record = find_magnifier(window);
    switch (message) {
        case WM_DESTROY: destroy(window, record); return 0;
        case WM_PAINT: {
            // Made even without a record, so that the paint request is answered and does not come
            // back.
            const paint_scope context(window);
            // What failed stays on the stack for the caller; the window has nothing else to tell.
            if (record) paint_magnified(window, context, record->view, window_magnification(window), false).ignore();
            return 0;
        }
        case WM_CLOSE:
            return close_on_request(window, record ? record->view.image_window : nullptr, close_request::magnifier);
        // Reports the background as erased, which avoids a flash of background before each
        // repaint.
        case WM_ERASEBKGND: return 1;
        case WM_VSCROLL: on_scroll(window, w); return 0;
        default: return DefWindowProcA(window, message, w, l);
    }
}

LRESULT CALLBACK magnifier_popup_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_PAINT: {
            const paint_scope context(window);
            // Null before on_starting has set the word and after on_stopping has cleared it; the
            // popup then paints nothing.
            const auto* view = find_word_record<const magnified_view>(window, gui_class::magnifier_popup);
            // A popup that paints nothing, or could not paint its view, is not outlined either.
            if (view && !error_waits_for_caller() &&
                paint_magnified(window, context, *view, popup_magnification(), true).ok()) {
                // Drawn last, since the enlarged image would cover it.
                outline_popup(window, context);
            }
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        default: return DefWindowProcA(window, message, w, l);
    }
}

}  // namespace qm

QM_API int32_t QM_CALL QM_GUI_magnify_window_create(HQUIL image, uint32_t group, QM_HWND image_window,
                                                    const char* title, int32_t x, int32_t y, int32_t width,
                                                    int32_t height, QM_HWND* window) {
    return qm::framed(image, [&](qm::image_record&) {
        return qm::magnifier_create(image, group, image_window, title, {x, y, width, height}, window);
    });
}

QM_API int32_t QM_CALL QM_GUI_magnify_update(HQUIL image, uint32_t group, QM_HWND window) {
    return qm::framed(image, [&](qm::image_record&) { return qm::magnifier_update(window, image, group); });
}

QM_API int32_t QM_CALL QM_GUI_magnify_track_mouse(HQUIL image, uint32_t group, QM_HWND window, int32_t x, int32_t y) {
    return qm::framed(image, [&](qm::image_record&) { return qm::magnifier_track(image, group, window, {x, y}); });
}

// The window is not used: these settings are shared by the popups and belong to no single window.
QM_API int32_t QM_CALL QM_GUI_magnify_attribute_set(QM_HWND, int32_t code, intptr_t value) {
    // A word as wide as those of the other windows' attributes; every setting here is a 32-bit number.
    return qm::framed([&] { return qm::magnify_attribute_set(code, static_cast<int32_t>(value)); });
}

QM_API int32_t QM_CALL QM_GUI_magnify_attribute_get(QM_HWND, int32_t code, int32_t* value) {
    return qm::framed([&] { return qm::magnify_attribute_get(code, value); });
}
