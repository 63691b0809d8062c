// Without a window system there is nothing to measure or to scroll, so a layout rests on the group's own rectangles.
#include "display/device.hpp"

namespace qm {

rect_xywh OS_dspl_client_area_get(QM_HWND, QM_HDC, std::optional<scroll_bar_set>) { return {}; }
rect_xywh OS_dspl_clip_box_get(QM_HDC) { return {}; }

// Only the origins apply: the scale of a map mode is a property of a device.
void OS_dspl_LP_to_DP(QM_HWND, QM_HDC, const coordinate_mapping& mapping, std::span<QM_point> points) {
    for (QM_point& point : points) {
        point = {saturated<int32_t>(int64_t{point.x} - mapping.window.x + mapping.viewport.x),
                 saturated<int32_t>(int64_t{point.y} - mapping.window.y + mapping.viewport.y)};
    }
}

void OS_dspl_invalidate(QM_HWND, const rect_xywh*) {}
void OS_dspl_window_update(QM_HWND) {}
void OS_dspl_window_scroll(QM_HWND, const rect_xywh&, QM_point) {}

scroll_bar_set OS_dspl_scroll_bars_get(QM_HWND) { return 0; }
void OS_dspl_scroll_bar_show(QM_HWND, int32_t, bool) {}
QM_scroll_axis OS_dspl_scroll_info_get(QM_HWND, int32_t) { return {}; }
void OS_dspl_scroll_info_set(QM_HWND, int32_t, const QM_scroll_axis&) {}
int32_t OS_dspl_scroll_track_get(QM_HWND, int32_t) { return 0; }
void OS_dspl_scroll_thumb_set(QM_HWND, int32_t, int32_t) {}

}  // namespace qm
