/*
 * Answers where an image lies in a window under a display group and converts points between the
 * two, and reserves a group for a window's own use. The image functions look the handle up at each
 * call, so a handle whose image has gone gives an empty or neutral answer instead of an error.
 * own_display_group keeps the handle and not the record for the same reason, as the image may go
 * before the group is released. The button track and the cursor loader serve the mouse side of
 * such windows.
 */
#include "gui/tool_view.hpp"

#include <algorithm>

#include "core/instance.hpp"
#include "display/group_settings.hpp"
#include "display/win32/render.hpp"
#include "image/image.hpp"

namespace qm {

bool is_valid_image(HQUIL image) { return find_image(image) != nullptr; }

rect_xywh image_placement(HQUIL image, uint32_t group, HWND window) {
    rect_xywh placement{};
    if (image_record* record = find_image(image)) dspl_image_render({*record, group, window}, &placement).ignore();
    return placement;
}

POINT image_corner(HQUIL image, uint32_t group, HWND window) {
    const rect_xywh placed = image_placement(image, group, window);
    // An image that starts at x -40 has its visible corner at 0.
    return {std::max(placed.x, 0), std::max(placed.y, 0)};
}

rect_xywh drawing_area(HQUIL image, uint32_t group, HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    rect_xywh area{0, 0, client.right, client.bottom};
    rect_xywh drawing{};
    if (image_record* record = find_image(image)) drawing = dspl_layout_get(*record, group).drawing_rect;
    // An empty drawing rectangle, which an invalid image has here too, leaves the whole client
    // area.
    if (!rect_is_empty(drawing)) {
        const int32_t left = std::max(area.x, drawing.x);
        const int32_t top = std::max(area.y, drawing.y);
        // The sums are made in 64 bits, as position plus size may exceed 32. In a client area of
        // 800 by 600, a drawing rectangle at (700, -20) of 200 by 100 gives left 700, top 0, right
        // 800 and bottom 80, so the area is (700, 0, 100, 80). Rectangles that do not meet would
        // give a negative size, which becomes 0.
        const int64_t right = std::min<int64_t>(area.width, int64_t{drawing.x} + drawing.width);
        const int64_t bottom = std::min<int64_t>(area.height, int64_t{drawing.y} + drawing.height);
        area = {left, top, static_cast<int32_t>(std::max<int64_t>(right - left, 0)),
                static_cast<int32_t>(std::max<int64_t>(bottom - top, 0))};
    }
    return area;
}

rect_xywh group_image_rect(HQUIL image, uint32_t group) {
    image_record* record = find_image(image);
    return record ? dspl_layout_get(*record, group).image_rect : rect_xywh{};
}

int32_t group_orientation(HQUIL image, uint32_t group) {
    image_record* record = find_image(image);
    return record ? dspl_orientation_get(*record, group) : QM_ORIENTATION_TOP_LEFT;
}

void device_to_image(HQUIL image, uint32_t group, HWND window, QM_point* points, int32_t count) {
    if (image_record* record = find_image(image)) {
        // A negative count would turn into a huge unsigned length in the span, so it counts as 0.
        dspl_device_to_image(dspl_geometry({*record, group, window}), std::span(points, std::max(count, 0)));
    }
}

void image_to_device(HQUIL image, uint32_t group, HWND window, QM_point* points, int32_t count) {
    if (image_record* record = find_image(image)) {
        dspl_image_to_device(dspl_geometry({*record, group, window}), std::span(points, std::max(count, 0)));
    }
}

void own_display_group::hold(HQUIL image, uint32_t avoided) {
    if (image == image_ && is_valid_image(image)) return;
    release();
    image_record* record = find_image(image);
    if (!record) return;
    uint32_t id = 0;
    // A group that cannot be reserved for lack of memory leaves the window without one, as for an invalid image.
    const Status reserved = guarded([&] {
        id = dspl_free_group_get(*record, 1);
        // With 1 avoided and both 1 and 2 free, `id` is 1 and `next` 2; then 1 is given back and 2
        // is kept.
        if (id == avoided) {
            // Reserved while the other is taken, so that the next free one is another.
            const uint32_t next = dspl_free_group_get(*record, id + 1);
            dspl_group_reset(*record, id);
            id = next;
        }
    });
    if (reserved.failed()) return;
    // Set only once a group is reserved; after a failure the object stays as release() left it,
    // holding none.
    image_ = image;
    id_ = id;
}

void own_display_group::release() {
    if (image_record* record = find_image(image_)) dspl_group_reset(*record, id_);
    // Cleared even when the image has gone, so that is_held() is false afterwards and the old id
    // is not used on another image.
    image_ = nullptr;
    id_ = 0;
}

LRESULT button_track::on_track_message(HWND, UINT message, WPARAM, LPARAM l, const pass_on& next) {
    if (is_release_of(message, button()) || message == WM_CANCELMODE) {
        end(true);
    } else if (is_button_release(message)) {
        // Comes after the test for the track's own button, so only releases of other buttons stop
        // here without reaching next().
        return 0;
    } else if (message == WM_MOUSEMOVE) {
        follow(mouse_point(l));
    }
    return next();
}

HCURSOR load_library_cursor(WORD resource) {
    // With zero sizes, LR_DEFAULTSIZE takes the system's cursor size. The cursor is not loaded as
    // shared, so the caller has to destroy it.
    return static_cast<HCURSOR>(LoadImageA(static_cast<HINSTANCE>(inst_module_handle_get()), MAKEINTRESOURCEA(resource),
                                           IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
}

}  // namespace qm
