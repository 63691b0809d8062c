/*
 * Draws a polygon as a mask of one bit per pixel by letting GDI paint it on a bitmap in memory,
 * whose bytes are then copied to the caller. The interior is filled first and the outline drawn
 * over it, both in white on black.
 */
#include "os/polygon.hpp"

#include <cstring>

#include "os/win32/handles.hpp"

namespace qm {
namespace {

// The points are passed to GDI as an array of POINT without a copy.
static_assert(sizeof(polygon_point) == sizeof(POINT));

/// Fills with the brush that a context starts with, which is white.
bool fill_interior(HDC context, std::span<const polygon_point> points) {
    constexpr size_t fewest_corners = 3;
    // A point or a line has no interior; its outline is still drawn.
    if (points.size() < fewest_corners) return true;
    const system_owned<HRGN, DeleteObject> interior(
        CreatePolygonRgn(reinterpret_cast<const POINT*>(points.data()), static_cast<int>(points.size()), ALTERNATE));
    return interior && PaintRgn(context, interior.get());
}

void draw_outline(HDC context, std::span<const polygon_point> points) {
    SelectObject(context, GetStockObject(WHITE_PEN));
    // Starting at the last corner closes the outline. LineTo leaves out its end point, but the
    // next line starts there: corners A, B, C give C-A, A-B, B-C.
    MoveToEx(context, points.back().x, points.back().y, nullptr);
    for (const polygon_point point : points) LineTo(context, point.x, point.y);
}

}  // namespace

polygon_outcome OS_polygon_mask_draw(std::span<const polygon_point> points, int32_t width, int32_t height,
                                     std::span<uint8_t> rows) {
    const struct {
        BITMAPINFOHEADER header;
        // Bit 0 is black and bit 1 white. The positive height puts the bottom row first, and rows
        // fill whole groups of 4 bytes: a width of 33 takes 8 bytes.
        RGBQUAD palette[2];
    } format{{sizeof(BITMAPINFOHEADER), width, height, 1, 1, BI_RGB}, {{0, 0, 0, 0}, {255, 255, 255, 0}}};

    // The context goes first, which releases the canvas for deletion.
    void* drawn = nullptr;
    const system_owned<HBITMAP, DeleteObject> canvas(
        CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&format), DIB_RGB_COLORS, &drawn, nullptr, 0));
    const owned_context context(CreateCompatibleDC(nullptr));
    if (!canvas || !context || !SelectObject(context.get(), canvas.get())) return polygon_outcome::out_of_resources;

    std::memset(drawn, 0, rows.size());
    if (!fill_interior(context.get(), points)) return polygon_outcome::out_of_resources;
    draw_outline(context.get(), points);
    // GDI may hold drawing calls back, so they are finished before the memory is read directly.
    GdiFlush();
    std::memcpy(rows.data(), drawn, rows.size());
    return polygon_outcome::drawn;
}

}  // namespace qm
