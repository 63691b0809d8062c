// Cuts the visible part of an image into strips that are ready to be copied to a device.
#pragma once

#include <functional>

#include "display/geometry.hpp"
#include "display/scalers/preparation.hpp"

namespace qm {

/// All its bitmaps lie as on the device, and are stretched onto their areas.
struct display_strip {
    rect_xywh area{};
    bitmap_view pixels;

    /// Only with transparency: as large as `pixels`, and 1 where they are hidden.
    bitmap_view mask;

    /// Only where a mask image has a scale of its own, and so is not part of `mask`.
    bitmap_view overlay;
    rect_xywh overlay_area{};
};

using strip_sink = std::function<Status(const display_strip&)>;

/// The band that a group makes of an image on a device of this depth.
Result<FM_display_prep> dspl_display_prepare(const display_view& view, const display_geometry& geometry,
                                             int32_t device_bits);

struct strip_job {
    image_record& image;
    const display_geometry& geometry;  ///< its visible part is not empty
    const FM_display_prep& prep;
    bool reports_progress = false;
};

/// Strips at their size on the device, of at most `budget` bytes or one row, from the top or from the left. The first
/// failure ends them.
Status dspl_strips_scale(const strip_job& job, uint64_t budget, const strip_sink& sink);

/// One strip that holds the whole image rectangle unscaled, for the device to stretch.
Status dspl_whole_scale(const strip_job& job, const strip_sink& sink);

}  // namespace qm
