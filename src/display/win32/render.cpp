/*
 * Paints an image in nested layers. The outermost works out the geometry and chooses between the
 * device and a hidden bitmap, the next wraps the painting in the hooks, and the inner ones fill
 * the background, select a palette and pass scaled strips to the blitter. The view's context tells
 * what the device can do, while `target` is where the pixels go; off screen these are two
 * different contexts.
 */
#include "display/win32/render.hpp"

#include "core/settings.hpp"
#include "display/frame.hpp"
#include "display/win32/blit.hpp"

namespace qm {
namespace {

constexpr uint64_t screen_band_bytes = 0x40000;
constexpr uint64_t printer_band_bytes = 0x10000;

Status paint_image(const display_view& view, HDC target, const display_geometry& geometry, const FM_display_prep& prep,
                   render_method method) {
    const dspl_settings_record& prepared = geometry.prepared;
    const bool selects_palette = prepared.palette_mode != QM_PALETTE_UNSELECTED;
    // A palette set for the view takes precedence over one made from the prepared image. The new
    // one is declared before the two selections, so that it is deleted after they have let go of
    // it.
    const auto own_palette = selects_palette && !prepared.palette ? OS_dspl_palette_create(prep.palette()) : nullptr;
    const HPALETTE palette = selects_palette && prepared.palette ? prepared.palette : own_palette.get();
    const bool is_background = prepared.palette_mode == QM_PALETTE_BACKGROUND;
    const selected_palette on_device(view.context, palette, is_background);
    // When the target is the device itself, the null context keeps the palette from being selected
    // there twice.
    const selected_palette off_screen(target == view.context ? nullptr : target, palette, is_background);

    const bool is_printer = OS_dc_is_printer(view.context);
    const strip_job job{view.image, geometry, prep, is_printer};
    const strip_sink blit = [&](const display_strip& strip) {
        return OS_dspl_band_blit(target, palette, geometry, strip);
    };
    if (method == render_method::strips) {
        return dspl_strips_scale(job, is_printer ? printer_band_bytes : screen_band_bytes, blit);
    }
    // Keeps one-piece drawing inside the paint area. The clip lasts until `units` in paint()
    // restores the context.
    const RECT area = to_RECT(geometry.paint_area);
    IntersectClipRect(target, area.left, area.top, area.right, area.bottom);
    return dspl_whole_scale(job, blit);
}

/// The background is painted even for an image that cannot be.
Status paint(const display_view& view, HDC target, const display_geometry& geometry, render_method method) {
    // The colour depth is the device's, even when the drawing goes to the hidden bitmap.
    const auto prep = dspl_display_prepare(view, geometry, OS_dc_bits_per_pixel_get(view.context));
    const device_units units(target);
    if (geometry.prepared.background.mode & QM_BACKGROUND_AROUND) fill_around_image(target, geometry);
    if (prep.failed() || rect_is_empty(geometry.visible.device)) return prep.status();
    return paint_image(view, target, geometry, prep.value(), method);
}

Status paint_between_hooks(const display_view& view, HDC target, const display_geometry& geometry,
                           render_method method) {
    // Both hooks are looked up before the first one runs, so a hook that changes the registration
    // does not affect this drawing.
    const auto before = hook<QM_draw_hook>(QM_HOOK_BEFORE_DRAW);
    const auto after = hook<QM_draw_hook>(QM_HOOK_AFTER_DRAW);
    const auto call = [&](QM_draw_hook function) {
        const RECT area = to_RECT(geometry.paint_area);
        if (function) function(view.image.handle(), view.window, view.group, target, &area);
    };
    call(before);
    // The status is kept until the second hook has run, so that hook is called after a failed
    // drawing too.
    const Status status = guarded([&] { return paint(view, target, geometry, method); });
    call(after);
    return status;
}

bool copy_area(HDC target, HDC source, const rect_xywh& area) {
    const device_units target_units(target);
    const device_units source_units(source);
    return BitBlt(target, area.x, area.y, area.width, area.height, source, area.x, area.y, SRCCOPY);
}

Status paint_off_screen(const display_view& view, const display_geometry& geometry) {
    // The bitmap starts at the device's origin, so that hooks find the same coordinates in it.
    const RECT area = to_RECT(geometry.paint_area);
    // Measured from the origin to the far edges: a paint area at x = 100 with a width of 200 needs
    // 300 columns. The limit of 1 covers an area that ends at or before the origin.
    const memory_context hidden(view.context, std::max<LONG>(area.right, 1), std::max<LONG>(area.bottom, 1));

    // A device that cannot be read, such as a metafile, would get black wherever nothing is drawn.
    if (!hidden || !copy_area(hidden, view.context, geometry.paint_area)) {
        return paint_between_hooks(view, view.context, geometry, render_method::strips);
    }

    const Status status = paint_between_hooks(view, hidden, geometry, render_method::strips);
    // Copied back even after a failure, because the background may have been painted. The
    // drawing's own error takes precedence over one from the copy.
    const bool is_shown = copy_area(view.context, hidden, geometry.paint_area);
    return is_shown || status.failed() ? status : fail(QM_ERR_NO_MEMORY);
}

}  // namespace

Status dspl_image_render(const display_view& view, rect_xywh* placement, render_method method) {
    const std::optional<display_geometry> geometry = dspl_image_calc(view);
    // Without a geometry nothing is drawn, `placement` keeps its value, and the result is a
    // success.
    if (!geometry) return {};
    write_optional(placement, geometry->placement.device);
    if (!view.context) return {};

    if (settings.draw_off_screen && method == render_method::strips && !OS_dc_is_printer(view.context)) {
        return paint_off_screen(view, *geometry);
    }
    return paint_between_hooks(view, view.context, *geometry, method);
}

QM_API int32_t QM_CALL QM_dspl_image_draw(HQUIL image, uint32_t group, QM_HWND window, QM_HDC context,
                                          QM_rect_xywh* placement) {
    return display_frame(image, QM_DISPLAY_CALL_DRAW, [&](image_record& record) {
        return dspl_image_render({record, group, window, context}, placement);
    });
}

}  // namespace qm
