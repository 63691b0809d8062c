// Device-dependent bitmaps of an image, and the logical palette with which a group shows it.
#pragma once

#include "display/layout.hpp"
#include "display/win32/gdi.hpp"

namespace qm {

/// Null for an image that is shown in true colour.
Result<gdi_object<HPALETTE>> dspl_palette_create(const display_view& view);

/// Answers a palette message in a QM_PALETTE_ mode. Returns how many entries of the system palette changed.
Result<uint32_t> OS_dspl_palette_realize(const display_view& view, uint32_t mode);

struct device_bitmap {
    gdi_object<HBITMAP> pixels;
    gdi_object<HPALETTE> palette;
};

/// Draws the image into a new bitmap for a context, or with none for the screen. When only the drawing fails, `made`
/// gets the bitmap all the same.
Status OS_dspl_DDB_create(image_record& image, uint32_t group, HDC context, int32_t width, int32_t height,
                          device_bitmap& made);

/// Fails with QM_ERR_DDB_DRAW. The palette may be null.
Status OS_dspl_DDB_blit(HDC context, HBITMAP pixels, HPALETTE palette, int32_t x, int32_t y);

}  // namespace qm
