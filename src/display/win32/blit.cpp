#include "display/win32/blit.hpp"

namespace qm {
namespace {

Status stretch_band(HDC context, const rect_xywh& area, const bitmap_view& band, DWORD operation) {
    const int rows =
        StretchDIBits(context, area.x, area.y, area.width, area.height, 0, 0, band.width(), band.height(),
                      band.rows().data(), reinterpret_cast<const BITMAPINFO*>(band.block()), DIB_RGB_COLORS, operation);
    if (rows > 0) return {};

    // No rows are copied either where all of them are clipped away.
    const RECT edges = to_RECT(area);
    return RectVisible(context, &edges) ? fail(QM_ERR_NO_MEMORY) : Status();
}

/// A bitmap that stands for an area of a device, and counts in the device's coordinates.
class work_area {
public:
    work_area(HDC device, const rect_xywh& area) : area_(area), context_(device, area.width, area.height) {
        SetWindowOrgEx(context_, area.x, area.y, nullptr);
        // The other modes merge pixels when they shrink, and an image would no longer match its mask.
        SetStretchBltMode(context_, COLORONCOLOR);
    }

    operator HDC() const { return context_; }
    Status check() const { return context_ ? Status() : fail(QM_ERR_NO_MEMORY); }

    bool copy_from(HDC source) const { return transfer(context_, source, SRCCOPY); }
    Status copy_to(HDC target, DWORD operation) const {
        return transfer(target, context_, operation) ? Status() : fail(QM_ERR_NO_MEMORY);
    }

private:
    bool transfer(HDC target, HDC source, DWORD operation) const {
        return BitBlt(target, area_.x, area_.y, area_.width, area_.height, source, area_.x, area_.y, operation);
    }

    rect_xywh area_;
    memory_context context_;
};

/// Gives `work` what is to show through the hidden pixels.
void lay_background(const work_area& work, HDC device, const rect_xywh& area, background_settings background) {
    const RECT edges = to_RECT(area);
    if (background.mode & QM_BACKGROUND_UNDER) {
        if (OS_dc_is_printer(device)) background.pattern = nullptr;
        if (!background.pattern) return OS_rect_fill(work, edges, background);
        // On the device, so that the pattern lines up with the one around the image.
        OS_rect_fill(device, edges, background);
    }
    // Most printers cannot be read from; there the paper shows.
    if (!work.copy_from(device)) PatBlt(work, area.x, area.y, area.width, area.height, WHITENESS);
}

/// Blackens `work` where the strip shows.
Status clear_opaque_pixels(const work_area& work, HDC device, const rect_xywh& area, const display_strip& strip) {
    if (!strip.overlay) return stretch_band(work, strip.area, strip.mask, SRCAND);

    const work_area both_masks(device, area);
    QM_TRY(both_masks.check());
    QM_TRY(stretch_band(both_masks, strip.area, strip.mask, SRCCOPY));
    QM_TRY(stretch_band(both_masks, strip.overlay_area, strip.overlay, SRCPAINT));
    return both_masks.copy_to(work, SRCAND);
}

Status OS_dspl_band_blit_transparent(HDC context, HPALETTE palette, const display_geometry& geometry,
                                     const display_strip& strip) {
    const rect_xywh area = rect_intersect(strip.area, geometry.paint_area);
    if (rect_is_empty(area)) return {};
    const work_area work(context, area);
    QM_TRY(work.check());
    const selected_palette colors(work, palette, true);
    lay_background(work, context, area, geometry.prepared.background);

    // Where the mask keeps the background, the two inversions by the image cancel.
    QM_TRY(stretch_band(work, strip.area, strip.pixels, SRCINVERT));
    QM_TRY(clear_opaque_pixels(work, context, area, strip));
    QM_TRY(stretch_band(work, strip.area, strip.pixels, SRCINVERT));
    return work.copy_to(context, SRCCOPY);
}

}  // namespace

void fill_around_image(HDC context, const display_geometry& geometry) {
    const auto fill_part = [&](const RECT& part) {
        if (!IsRectEmpty(&part)) OS_rect_fill(context, part, geometry.prepared.background);
    };
    const RECT outer = to_RECT(geometry.paint_area);
    if (rect_is_empty(geometry.visible.device)) return fill_part(outer);

    const RECT inner = to_RECT(geometry.visible.device);
    fill_part({outer.left, outer.top, inner.left, outer.bottom});
    fill_part({inner.left, outer.top, inner.right, inner.top});
    fill_part({inner.right, outer.top, outer.right, outer.bottom});
    fill_part({inner.left, inner.bottom, inner.right, outer.bottom});
}

Status OS_dspl_band_blit(HDC context, HPALETTE palette, const display_geometry& geometry, const display_strip& strip) {
    if (strip.mask) return OS_dspl_band_blit_transparent(context, palette, geometry, strip);
    return stretch_band(context, strip.area, strip.pixels, geometry.prepared.raster_operation);
}

}  // namespace qm
