// Copies strips and the background to a device context, which must count in device pixels.
#pragma once

#include "display/strips.hpp"
#include "display/win32/gdi.hpp"

namespace qm {

/// Fills the paint area, less the visible part of the image.
void fill_around_image(HDC context, const display_geometry& geometry);

/// An opaque strip is combined with the device by the group's raster operation; one with a mask is laid over the
/// background. `palette` is the one selected into the context, if any. Fails with QM_ERR_NO_MEMORY.
Status OS_dspl_band_blit(HDC context, HPALETTE palette, const display_geometry& geometry, const display_strip& strip);

}  // namespace qm
