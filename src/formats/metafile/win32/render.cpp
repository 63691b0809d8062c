// Playing metafiles with the graphics device interface, into a white 24-bit page whose rows are then delivered.
#include "display/win32/gdi.hpp"
#include "formats/metafile/layout.hpp"

namespace qm {
namespace {

constexpr uint32_t fallback_dpi = 96;

/// Standard metafiles are played directly, with the window of their frame: converted to enhanced ones, some systems
/// draw them far too large.
Status play(HDC context, const bitmap_header& header, const_bytes data, bool is_enhanced, const WMF_frame& frame) {
    const auto size = static_cast<UINT>(data.size());
    if (is_enhanced) {
        const system_owned<HENHMETAFILE, DeleteEnhMetaFile> metafile(SetEnhMetaFileBits(size, data.data()));
        if (!metafile) return fail(QM_ERR_FILE_FORMAT);
        // An enhanced metafile is scaled to fill this rectangle, so the frame is not used for it.
        const RECT page{0, 0, header.width, header.height};
        PlayEnhMetaFile(context, metafile.get(), &page);
        return {};
    }
    const system_owned<HMETAFILE, DeleteMetaFile> metafile(SetMetaFileBitsEx(size, data.data()));
    if (!metafile) return fail(QM_ERR_FILE_FORMAT);
    const saved_state kept(context);
    // Must come before the extents, which the fixed mapping modes ignore. Window and viewport
    // together set the scale: a frame 2880 units wide on a page of 192 pixels gives 15 units to a
    // pixel.
    SetMapMode(context, MM_ANISOTROPIC);
    SetWindowOrgEx(context, frame.left, frame.top, nullptr);
    SetWindowExtEx(context, frame.width(), frame.height(), nullptr);
    SetViewportOrgEx(context, 0, 0, nullptr);
    SetViewportExtEx(context, header.width, header.height, nullptr);
    PlayMetaFile(context, metafile.get());
    return {};
}

}  // namespace

// The fallback serves both when no context can be had and, for each direction by itself, when the
// device reports nothing above zero.
std::array<uint32_t, 2> WMF_screen_dpi_get() {
    const owned_context screen(CreateCompatibleDC(nullptr));
    if (!screen) return {fallback_dpi, fallback_dpi};
    const auto dpi = [&](int index) {
        const int value = GetDeviceCaps(screen.get(), index);
        return value > 0 ? static_cast<uint32_t>(value) : fallback_dpi;
    };
    return {dpi(LOGPIXELSX), dpi(LOGPIXELSY)};
}

Status WMF_render_rows(IO_descriptor& io, const bitmap_header& header, const_bytes data, bool is_enhanced,
                       const WMF_frame& frame) {
    BITMAPINFO format{};
    format.bmiHeader = {.biSize = sizeof(BITMAPINFOHEADER),
                        .biWidth = header.width,
                        .biHeight = -header.height,  // top row first
                        .biPlanes = 1,
                        .biBitCount = 24,
                        .biCompression = BI_RGB};
    void* pixels = nullptr;
    const gdi_object<HBITMAP> page(CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &pixels, nullptr, 0));
    const owned_context context(CreateCompatibleDC(nullptr));
    if (!page || !pixels || !context) return fail(QM_ERR_DDB_CREATE, header.width, header.height);

    // The bitmap pads each row to a multiple of 4 bytes, so 3 pixels take 12 bytes rather than 9.
    // The stride must count that padding or the rows would drift.
    const size_t stride = row_size(header);
    const std::span rows(static_cast<uint8_t*>(pixels), stride * static_cast<size_t>(header.height));
    // The metafile paints only parts of the page; whatever it leaves alone stays white.
    std::ranges::fill(rows, 0xFF);
    {
        // The block ends the selection before the rows are read and before the bitmap is deleted.
        const selected_object selection(context.get(), page.get());
        if (!selection.is_selected()) return fail(QM_ERR_DDB_CREATE, header.width, header.height);
        QM_TRY(play(context.get(), header, data, is_enhanced, frame));
        // The interface may hold drawing calls back in a batch, so they must be finished before
        // the pixels are read directly from memory.
        GdiFlush();
    }
    // Stops at the first row that cannot be delivered.
    for (int32_t y = 0; y < header.height; ++y) QM_TRY(IO_raster_set(io, y, rows.subspan(y * stride, stride)));
    return {};
}

}  // namespace qm
