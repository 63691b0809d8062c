// Draws an image into a window, a memory context or a printer.
#pragma once

#include "display/geometry.hpp"

namespace qm {

enum class render_method {
    strips,    ///< scaled by the library, in bands of limited size
    one_piece  ///< scaled by the device
};

/// Runs the geometry pass, writes the image's place on the device if it has one, and with a context paints.
Status dspl_image_render(const display_view& view, rect_xywh* placement = nullptr,
                         render_method method = render_method::strips);

}  // namespace qm
