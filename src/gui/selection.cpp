// Rubber-band selection: a dotted rectangle dragged over the image in a window, reported at the button's release.
#include "core/frame.hpp"
#include "display/scrolling.hpp"
#include "display/win32/gdi.hpp"
#include "gui/mouse_track.hpp"
#include "gui/tool_view.hpp"
#include "gui/window_frame.hpp"
#include "image/image.hpp"
#include "quillmark/gui.h"

namespace qm {
namespace {

constexpr char selection_property[] = "SEL1";
constexpr COLORREF band_color = 0xACACAC;

bool is_arrow(WPARAM key) { return key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN; }

RECT client_rect(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client;
}

class selection_track final : public mouse_track {
public:
    selection_track(mem_tag tag, HWND window, const char* property, track_button button, HQUIL image, uint32_t group,
                    QM_point start, QM_GUI_select_callback callback, void* user)
        : mouse_track(tag, window, property, button),
          image_(image),
          group_(group),
          anchor_(start),
          corner_(start),
          callback_(callback),
          user_(user) {}

private:
    LRESULT on_track_message(HWND window, UINT message, WPARAM w, LPARAM l, const pass_on& next) override {
        if (message == WM_MOUSEMOVE) {
            const POINT point = mouse_point(l);
            move_to({point.x, point.y});
            return next();
        }
        if (is_button_release(message)) {
            if (!is_release_of(message, button())) return 0;
            end(true);
            return next();
        }
        if ((message == WM_KEYDOWN || message == WM_KEYUP) && is_arrow(w)) {
            arrow_key(window, w, message == WM_KEYDOWN);
            return 0;
        }
        return next();
    }

    void on_stopping() override {
        if (!is_degenerate()) draw_band();
        selected_ = {std::min(anchor_.x, corner_.x), std::min(anchor_.y, corner_.y), std::max(anchor_.x, corner_.x),
                     std::max(anchor_.y, corner_.y)};
    }

    void on_ended(bool report) override {
        if (report && callback_) callback_(user_, &selected_);
    }

    bool is_degenerate() const { return anchor_.x == corner_.x && anchor_.y == corner_.y; }

    /// Drawn with an exclusive-or pen, so that drawing it again erases it.
    void draw_band() const {
        const window_context context(window());
        const gdi_object<HPEN> pen(CreatePen(PS_DOT, 1, band_color));
        const selected_object selected(context, pen.get());
        const mix_mode_scope mixing(context, R2_XORPEN);
        MoveToEx(context, anchor_.x, anchor_.y, nullptr);
        LineTo(context, anchor_.x, corner_.y);
        LineTo(context, corner_.x, corner_.y);
        LineTo(context, corner_.x, anchor_.y);
        LineTo(context, anchor_.x, anchor_.y);
    }

    /// Beyond an edge of the client area where the image goes on, the image scrolls so that the corner stays at the
    /// edge, and the anchor moves with the image.
    static int32_t follow_edge(int32_t wanted, int32_t& corner, int32_t& pointer, int32_t& anchor, int32_t low,
                               int32_t high, int32_t image_low, int32_t image_high) {
        int32_t distance = 0;
        if (wanted > high) {
            if (image_high > high) {
                distance = high - std::min(wanted, image_high);
                pointer = high;
                anchor += distance;
            }
            corner = high;
        } else if (wanted < low) {
            if (image_low < low) {
                distance = low - std::max(wanted, image_low);
                pointer = low;
                anchor += distance;
            }
            corner = low;
        }
        return distance;
    }

    void keep_proportions(const RECT& client) {
        image_record* image = find_image(image_);
        if (!image || dspl_settings_load(*image, group_).stretches != 0 || client.right == 0) return;
        int64_t width = std::abs(int64_t{corner_.x} - anchor_.x);
        int64_t height = std::abs(int64_t{corner_.y} - anchor_.y);
        int64_t proportional = width * client.bottom / client.right;
        if (proportional > height) {
            width = height * client.right / client.bottom;
            proportional = height;
        }
        corner_.x = saturated<int32_t>(anchor_.x + (corner_.x < anchor_.x ? -width : width));
        corner_.y = saturated<int32_t>(anchor_.y + (corner_.y < anchor_.y ? -proportional : proportional));
    }

