// Where a group's image lands on a device. Nothing here changes a window.
#pragma once

#include <optional>

#include "display/device.hpp"
#include "display/groups.hpp"

namespace qm {

/// An image as one of its groups shows it on a device. The window and the context may be null.
struct display_view {
    image_record& image;
    uint32_t group = 0;
    QM_HWND window = nullptr;
    QM_HDC context = nullptr;

    /// Without a window, this stands in for the whole device: a part of a page, or a bitmap.
    std::optional<rect_xywh> area;
};

/// The settings as a pass uses them: no rectangle is left to a default, the image rectangle lies within the image, and
/// the other two are in device pixels. With `bars`, they are those for the window showing just these scroll bars.
dspl_settings_record dspl_settings_prepare(const display_view& view, std::optional<scroll_bar_set> bars = std::nullopt);

/// The place of the whole image rectangle, in the unturned frame. It is empty when that or the device rectangle is.
rect_xywh dspl_layout_compute(const image_record& image, const dspl_settings_record& prepared,
                              const dspl_scroll_state& scroll);

/// The same place in the device's frame.
rect_xywh dspl_placement_get(const image_record& image, const dspl_settings_record& prepared,
                             const dspl_scroll_state& scroll);

/// Device pixels per image pixel along the device's axes; 0 without a layout.
QM_point_d dspl_zoom_effective_get(const image_record& image, const dspl_settings_record& prepared);

}  // namespace qm
