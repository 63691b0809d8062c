// Layout is computed in the unturned frame, where the image lies as stored, and then turned onto the device.
#pragma once

#include <array>
#include <cstdint>

#include "display/groups.hpp"

namespace qm {

/// An orientation as three steps: exchange the axes, then mirror each.
struct frame_turn {
    bool exchanges_axes = false;
    bool mirrors_x = false;
    bool mirrors_y = false;

    /// From the unturned frame to the device, for a QM_ORIENTATION_.
    static frame_turn of(int32_t orientation);

    frame_turn inverse() const { return exchanges_axes ? frame_turn{true, mirrors_y, mirrors_x} : *this; }
    bool is_identity() const { return !exchanges_axes && !mirrors_x && !mirrors_y; }

    /// Points and rectangles turn about the centre of `reference`. A mirrored one lands a pixel beyond its exact mirror
    /// image, which cancels because the reference itself is turned back in the same way before the layout.
    QM_point point(QM_point at, const rect_xywh& reference) const;
    QM_point_d point(QM_point_d at, const rect_xywh& reference) const;
    rect_xywh rect(const rect_xywh& area, const rect_xywh& reference) const;

    QM_point offset(QM_point distance) const;
    uint32_t alignment(uint32_t value) const;

    /// Where a part of a picture of this size lies in the turned picture. Both count from their top left corner.
    rect_xywh part(const rect_xywh& area, int32_t width, int32_t height) const;
};

/// The layout settings as they apply in the unturned frame.
dspl_settings_record dspl_settings_unorient(const dspl_settings_record& prepared);

}  // namespace qm
