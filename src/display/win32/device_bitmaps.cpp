/*
 * Makes palettes and device-dependent bitmaps from images, realizes palettes for windows, and
 * draws such bitmaps. The exported functions at the end pack their arguments into small requests
 * and pass them to helpers, which write the results to the caller's optional outputs. Handles are
 * owned by gdi_object until they are released to the caller, so what nobody takes does not leak. A
 * bitmap is drawn by rendering the image into a memory context, with the same display code that
 * paints a window.
 */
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
    // The bitmap has to match the device itself. A new memory context holds a 1-bit bitmap, and
    // one made compatible with that would be monochrome too.
    return gdi_object<HBITMAP>(is_monochrome ? CreateBitmap(width, height, 1, 1, nullptr)
                                             : CreateCompatibleBitmap(device, width, height));
}

template <class Handle>
void hand_over(gdi_object<Handle>& object, Handle* output) {
    // After release() the caller has to delete the object. Without an output it stays with its
    // owner here.
    if (output) *output = object.release();
}

/// Nothing is made without a place for the palette; the place holds null until one is made.
Status write_new_palette(const display_view& view, QM_HPALETTE* palette) {
    if (!palette) return {};
    *palette = nullptr;
    *palette = QM_TRY(dspl_palette_create(view)).release();
    return {};
}

/// A palette message to answer for a group of an image shown in a window.
struct palette_message {
    uint32_t group = 0;
    HWND window = nullptr;
    HDC context = nullptr;
    uint32_t mode = QM_PALETTE_FOREGROUND;
    uint32_t* colors_changed = nullptr;  ///< how many entries of the system palette changed
};

/// No colour changed for a handle that is not an image, which is passed over without a record.
Status realize_for_caller(HQUIL image, const palette_message& message) {
    // Written first, so that the caller reads 0 also when realizing fails.
    write_optional(message.colors_changed, 0);
    if (image_record* record = find_image(image)) {
        const display_view view{*record, message.group, message.window, message.context};
        write_optional(message.colors_changed, QM_TRY(OS_dspl_palette_realize(view, message.mode)));
    }
    return {};
}

/// What a device-dependent bitmap is made with, and where it goes.
struct ddb_request {
    HDC context = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    bool deletes_image = false;  ///< once the bitmap and its palette are made
    QM_HBITMAP* bitmap = nullptr;
    QM_HPALETTE* palette = nullptr;
};

/// Whatever was made is handed over, also after a failure.
Status make_DDB_for_caller(image_record& image, uint32_t group, const ddb_request& request) {
    device_bitmap made;
    // The status is kept instead of returned at once, because a failed drawing can still leave a
    // bitmap or a palette to hand over.
    const Status status = OS_dspl_DDB_create(image, group, request.context, request.width, request.height, made);
    hand_over(made.pixels, request.bitmap);
    hand_over(made.palette, request.palette);
    // Deletion comes last and only after success, so after a failure the caller still has the
    // image. The record must not be used after this.
    if (status.ok() && request.deletes_image) iQM_image_delete(image);
    return status;
}

}  // namespace

// The palette is the one of the band prepared for this group at the context's colour depth, so it
// matches the pixels that the strips will have. The handle can be null, which
// OS_dspl_palette_realize checks for.
Result<gdi_object<HPALETTE>> dspl_palette_create(const display_view& view) {
    const FM_display_prep prep =
        QM_TRY(dspl_display_prepare(view, dspl_geometry(view), OS_dc_bits_per_pixel_get(view.context)));
    return OS_dspl_palette_create(prep.palette());
}

// Selects the group's palette, or one made for the occasion, into the window's context, and
// returns how many system colours changed. It is 0 without a window, for a group whose palette is
// to stay unselected, and where there is no palette.
Result<uint32_t> OS_dspl_palette_realize(const display_view& view, uint32_t mode) {
    if (!view.window) return 0U;
    dspl_settings_record record = dspl_settings_load(view.image, view.group);
    if (record.palette_mode == QM_PALETTE_UNSELECTED) return 0U;
    // Comes before the check of the mode, so a mode that is neither foreground nor background
    // still causes a repaint, though nothing is selected.
    OS_dspl_invalidate(view.window, nullptr);
    if (mode != QM_PALETTE_FOREGROUND && mode != QM_PALETTE_BACKGROUND) return 0U;

    const window_context context(view.window, view.context);
    // Declared outside the condition, so that a palette made here outlives its selection below.
    gdi_object<HPALETTE> own_palette;
    // The view is rebuilt with the context obtained above, since dspl_palette_create reads the
    // colour depth from it.
    if (!record.palette) own_palette = QM_TRY(dspl_palette_create({view.image, view.group, view.window, context}));
    const HPALETTE palette = record.palette ? record.palette : own_palette.get();
    if (!palette) return 0U;

    // Loaded afresh, so that storing the mode does not undo settings stored since the first load.
    record = dspl_settings_load(view.image, view.group);
    record.palette_mode = mode;
    dspl_settings_store(view.image, view.group, record);
    // The selection is a temporary that ends with this statement, after the count is read and
    // before own_palette is destroyed.
    return selected_palette(context, palette, mode == QM_PALETTE_BACKGROUND).colors_changed();
}

