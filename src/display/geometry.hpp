// The pass that precedes every draw, and the questions about coordinates that it answers.
#pragma once

#include <optional>
#include <span>

#include "display/layout.hpp"
#include "display/orientation.hpp"

namespace qm {

/// A rectangle as it lies before and after the group's orientation is applied.
struct turned_rect {
    rect_xywh unturned{};
    rect_xywh device{};
};

struct display_geometry {
    dspl_settings_record prepared;  ///< for the client area that the scroll bars have left
    frame_turn turn;
    rect_xywh paint_area{};  ///< the part of the drawing rectangle within the context's clip box
    turned_rect placement;   ///< of the whole image rectangle
    turned_rect visible;     ///< the part of it within the paint area

    bool shows_nothing() const { return rect_is_empty(placement.unturned); }
};

/// Lays the image out. With a window it also brings the stored scroll state and the window's bars up to date.
display_geometry dspl_geometry(const display_view& view, const dspl_settings_record& prepared);
inline display_geometry dspl_geometry(const display_view& view) {
    return dspl_geometry(view, dspl_settings_prepare(view));
}

/// The pass of a draw or a print, which does not run for an empty drawing rectangle. Nothing when nothing is shown.
std::optional<display_geometry> dspl_image_calc(const display_view& view);

/// In place; the points stay as they are when nothing is shown. Point is QM_point or QM_point_d.
template <class Point>
void dspl_device_to_image(const display_geometry& geometry, std::span<Point> points);
template <class Point>
void dspl_image_to_device(const display_geometry& geometry, std::span<Point> points);

}  // namespace qm
