/*
 * Lays an image out on a device and converts points between device and image coordinates from that
 * layout. A pass takes prepared settings and the stored scroll state, computes the placement in
 * the unturned frame, and keeps it in the device's frame too. With a window, the pass also settles
 * scroll ranges and bars, and starts again when the bars change, since they alter the client area.
 * Conversions run such a pass first, so asking for coordinates can change the stored scroll state
 * and the window.
 */
#include "display/geometry.hpp"

#include "display/frame.hpp"
#include "display/scrolling.hpp"

namespace qm {
namespace {

// Scroll bars that keep bringing each other back are left as they are after this many.
constexpr int32_t most_passes = 4;

// Clip box and drawing rectangle are in device pixels while the layout is unturned, so the paint
// area is turned back before the two are intersected. Both directions turn within the same device
// rectangle; with different ones the two frames would not match.
display_geometry laid_out(const display_view& view, const dspl_settings_record& prepared,
                          const dspl_scroll_state& scroll) {
    const frame_turn turn = frame_turn::of(prepared.orientation);
    const auto in_both_frames = [&](const rect_xywh& unturned) {
        return turned_rect{unturned, turn.rect(unturned, prepared.device_rect)};
    };
    const rect_xywh paint_area = rect_intersect(OS_dspl_clip_box_get(view.context), prepared.drawing_rect);
    const rect_xywh placement = dspl_layout_compute(view.image, prepared, scroll);
    const rect_xywh visible = rect_intersect(turn.inverse().rect(paint_area, prepared.device_rect), placement);
    return {prepared, turn, paint_area, in_both_frames(placement), in_both_frames(visible)};
}

/// Carries a coordinate from one stretch of an axis to the same place in another.
template <class Number>
Number carried(Number value, int32_t from_start, int32_t from_size, int32_t to_start, int32_t to_size) {
    // Multiplies before dividing, in floating point. From a stretch at 100 of size 200 to one at
    // 10 of size 50, 150 becomes 50 * 50 / 200 = 12.5, and then 22 as an integer or 22.5 as a
    // double. The source size must not be 0.
    const double distance = (static_cast<double>(value) - from_start) * to_size / from_size;
    if constexpr (std::integral<Number>) {
        // The sum is formed in 64 bits, so a far-off point ends at the limit of int32_t instead of
        // wrapping.
        return saturated<int32_t>(int64_t{truncated(distance)} + to_start);
    } else {
        return distance + to_start;
    }
}

template <class Point>
Point carried(Point at, const rect_xywh& from, const rect_xywh& to) {
    return {carried(at.x, from.x, from.width, to.x, to.width), carried(at.y, from.y, from.height, to.y, to.height)};
}

/// The points are converted in place; none at all need no array.
template <class Point>
Status convert_for_caller(const display_view& view, int32_t call, Point* points, int32_t count) {
    const auto convert =
        call == QM_DISPLAY_CALL_DEVICE_TO_IMAGE ? dspl_device_to_image<Point> : dspl_image_to_device<Point>;
    // A negative count is treated as 0. The geometry pass below still runs then, with its effect
    // on the window's bars.
    if (count > 0) QM_TRY(require(points));
    convert(dspl_geometry(view), std::span(points, std::max(count, 0)));
    return {};
}

// The call code does two jobs: it picks the direction of the conversion, and it goes into the
// error record when the image is invalid.
template <class Point>
int32_t convert_points(HQUIL image, uint32_t group, QM_HWND window, QM_HDC context, Point* points, int32_t count,
                       int32_t call) {
    return display_frame(image, call, [&](image_record& record) {
        return convert_for_caller({record, group, window, context}, call, points, count);
    });
}

/// Where the image lands on the device; nothing is written when it lands nowhere.
void write_placement(const display_view& view, QM_rect_xywh* placement) {
    if (const auto geometry = dspl_image_calc(view)) write_optional(placement, geometry->placement.device);
}

}  // namespace

// Each round loads the scroll state afresh, because the round before may have stored a new one.
// The last permitted round still updates the bars, but returns its geometry without preparing the
// settings again.
display_geometry dspl_geometry(const display_view& view, const dspl_settings_record& prepared) {
    dspl_settings_record current = prepared;
    for (int32_t pass = 1;; ++pass) {
        dspl_scroll_state scroll = dspl_scroll_state_load(view.image, view.group);
        display_geometry geometry = laid_out(view, current, scroll);
        // Without a window the stored scroll position still shifts the placement, but no state is
        // stored and no bars are touched.
        if (!view.window) return geometry;

        // The placement depends on the scroll position, so once the ranges have altered the state,
        // the image is laid out again before the geometry is used.
        if (dspl_scroll_ranges(current.drawing_rect, geometry.placement.device, scroll)) {
            geometry = laid_out(view, current, scroll);
            dspl_scroll_state_store(view.image, view.group, scroll);
        }
        if (!dspl_scroll_bars_update(view, current.scroll_flags, scroll) || pass == most_passes) return geometry;
        current = dspl_settings_prepare(view);
    }
}

// The drawing rectangle is tested before the pass, so an empty one leaves scroll state and bars
// alone. An empty placement is found only after the pass, when both may already have changed.
std::optional<display_geometry> dspl_image_calc(const display_view& view) {
    const dspl_settings_record prepared = dspl_settings_prepare(view);
    if (rect_is_empty(prepared.drawing_rect)) return std::nullopt;
    const display_geometry geometry = dspl_geometry(view, prepared);
    return geometry.shows_nothing() ? std::nullopt : std::optional(geometry);
}

// Turns the point back first and scales it second, the reverse of the other direction. Points
// outside the placement are not clipped but continue on the same scale. The early return also
// keeps the division in carried from meeting an empty placement.
template <class Point>
void dspl_device_to_image(const display_geometry& geometry, std::span<Point> points) {
    if (geometry.shows_nothing()) return;
    for (Point& point : points) {
        const Point unturned = geometry.turn.inverse().point(point, geometry.prepared.device_rect);
        point = carried(unturned, geometry.placement.unturned, geometry.prepared.image_rect);
    }
}

// Integer points lose their fraction here, so a round trip need not return the same point: with
// 1000 image pixels shown on 100, 57 becomes 5, and 5 goes back to 50.
template <class Point>
void dspl_image_to_device(const display_geometry& geometry, std::span<Point> points) {
    if (geometry.shows_nothing()) return;
    for (Point& point : points) {
        const Point unturned = carried(point, geometry.prepared.image_rect, geometry.placement.unturned);
        point = geometry.turn.point(unturned, geometry.prepared.device_rect);
    }
}

// The template bodies are in this source file, so other files can link only against the point
// types instantiated here.
template void dspl_device_to_image(const display_geometry&, std::span<QM_point>);
template void dspl_device_to_image(const display_geometry&, std::span<QM_point_d>);
template void dspl_image_to_device(const display_geometry&, std::span<QM_point>);
template void dspl_image_to_device(const display_geometry&, std::span<QM_point_d>);

// Draws nothing, yet runs the full pass of a draw, including the update of the window's scroll
// bars.
QM_API int32_t QM_CALL QM_dspl_image_calc(HQUIL image, uint32_t group, QM_HWND window, QM_HDC context,
                                          QM_rect_xywh* placement) {
    return display_frame(image, QM_DISPLAY_CALL_DRAW,
                         [&](image_record& record) { write_placement({record, group, window, context}, placement); });
}

QM_API int32_t QM_CALL QM_dspl_device_to_image(HQUIL image, uint32_t group, QM_HWND window, QM_HDC context,
                                               QM_point* points, int32_t count) {
    return convert_points(image, group, window, context, points, count, QM_DISPLAY_CALL_DEVICE_TO_IMAGE);
}

QM_API int32_t QM_CALL QM_dspl_device_to_image_d(HQUIL image, uint32_t group, QM_HWND window, QM_HDC context,
                                                 QM_point_d* points, int32_t count) {
    return convert_points(image, group, window, context, points, count, QM_DISPLAY_CALL_DEVICE_TO_IMAGE);
}

QM_API int32_t QM_CALL QM_dspl_image_to_device(HQUIL image, uint32_t group, QM_HWND window, QM_HDC context,
                                               QM_point* points, int32_t count) {
    return convert_points(image, group, window, context, points, count, QM_DISPLAY_CALL_IMAGE_TO_DEVICE);
}

QM_API int32_t QM_CALL QM_dspl_image_to_device_d(HQUIL image, uint32_t group, QM_HWND window, QM_HDC context,
                                                 QM_point_d* points, int32_t count) {
    return convert_points(image, group, window, context, points, count, QM_DISPLAY_CALL_IMAGE_TO_DEVICE);
}

}  // namespace qm
