/*
 * Computes where a group's image lands, first by resolving the stored settings for one view and
 * then by sizing, aligning and scrolling the image in the unturned frame. The layout functions
 * expect settings that have been through the preparation step, since they no longer look for
 * defaults or convert units. Results are turned into the device's frame only at the end.
 */
#include "display/layout.hpp"

#include "display/orientation.hpp"

namespace qm {
namespace {

struct extent {
    int32_t width, height;
};

// Converts the first and last pixel, not origin and size, because a mapping may flip an axis;
// rect_between puts the corners back in order. Under a one-to-one mapping {10, 20, 100, 50} gives
// (10, 20) and (109, 69), and so the same rectangle again. An empty rectangle passes through, so
// that it still stands for the default.
rect_xywh dspl_rect_logical_to_device(const display_view& view, const coordinate_mapping& mapping,
                                      const rect_xywh& area) {
    if (rect_is_empty(area)) return area;
    QM_point corners[] = {
        {area.x, area.y},
        {saturated<int32_t>(int64_t{area.x} + area.width - 1), saturated<int32_t>(int64_t{area.y} + area.height - 1)}};
    OS_dspl_LP_to_DP(view.window, view.context, mapping, corners);
    return rect_between(corners[0], corners[1]);
}

// With a window its client area is used, whatever the other two say. The bars matter only where
// the system is asked.
rect_xywh default_drawing_rect(const display_view& view, const rect_xywh& device_rect,
                               std::optional<scroll_bar_set> bars) {
    if (!view.window && view.area) return *view.area;
    if (!view.window && !rect_is_empty(device_rect)) return device_rect;
    return OS_dspl_client_area_get(view.window, view.context, bars);
}

int32_t rounded(double value) { return truncated(value + 0.5); }

/// The width of the shown image over its height.
double shown_aspect(const image_record& image, const dspl_settings_record& layout) {
    double ratio = static_cast<double>(layout.image_rect.width) / layout.image_rect.height;
    const QM_resolution& resolution = image.resolution;
    if (layout.corrects_resolution && resolution.x_numerator != 0 && resolution.y_numerator != 0) {
        // Wide pixels have a low horizontal resolution, so the ratio grows with y over x. An image
        // of 200 by 100 pixels at 200 across and 100 down has the ratio 2 * 100 / 200 = 1. A
        // numerator of 0 turns the correction off, and a denominator of 0 counts as 1.
        ratio *= display_ratio{resolution.y_numerator, std::max(resolution.y_denominator, 1U)}.value() /
                 display_ratio{resolution.x_numerator, std::max(resolution.x_denominator, 1U)}.value();
    }
    return ratio * layout.aspect.numerator / layout.aspect.denominator;
}

// The order of the cases matters: actual size comes before stretching, and both before keeping the
// proportions. The rectangles must not be empty, as their sides are divisors.
extent shown_size(const image_record& image, const dspl_settings_record& layout) {
    const rect_xywh& source = layout.image_rect;
    const rect_xywh& device = layout.device_rect;
    const bool zooms_x = layout.zoom_mode & QM_ZOOM_HORIZONTAL;
    const bool zooms_y = layout.zoom_mode & QM_ZOOM_VERTICAL;
    const auto zoomed_or = [&](const rect_xywh& other) {
        return extent{zooms_x ? rounded(source.width * layout.zoom_x.value()) : other.width,
                      zooms_y ? rounded(source.height * layout.zoom_y.value()) : other.height};
    };
    if (layout.fit_mode == QM_FIT_ACTUAL_SIZE) return zoomed_or(source);
    if (layout.stretches) return zoomed_or(device);

    const double aspect = shown_aspect(image, layout);
    // For a device of 400 by 300 (1.33), an aspect of 2 makes the width the limit and gives 400 by
    // 200, while an aspect of 1 makes it the height and gives 300 by 300.
    const bool is_narrower = static_cast<double>(device.width) / device.height <= aspect;
    if (zooms_x || layout.fit_mode == QM_FIT_WIDTH || (layout.fit_mode == QM_FIT_WHOLE && is_narrower)) {
        const int32_t width = zoomed_or(device).width;
        return {width, rounded(width / aspect)};
    }
    return {rounded(device.height * aspect), device.height};
}

/// `halves` of the spare room come before the image: 0, 1 or 2.
int32_t aligned(int32_t start, int32_t room, int32_t size, uint32_t halves, int32_t scrolled) {
    // In a room of 300 from 0, a size of 100 with one half starts at 100, and at 80 when scrolled
    // by 20. An image larger than the room gets a negative share and starts before it.
    return saturated<int32_t>(start + (int64_t{room} - size) * halves / 2 - scrolled);
}

}  // namespace

dspl_settings_record dspl_settings_prepare(const display_view& view, std::optional<scroll_bar_set> bars) {
    dspl_settings_record record = dspl_settings_load(view.image, view.group);
    record.image_rect = rect_intersect(record.image_rect_or_whole(view.image.pixels), whole_rect(view.image.pixels));
    record.drawing_rect = dspl_rect_logical_to_device(view, record.mapping, record.drawing_rect);
    record.device_rect = dspl_rect_logical_to_device(view, record.mapping, record.device_rect);
    // The drawing rectangle must be settled first: it may fall back on the device rectangle, which
    // in turn falls back on it.
    if (rect_is_empty(record.drawing_rect)) record.drawing_rect = default_drawing_rect(view, record.device_rect, bars);
    if (rect_is_empty(record.device_rect)) record.device_rect = record.drawing_rect;
    return record;
}

rect_xywh dspl_layout_compute(const image_record& image, const dspl_settings_record& prepared,
                              const dspl_scroll_state& scroll) {
    if (rect_is_empty(prepared.image_rect) || rect_is_empty(prepared.device_rect)) return {};

    // Settings and scroll position are both turned back, as scroll positions run along the
    // device's axes and the layout does not.
    const dspl_settings_record layout = dspl_settings_unorient(prepared);
    const QM_point scrolled =
        frame_turn::of(prepared.orientation).inverse().offset({scroll.horizontal.position, scroll.vertical.position});
    const auto [width, height] = shown_size(image, layout);
    const rect_xywh& device = layout.device_rect;
    // Dividing the alignment by QM_ALIGN_CENTER gives the horizontal halves, and the remainder
    // gives the vertical ones.
    return {aligned(device.x, device.width, width, layout.alignment / QM_ALIGN_CENTER, scrolled.x),
            aligned(device.y, device.height, height, layout.alignment % QM_ALIGN_CENTER, scrolled.y), width, height};
}

rect_xywh dspl_placement_get(const image_record& image, const dspl_settings_record& prepared,
                             const dspl_scroll_state& scroll) {
    return frame_turn::of(prepared.orientation)
        .rect(dspl_layout_compute(image, prepared, scroll), prepared.device_rect);
}

QM_point_d dspl_zoom_effective_get(const image_record& image, const dspl_settings_record& prepared) {
    if (rect_is_empty(prepared.image_rect)) return {};
    // A zero scroll state will do, since scrolling moves the image without changing its size.
    const rect_xywh placement = dspl_layout_compute(image, prepared, {});
    const double x = static_cast<double>(placement.width) / prepared.image_rect.width;
    const double y = static_cast<double>(placement.height) / prepared.image_rect.height;
    // When the orientation exchanges the axes, the image's x runs along the device's y, so scales
    // of 2 and 3 are returned as 3 and 2.
    return frame_turn::of(prepared.orientation).exchanges_axes ? QM_point_d{y, x} : QM_point_d{x, y};
}

}  // namespace qm
