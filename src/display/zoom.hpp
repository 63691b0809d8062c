#pragma once

#include "display/layout.hpp"

namespace qm {

/// `mode` must be a QM_ZOOM_. A factor that is not above 0 keeps the present one.
void dspl_zoom_set(image_record& image, uint32_t group, uint32_t mode, QM_point_d factors);

/// Zooms and scrolls so that what lies in `area` fills the drawing rectangle. Returns the new factors.
QM_point_d dspl_zoom_to_rect(const display_view& view, const rect_xywh& area);

}  // namespace qm