Status OS_dspl_DDB_create(image_record& image, uint32_t group, HDC context, int32_t width, int32_t height,
                          device_bitmap& made) {
    const window_context device(nullptr, context);
    gdi_object<HBITMAP> pixels = new_device_bitmap(image, device, width, height);
    // Both contexts are locals, so the bitmap is no longer selected when the caller gets it.
    const memory_context target(device, pixels.get());
    if (!target) return fail(QM_ERR_DDB_CREATE);
    // Moving the owner leaves the handle as it is, so `target` goes on drawing into the same
    // bitmap. From here on the caller receives it even if a later step fails.
    made.pixels = std::move(pixels);

    // A new bitmap has undefined contents, which would show wherever the rendering does not paint.
    PatBlt(target, 0, 0, width, height, BLACKNESS);
    const display_view view{image, group, nullptr, target, rect_xywh{0, 0, width, height}};
    // A failure to draw is held back until the palette is made. If making the palette fails too,
    // that failure is returned instead.
    const Status drawn = dspl_image_render(view);
    made.palette = QM_TRY(dspl_palette_create(view));
    return drawn;
}

// Copies the bitmap one to one, at the size that GetObject reports. The palette is selected into
// both contexts, and since locals end in reverse order, both selections end before the memory
// context does.
Status OS_dspl_DDB_blit(HDC context, HBITMAP pixels, HPALETTE palette, int32_t x, int32_t y) {
    BITMAP format{};
    const memory_context source(context, pixels);
    const selected_palette on_device(context, palette);
    const selected_palette in_memory(source, palette);
    // The checks run in order and stop at the first that fails, so `format` is read only after it
    // has been filled. All failures give the same error.
    const bool is_drawn = source && GetObjectA(pixels, sizeof format, &format) &&
                          BitBlt(context, x, y, format.bmWidth, format.bmHeight, source, 0, 0, SRCCOPY);
    return is_drawn ? Status() : fail(QM_ERR_DDB_DRAW);
}

QM_API int32_t QM_CALL QM_dspl_palette_create(HQUIL image, uint32_t group, QM_HWND window, QM_HDC context,
                                              QM_HPALETTE* palette) {
    return display_frame(image, QM_DISPLAY_CALL_PALETTE_CREATE, [&](image_record& record) {
        return write_new_palette({record, group, window, context}, palette);
    });
}

QM_API int32_t QM_CALL QM_dspl_palette_handle(HQUIL image, uint32_t group, QM_HWND window, QM_HDC context,
                                              uint32_t mode, uint32_t* colors_changed) {
    const palette_message message{
        .group = group, .window = window, .context = context, .mode = mode, .colors_changed = colors_changed};
    // Takes the handle unresolved, as realize_for_caller looks it up itself and treats an unknown
    // one as success.
    return unframed([&] { return realize_for_caller(image, message); });
}

QM_API int32_t QM_CALL QM_dspl_DDB_create(HQUIL image, uint32_t group, QM_HDC context, int32_t width, int32_t height,
                                          int32_t delete_image, QM_HBITMAP* bitmap, QM_HPALETTE* palette) {
    const ddb_request request{.context = context,
                              .width = width,
                              .height = height,
                              .deletes_image = delete_image != 0,
                              .bitmap = bitmap,
                              .palette = palette};
    return display_frame(image, QM_DISPLAY_CALL_DDB_CREATE,
                         [&](image_record& record) { return make_DDB_for_caller(record, group, request); });
}

QM_API int32_t QM_CALL QM_dspl_DDB_draw(QM_HWND /*window*/, QM_HDC context, QM_HBITMAP bitmap, QM_HPALETTE palette,
                                        int32_t x, int32_t y) {
    // No image is involved, only handles that the caller owns, and these are not deleted here.
    return unframed([&] { return OS_dspl_DDB_blit(context, bitmap, palette, x, y); });
}

}  // namespace qm
