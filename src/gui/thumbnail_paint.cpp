// Painting the thumbnail window: the erase around its grid, the selection frames, the bevelled cells with their
// pictures, the titles, and the preview popup.
#include <algorithm>

#include "gui/caller_error.hpp"
#include "gui/strip_resources.hpp"
#include "gui/thumbnail_window.hpp"
#include "gui/window_frame.hpp"

namespace qm {
namespace {

constexpr COLORREF black = RGB(0, 0, 0);
constexpr COLORREF bevel_shadow = dark_grey;

/// Between a cell and its title.
constexpr int32_t title_offset = 3;

// The hollow brush keeps Rectangle from painting over the inside. The pen is declared before the
// selections, so it is destroyed after them; GDI does not delete a pen that is still selected.
void outline(HDC context, const pixel_box& area, int style, int32_t width, COLORREF color) {
    const gdi_object<HPEN> pen(CreatePen(style, width, color));
    const selected_object with_pen(context, pen.get());
    const selected_object hollow(context, GetStockObject(HOLLOW_BRUSH));
    Rectangle(context, area.left, area.top, area.right, area.bottom);
}

/// A raised bevel just inside `area`, or a sunken one for a pressed item.
void draw_bevel(HDC context, const pixel_box& area, int32_t width, bool is_pressed) {
    if (is_pressed) {
        // The dark strips are width + 1 thick and the light ones width - 1, so a width of 2 gives
        // 3 and 1 pixels. The light strips come last and therefore own the corners that they share
        // with the dark ones.
        fill_box(context, {area.left, area.top, area.left + width + 1, area.bottom}, GRAY_BRUSH);
        fill_box(context, {area.left, area.top, area.right, area.top + width + 1}, GRAY_BRUSH);
        fill_box(context, {area.left, area.bottom - width + 1, area.right, area.bottom}, LTGRAY_BRUSH);
        fill_box(context, {area.right - width + 1, area.top, area.right, area.bottom}, LTGRAY_BRUSH);
        return;
    }
    {
        const selected_object light(context, GetStockObject(WHITE_PEN));
        // Each further line stops one pixel shorter at its far end, which slants the corners where
        // light meets shadow.
        for (int32_t k = 0; k < width; ++k) {
            draw_line(context, area.left + k, area.top, area.left + k, area.bottom - k);
            draw_line(context, area.left + width, area.top + k, area.right - k, area.top + k);
        }
    }
    const gdi_object<HPEN> shadow_pen(CreatePen(PS_SOLID, 1, bevel_shadow));
    const selected_object shadow(context, shadow_pen.get());
    for (int32_t k = 0; k < width; ++k) {
        draw_line(context, area.left + k + 1, area.bottom - k - 1, area.right - width, area.bottom - k - 1);
        draw_line(context, area.right - k - 1, area.top + k, area.right - k - 1, area.bottom);
    }
}

/// Copies a stored picture: its top left part 1:1 onto `target`, or all of it stretched over `target`.
void draw_bitmap(HDC context, const bitmap_view& pixels, const pixel_box& target, bool is_stretched) {
    if (!pixels || pixels.is_empty() || target.is_empty()) return;
    const auto* info = reinterpret_cast<const BITMAPINFO*>(pixels.block());
    const int32_t width = target.right - target.left;
    const int32_t height = target.bottom - target.top;
    if (is_stretched) {
        // COLORONCOLOR drops surplus rows and columns instead of combining their bits, which would
        // spoil the colours of a reduced picture.
        SetStretchBltMode(context, COLORONCOLOR);
        StretchDIBits(context, target.left, target.top, width, height, 0, 0, pixels.width(), pixels.height(),
                      pixels.rows().data(), info, DIB_RGB_COLORS, SRCCOPY);
        return;
    }
    // Rows are stored from the bottom, so the top of the picture lies `height` rows below its top.
    const int32_t shown_width = std::min(width, pixels.width());
    const int32_t shown_height = std::min(height, pixels.height());
    // The source y counts from the bottom row: of a picture 100 rows high on a target of 60, it is
    // 100 - 60 = 40, so rows 40 to 99, the upper 60, are shown.
    SetDIBitsToDevice(context, target.left, target.top, shown_width, shown_height, 0, pixels.height() - shown_height, 0,
                      pixels.height(), pixels.rows().data(), info, DIB_RGB_COLORS);
}

// Swaps the order of the bytes, as a COLORREF has red in its low byte: the word 0xFF8000 becomes
// red 255, green 128, blue 0, which is the COLORREF 0x0080FF.
COLORREF highlight_color_of(const thumbnail_settings& settings) {
    const uint32_t word = settings.highlight_color;  // blue in the low byte
    return RGB((word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF);
}

}  // namespace

// Fills just the boxes around the grid that the geometry yields for this scroll position. The
// cells are left out of this because thumbnail_draw_item fills the background of its own cell.
void thumbnail_erase(const thumbnail_record& record, HDC context) {
    RECT client{};
    GetClientRect(record.window, &client);
    const POINT scroll = thumbnail_scroll_position(record);
    for (const pixel_box& area : thumbnail_erase_areas(record.geometry(), record.grid, record.count(), client.right,
                                                       client.bottom, scroll.x, scroll.y)) {
        fill_box(context, area, LTGRAY_BRUSH);
    }
}

void thumbnail_paint(thumbnail_record& record) {
    // Opened ahead of the early returns, because Windows keeps sending WM_PAINT until the update
    // region has been validated.
    const paint_scope paint(record.window);
    const POINT scroll = thumbnail_scroll_position(record);
    // From here on drawing uses grid coordinates, in which scrolling plays no part: at a vertical
    // scroll of 300, grid row 320 lands on client row 20. Boxes that come in client coordinates,
    // such as the client area and the update area, must be moved by the scroll position first.
    SetWindowOrgEx(paint, scroll.x, scroll.y, nullptr);
    if (record.count() == 0) {
        RECT client{};
        GetClientRect(record.window, &client);
        fill_box(paint, to_box(client).moved(scroll.x, scroll.y), LTGRAY_BRUSH);
        return;
    }
    // While the caller has an error to read, the window shows nothing but its background.
    if (error_waits_for_caller()) return;

    const thumbnail_geometry& geometry = record.geometry();
    const pixel_box update = to_box(paint.area()).moved(scroll.x, scroll.y);
    // The range narrows the items by rows only and excludes its end; the tests in the loop sort
    // out the columns.
    const item_range range = thumbnail_items_in_rows(geometry, record.grid, record.count(), update.top, update.bottom);
    for (int32_t index = range.first; index < range.end; ++index) {
        const pixel_box cell = geometry.cell(record.grid.columns, index);
        // The margins count as well, since thumbnail_draw_item also fills the spacing to the left
        // of and above the cell.
        if (geometry.cell_with_margins(cell).meets(update)) {
            thumbnail_draw_frame(record, paint, index);
            thumbnail_draw_item(record, paint, index, index == record.pressed, &update);
        }
        // A title may be uncovered alone, by a scroll of a few lines.
        if (geometry.title_box(cell).meets(update)) thumbnail_draw_title(record, paint, index);
    }
}

// The colour tells selected from unselected, except for the current item of a single selection,
// which is framed in black whatever its mark. A pen of 0 means that cells have no frame.
void thumbnail_draw_frame(const thumbnail_record& record, HDC context, int32_t index) {
    const int32_t pen = record.geometry().pen;
    if (pen <= 0) return;
    const pixel_box cell = record.geometry().cell(record.grid.columns, index);
    const COLORREF mark = record.items[index].is_selected() ? black : light_grey;
    if (index != record.current) return outline(context, cell, PS_INSIDEFRAME, pen, mark);
    if (!record.settings.has_multiple_selection) return outline(context, cell, PS_INSIDEFRAME, pen, black);

    // With several selected, the current item has a dotted frame, and inside it the mark of its own selection.
    outline(context, cell, PS_DOT, 1, black);
    if (pen >= 2) outline(context, cell.grown(-1, -1, -1, -1), PS_INSIDEFRAME, pen - 1, mark);
}

// Draws all within the frame, and the spacing beside and above the cell. The clip spares only the
// copying of the picture, not the fills or the bevel; it must be in grid coordinates like the
// cell, and null means that the picture is drawn in any case.
void thumbnail_draw_item(const thumbnail_record& record, HDC context, int32_t index, bool is_pressed,
                         const pixel_box* clip) {
    const thumbnail_geometry& geometry = record.geometry();
    const thumbnail_item& item = record.items[index];
    const pixel_box cell = geometry.cell(record.grid.columns, index);
    const int32_t pen = geometry.pen;
    const int32_t frame = geometry.frame();
    const pixel_box inside = cell.grown(-pen, -pen, -pen, -pen);
    pixel_box room = inside.grown(-frame, -frame, -frame, -frame);
    // A pressed picture moves a pixel right and down with its bevel. The fills below start from
    // the picture's edges, so they follow the move and leave no gap.
    if (is_pressed && frame > 0) room = room.moved(1, 1);

    // The stored picture keeps the size it was rendered at, while the box comes from the present
    // geometry. Taking the smaller of the two never enlarges a small picture and lets a large one
    // shrink to the box.
    const picture_size box{std::min(item.picture.width(), geometry.box_width),
                           std::min(item.picture.height(), geometry.box_height)};
    const picture_size shown = thumbnail_fit(item.shape(), box);
    // An odd pixel goes to the right: 60 in a room of 101 leaves 20 on the left and 21 on the
    // right.
    const int32_t left = room.left + (room.right - room.left - shown.width) / 2;
    const int32_t top = room.top + (room.bottom - room.top - shown.height) / 2;
    const pixel_box picture{left, top, left + shown.width, top + shown.height};

    // Four strips surround the picture and leave its own area alone, so that it does not flash
    // grey before it is copied.
    fill_box(context, {inside.left, inside.top, picture.left, inside.bottom}, LTGRAY_BRUSH);
    fill_box(context, {picture.right, inside.top, inside.right, inside.bottom}, LTGRAY_BRUSH);
    fill_box(context, {picture.left, inside.top, picture.right, picture.top}, LTGRAY_BRUSH);
    fill_box(context, {picture.left, picture.bottom, picture.right, inside.bottom}, LTGRAY_BRUSH);
    const int32_t below = geometry.has_titles ? title_offset : 0;
    fill_box(context, {cell.left - geometry.h_spacing, cell.top, cell.left, cell.bottom + below}, LTGRAY_BRUSH);
    fill_box(context, {cell.left - geometry.h_spacing, cell.top - geometry.v_spacing, cell.right, cell.top},
             LTGRAY_BRUSH);
    fill_box(context, {cell.left, cell.bottom, cell.right, cell.bottom + below}, LTGRAY_BRUSH);
    if (frame > 0) draw_bevel(context, inside, geometry.bevel, is_pressed);

    if (clip && !clip->meets(picture)) return;
    // The palette must stay selected until the copy is done, so it lives to the end of the
    // function.
    const selected_palette palette(context, record.palette.get());
    // Exceeding the box in one direction is enough to need stretching; otherwise the picture goes
    // out 1:1.
    const bool is_reduced = item.picture.width() > geometry.box_width || item.picture.height() > geometry.box_height;
    draw_bitmap(context, item.picture, picture, is_reduced);
}

void thumbnail_draw_title(const thumbnail_record& record, HDC context, int32_t index) {
    const thumbnail_geometry& geometry = record.geometry();
    if (!geometry.has_titles) return;
    const thumbnail_item& item = record.items[index];
    const pixel_box band = geometry.title_box(geometry.cell(record.grid.columns, index));
    const COLORREF marked = highlight_color_of(record.settings);
    // The highlight colour wins over the selection colour as background, so an item with both
    // marks shows its selection by the text colour alone.
    COLORREF background = item.is_highlighted() ? marked : light_grey;
    COLORREF text = black;
    if (item.is_selected()) {
        background = item.is_highlighted() ? marked : GetSysColor(COLOR_HIGHLIGHT);
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }

    fill_box(context, band, LTGRAY_BRUSH);
    // Declared ahead of the font and the colours, so that it goes out of scope last and the
    // context gets its former settings back.
    const saved_state state(context);
    const selected_object font(context, record.title_font.get());
    // Opaque text carries the background colour behind its characters only; the rest of the band
    // stays light grey.
    SetBkMode(context, OPAQUE);
    SetBkColor(context, background);
    SetTextColor(context, text);
    const std::string title = thumbnail_title_text(item);
    RECT area = to_RECT(band);
    DrawTextA(context, title.c_str(), static_cast<int>(title.size()), &area, DT_CENTER | DT_WORDBREAK);
}

// Paints the popup from two window words, the record and the index of the item. Other messages get
// the default handling.
LRESULT CALLBACK thumbnail_popup_procedure(HWND popup, UINT message, WPARAM w, LPARAM l) {
    if (message != WM_PAINT) return DefWindowProcA(popup, message, w, l);
    const paint_scope paint(popup);
    RECT client{};
    GetClientRect(popup, &client);
    const auto* record = static_cast<const thumbnail_record*>(window_word_get(popup, window_word::record));
    const auto index = static_cast<int32_t>(reinterpret_cast<intptr_t>(window_word_get(popup, window_word::second)));
    // The popup stores an index, not the item, so the index is checked against the list at every
    // paint. The plain fill also covers a popup whose record is not set.
    if (!record || record->is_closing || !record->holds(index) || error_waits_for_caller()) {
        fill_box(paint, to_box(client), LTGRAY_BRUSH);
        return 0;
    }

    FrameRect(paint, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Inside the 1 pixel frame lies a 1 pixel bevel. In a client area 104 wide, the frame takes
    // columns 0 and 103 and the bevel 1 and 102, which leaves 2 to 101 for the picture.
    const int32_t right = client.right - 2;
    const int32_t bottom = client.bottom - 2;
    {
        const selected_object light(paint, GetStockObject(WHITE_PEN));
        draw_line(paint, 1, bottom, 1, 1);
        draw_line(paint, 1, 1, right + 1, 1);
    }
    {
        const gdi_object<HPEN> shadow_pen(CreatePen(PS_SOLID, 1, bevel_shadow));
        const selected_object shadow(paint, shadow_pen.get());
        draw_line(paint, 2, bottom, right, bottom);
        draw_line(paint, right, bottom, right, 1);
    }

    const thumbnail_item& item = record->items[index];
    const pixel_box inner{2, 2, right, bottom};
    const selected_palette palette(paint, record->palette.get());
    if (item.preview) {
        // A preview is copied 1:1 and cut off at the bevel if it is larger. Without one, the small
        // picture of the cell is stretched over the whole inside.
        draw_bitmap(paint, item.preview, inner, false);
    } else {
        draw_bitmap(paint, item.picture, inner, true);
    }
    return 0;
}

}  // namespace qm
