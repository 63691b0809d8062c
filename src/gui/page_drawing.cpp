/*
 * Paints one page of the page window, or its title, from the record's entry and the boxes that the
 * page geometry computes. Positions are document coordinates, and document_context shifts the
 * window's own context so that they land at the scrolled place. A page is built from light fills,
 * a frame and a shadow around the bitmap, and the bitmap itself comes last.
 */
#include "gui/page_drawing.hpp"

#include <string>

#include "gui/strip_resources.hpp"

namespace qm {
namespace {

constexpr COLORREF title_background = light_grey;

pixel_box intersection(const pixel_box& a, const pixel_box& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

}  // namespace

document_context::document_context(const page_window_record& record) : context_(record.window) {
    const POINT scroll = page_scroll_position(record.window);
    // The scrolled-to document point maps to the client's corner: with a vertical scroll of 100, a
    // cell top at 105 is drawn at 5.
    if (context_) SetWindowOrgEx(context_, scroll.x, scroll.y, nullptr);
}

void page_draw(HDC context, const page_window_record& record, int32_t index, bool is_pressed,
               const std::optional<pixel_box>& clip) {
    if (!context) return;
    const page_entry& entry = record.pages[index];
    const pixel_box cell = page_cell(record.grid(), index);
    const page_cell_parts parts = page_cell_layout(cell, entry.bitmap_width, entry.bitmap_height, is_pressed);

    for (const pixel_box& part : parts.light) fill_box(context, clip ? intersection(part, *clip) : part, LTGRAY_BRUSH);
    const RECT frame = to_RECT(parts.frame);
    FrameRect(context, &frame, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    for (const pixel_box& part : parts.shadow) fill_box(context, part, BLACK_BRUSH);

    // A page without a thumbnail still has its cell and frame drawn by now.
    if (!entry.thumbnail) return;
    const pixel_box shown = clip ? intersection(parts.bitmap, *clip) : parts.bitmap;
    if (shown.is_empty()) return;
    const selected_palette target_palette(context, record.palette.get(), true);
    const memory_context source(context, entry.thumbnail.get());
    if (!source) return;
    const selected_palette source_palette(source, record.palette.get(), true);
    // The source offset follows the clipping: a bitmap at left 10 clipped to start at 14 is copied
    // from its column 4.
    BitBlt(context, shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top, source,
           shown.left - parts.bitmap.left, shown.top - parts.bitmap.top, SRCCOPY);
}

void page_draw_title(HDC context, const page_window_record& record, int32_t index) {
    if (!context) return;
    const pixel_box cell = page_cell(record.grid(), index);
    fill_box(context, page_title_area(cell), LTGRAY_BRUSH);

    const page_entry& entry = record.pages[index];
    const std::string text = entry.title ? *entry.title : " " + std::to_string(index + 1) + " ";
    const bool is_active = index == record.active;
    const saved_state kept(context);
    SelectObject(context, record.title_font.get());
    SetBkMode(context, OPAQUE);
    SetTextColor(context, is_active ? GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0));
    SetBkColor(context, is_active ? GetSysColor(COLOR_HIGHLIGHT) : title_background);
    const pixel_box area = page_title_area(cell);
    // The text is centred under the cell alone, although the filled title area also takes in the
    // margin left of it.
    RECT place{cell.left, area.top, cell.right, area.bottom};
    DrawTextA(context, text.c_str(), static_cast<int>(text.size()), &place, DT_CENTER | DT_WORDBREAK);
}

}  // namespace qm