    void move_to(QM_point point) {
        if (!is_degenerate()) draw_band();
        const rect_xywh place = image_placement(image_, group_, window());
        const RECT client = client_rect(window());
        QM_point corner = point, pointer = point;
        const int32_t dx = follow_edge(point.x, corner.x, pointer.x, anchor_.x, client.left, client.right, place.x,
                                       saturated<int32_t>(int64_t{place.x} + place.width - 1));
        const int32_t dy = follow_edge(point.y, corner.y, pointer.y, anchor_.y, client.top, client.bottom, place.y,
                                       saturated<int32_t>(int64_t{place.y} + place.height - 1));
        if (dx != 0 || dy != 0) scroll_by(dx, dy);
        corner_ = corner;
        keep_proportions(client);
        if (dx != 0 || dy != 0) {
            POINT screen{pointer.x, pointer.y};
            ClientToScreen(window(), &screen);
            SetCursorPos(screen.x, screen.y);
            UpdateWindow(window());  // the uncovered part paints before the band is drawn over it
        }
        draw_band();
    }

    void scroll_by(int32_t dx, int32_t dy) const {
        image_record* image = find_image(image_);
        if (!image) return;
        const display_view view{*image, group_, window()};
        const dspl_scroll_state state = dspl_scroll_state_get(view, dspl_settings_prepare(view));
        dspl_scroll_to(view, {saturated<int32_t>(int64_t{state.horizontal.position} - dx),
                              saturated<int32_t>(int64_t{state.vertical.position} - dy)});
    }

    /// Arrow keys move the pointer by a step that grows while the key repeats, within the visible part of the image.
    void arrow_key(HWND window, WPARAM key, bool is_down) {
        if (!is_down) {
            steps_ = 1;
            return;
        }
        ++steps_;
        POINT pointer{};
        GetCursorPos(&pointer);
        ScreenToClient(window, &pointer);
        if (key == VK_LEFT) pointer.x -= steps_;
        if (key == VK_RIGHT) pointer.x += steps_;
        if (key == VK_UP) pointer.y -= steps_;
        if (key == VK_DOWN) pointer.y += steps_;

        const rect_xywh place = image_placement(image_, group_, window);
        const RECT client = client_rect(window);
        const auto keep = [](LONG& value, int64_t low, int64_t high) {
            if (value < low)
                value = static_cast<LONG>(low);
            else if (value >= high)
                value = static_cast<LONG>(high - 1);
        };
        keep(pointer.x, std::max<int64_t>(place.x, client.left),
             std::min<int64_t>(int64_t{place.x} + place.width - 1, client.right));
        keep(pointer.y, std::max<int64_t>(place.y, client.top),
             std::min<int64_t>(int64_t{place.y} + place.height - 1, client.bottom));
        ClientToScreen(window, &pointer);
        SetCursorPos(pointer.x, pointer.y);
    }

    HQUIL image_;
    uint32_t group_;
    QM_point anchor_, corner_;
    int32_t steps_ = 0;
    QM_GUI_select_callback callback_;
    void* user_;
    QM_rect selected_{};
};

/// A start point off the image is no failure: the export then answers 0, whatever errors the stack held before.
Status iQM_GUI_select_track_mouse(HQUIL image, uint32_t group, HWND window, QM_point start,
                                  QM_GUI_select_callback callback, void* user, bool& is_off_image) {
    const std::optional<track_button> button = single_button_down();
    if (!button) return {};
    const rect_xywh place = image_placement(image, group, window);
    is_off_image = start.x < place.x || int64_t{start.x} >= int64_t{place.x} + place.width || start.y < place.y ||
                   int64_t{start.y} >= int64_t{place.y} + place.height;
    if (is_off_image) return {};
    return track_start<selection_track>(window, selection_property, *button, track_cursor::system(IDC_CROSS), image,
                                        group, start, callback, user);
}

}  // namespace

QM_API int32_t QM_CALL QM_GUI_select_track_mouse(HQUIL image, uint32_t group, QM_HWND window, int32_t x, int32_t y,
                                                 QM_GUI_select_callback callback, void* user) {
    bool is_off_image = false;
    const int32_t count = framed(image, [&](image_record&) {
        return iQM_GUI_select_track_mouse(image, group, window, {x, y}, callback, user, is_off_image);
    });
    return is_off_image ? 0 : count;
}

}  // namespace qm
