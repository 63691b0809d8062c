#include "display/win32/device_bitmaps.hpp"

#include "display/frame.hpp"
#include "display/strips.hpp"
#include "display/win32/render.hpp"

namespace qm {
namespace {

gdi_object<HBITMAP> new_device_bitmap(const image_record& image, HDC device, int32_t width, int32_t height) {
    // For an empty size the system would hand out its shared bitmap of one pixel.
    if (width < 1 || height < 1) return nullptr;
    const bool is_monochrome = image.pixels.bits() == 1 && image.monochrome_DDB;
    return gdi_object<HBITMAP>(is_monochrome ? CreateBitmap(width, height, 1, 1, nullptr)
                                             : CreateCompatibleBitmap(device, width, height));
}

template <class Handle>
void hand_over(gdi_object<Handle>& object, Handle* output) {
    if (output) *output = object.release();
}

}  // namespace

Result<gdi_object<HPALETTE>> dspl_palette_create(const display_view& view) {
    const FM_display_prep prep =
        QM_TRY(dspl_display_prepare(view, dspl_geometry(view), OS_dc_bits_per_pixel_get(view.context)));
    return OS_dspl_palette_create(prep.palette());
}

Result<uint32_t> OS_dspl_palette_realize(const display_view& view, uint32_t mode) {
    if (!view.window) return 0U;
    dspl_settings_record record = dspl_settings_load(view.image, view.group);
    if (record.palette_mode == QM_PALETTE_UNSELECTED) return 0U;
    OS_dspl_invalidate(view.window, nullptr);
    if (mode != QM_PALETTE_FOREGROUND && mode != QM_PALETTE_BACKGROUND) return 0U;

    const window_context context(view.window, view.context);
    gdi_object<HPALETTE> own_palette;
    if (!record.palette) own_palette = QM_TRY(dspl_palette_create({view.image, view.group, view.window, context}));
    const HPALETTE palette = record.palette ? record.palette : own_palette.get();
    if (!palette) return 0U;

    record = dspl_settings_load(view.image, view.group);
    record.palette_mode = mode;
    dspl_settings_store(view.image, view.group, record);
    return selected_palette(context, palette, mode == QM_PALETTE_BACKGROUND).colors_changed();
}

Status OS_dspl_DDB_create(image_record& image, uint32_t group, HDC context, int32_t width, int32_t height,
                          device_bitmap& made) {
    const window_context device(nullptr, context);
    gdi_object<HBITMAP> pixels = new_device_bitmap(image, device, width, height);
    const memory_context target(device, pixels.get());
    if (!target) return fail(QM_ERR_DDB_CREATE);
    made.pixels = std::move(pixels);

    PatBlt(target, 0, 0, width, height, BLACKNESS);
    const display_view view{image, group, nullptr, target, rect_xywh{0, 0, width, height}};
    const Status drawn = dspl_image_render(view);
    made.palette = QM_TRY(dspl_palette_create(view));
    return drawn;
}

Status OS_dspl_DDB_blit(HDC context, HBITMAP pixels, HPALETTE palette, int32_t x, int32_t y) {
    BITMAP format{};
    const memory_context source(context, pixels);
    const selected_palette on_device(context, palette);
    const selected_palette in_memory(source, palette);
    const bool is_drawn = source && GetObjectA(pixels, sizeof format, &format) &&
                          BitBlt(context, x, y, format.bmWidth, format.bmHeight, source, 0, 0, SRCCOPY);
    return is_drawn ? Status() : fail(QM_ERR_DDB_DRAW);
}

QM_API int32_t QM_CALL QM_dspl_palette_create(HQUIL image, uint32_t group, QM_HWND window, QM_HDC context,
                                              QM_HPALETTE* palette) {
    return display_frame(image, display_call::palette_create, [&](image_record& record) -> Status {
        if (!palette) return {};
        *palette = nullptr;
        *palette = QM_TRY(dspl_palette_create({record, group, window, context})).release();
        return {};
    });
}

QM_API int32_t QM_CALL QM_dspl_palette_handle(HQUIL image, uint32_t group, QM_HWND window, QM_HDC context,
                                              uint32_t mode, uint32_t* colors_changed) {
    return unframed([&]() -> Status {
        write_optional(colors_changed, 0);
        if (image_record* record = find_image(image)) {
            write_optional(colors_changed, QM_TRY(OS_dspl_palette_realize({*record, group, window, context}, mode)));
        }
        return {};
    });
}

QM_API int32_t QM_CALL QM_dspl_DDB_create(HQUIL image, uint32_t group, QM_HDC context, int32_t width, int32_t height,
                                          int32_t delete_image, QM_HBITMAP* bitmap, QM_HPALETTE* palette) {
    return display_frame(image, display_call::DDB_create, [&](image_record& record) {
        device_bitmap made;
        const Status status = OS_dspl_DDB_create(record, group, context, width, height, made);
        hand_over(made.pixels, bitmap);
        hand_over(made.palette, palette);
        if (status.ok() && delete_image) iQM_image_delete(record);
        return status;
    });
}

QM_API int32_t QM_CALL QM_dspl_DDB_draw(QM_HWND /*window*/, QM_HDC context, QM_HBITMAP bitmap, QM_HPALETTE palette,
                                        int32_t x, int32_t y) {
    return unframed([&] { return OS_dspl_DDB_blit(context, bitmap, palette, x, y); });
}

}  // namespace qm
