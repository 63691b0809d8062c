#include "gui/palette_window.hpp"

#include <commdlg.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "core/memory.hpp"
#include "display/scalers/palettes.hpp"
#include "display/win32/device_bitmaps.hpp"
#include "gui/palette_grid.hpp"
#include "gui/window_frame.hpp"
#include "quillmark/gui.h"

namespace qm {
namespace {

constexpr COLORREF white = RGB(0xFF, 0xFF, 0xFF);

/// Where the values of the hovered entry go, placed once per hover.
struct value_columns {
    int32_t red_x = 0, green_x = 0, blue_x = 0;
    int32_t y = 0;
    SIZE text{};  ///< of a value with its spaces
};

struct palette_record {
    explicit palette_record(mem_tag owner) : tag(owner) {}

    const mem_tag tag;
    HQUIL image = nullptr;
    uint32_t group = 0;
    HWND window = nullptr;
    HWND parent = nullptr;  ///< told of a close request, and repainted after an edit
    QM_GUI_palette_callback callback = nullptr;
    void* user = nullptr;
    palette_table colors{};  ///< the image's palette as last copied

    // While the mouse is over a cell.
    std::optional<int32_t> hovered;
    RECT blinking{};
    bool is_inverted = false;
    HDC held_context = nullptr;
    gdi_object<HPALETTE> held_palette;
    std::optional<value_columns> columns;
};

palette_record* record_of(HWND window) { return find_word_record<palette_record>(window, gui_class::palette); }

int32_t bits_of(const palette_record& record) {
    const image_record* image = find_image(record.image);
    return image ? image->pixels.bits() : 0;
}

palette_grid grid_of(const palette_record& record, int32_t bits) {
    const SIZE client = client_size(record.window);
    return palette_grid_for(client.cx, client.cy, bits, IsIconic(record.window) != 0);
}

/// What update invalidates: the largest grid, that of the 256 cells of a 24-bit image.
RECT update_area(const palette_record& record) { return grid_of(record, 24).area; }

gdi_object<HPALETTE> display_palette(const palette_record& record, HDC context) {
    image_record* image = find_image(record.image);
    if (!image) return nullptr;
    Result<gdi_object<HPALETTE>> made = dspl_palette_create({*image, record.group, record.window, context});
    return made.ok() ? std::move(made).value() : nullptr;
}

void copy_palette_from_image(palette_record& record) {
    const image_record* image = find_image(record.image);
    if (!image) return;
    const const_palette_span colors = image->pixels.palette();
    std::copy_n(colors.begin(), std::min(colors.size(), record.colors.size()), record.colors.begin());
}

// Painting.

/// One pixel wide: `light` on the left and top, `dark` on the bottom and right.
void bevel(HDC context, const RECT& area, COLORREF light, COLORREF dark) {
    fill_solid(context, {area.left, area.top, area.right, area.top + 1}, light);
    fill_solid(context, {area.left, area.top, area.left + 1, area.bottom}, light);
    fill_solid(context, {area.left, area.bottom - 1, area.right, area.bottom}, dark);
    fill_solid(context, {area.right - 1, area.top, area.right, area.bottom}, dark);
}

void paint_cells(const palette_record& record, HDC context, const palette_grid& grid, int32_t bits, HPALETTE shown) {
    if (bits == 24) {
        // A true-colour screen has no display palette, and then the library's own 256 colours are shown.
        const const_palette_span library = display_palette_entries(display_palette::colors_256);
        for (int32_t entry = 0; entry < grid.cell_count(); ++entry) {
            const auto index = static_cast<size_t>(entry);
            const COLORREF shade = shown ? PALETTEINDEX(entry)
                                         : to_COLORREF({library[index].blue, library[index].green, library[index].red});
            fill_solid(context, grid.cell(entry), shade);
        }
        return;
    }
    for (int32_t entry = 0; entry < grid.cell_count(); ++entry) {
        const palette_entry& color = record.colors[static_cast<size_t>(entry)];
        fill_solid(context, grid.cell(entry), PALETTERGB(color.red, color.green, color.blue));
    }
}

void paint_grid_lines(HDC context, const palette_grid& grid, int32_t bits) {
    const RECT& area = grid.area;
    if (bits == 1) {
        for (int32_t column = 0; column <= grid.columns; ++column) {
            const int32_t x = area.left + column * grid.cell_width;
            draw_line(context, x, area.top, x, area.bottom);
        }
        draw_line(context, area.left, area.top, area.right + 1, area.top);
        draw_line(context, area.left, area.bottom - 1, area.right + 1, area.bottom - 1);
        return;
    }
    if ((bits != 4 && bits != 8) || grid.cell_width < 2 || grid.cell_height < 2) return;
    for (int32_t k = 0; k <= grid.columns; ++k) {
        const int32_t x = area.left + k * grid.cell_width;
        const int32_t y = area.top + k * grid.cell_height;
        draw_line(context, x, area.top, x, area.bottom + 1);
        draw_line(context, area.left, y, area.right + 1, y);
    }
}

void paint(const palette_record& record) {
    const paint_scope painting(record.window);
    const int32_t bits = bits_of(record);
    const gdi_object<HPALETTE> shown = display_palette(record, painting);
    const selected_palette selected(painting, shown.get());
    const palette_grid grid = grid_of(record, bits);
    const bool is_minimised = IsIconic(record.window) != 0;
    if (!is_minimised) {
        const SIZE client = client_size(record.window);
        const RECT whole{0, 0, client.cx, client.cy};
        fill_solid(painting, whole, light_grey);
        bevel(painting, whole, white, dark_grey);
        bevel(painting, palette_grid_frame(client.cx, client.cy), dark_grey, white);
    }
    paint_cells(record, painting, grid, bits, shown.get());
    if (!is_minimised) paint_grid_lines(painting, grid, bits);
}

// Hovering and blinking.

void restore_blinking_cell(palette_record& record) {
    if (record.is_inverted && record.held_context) InvertRect(record.held_context, &record.blinking);
    record.is_inverted = false;
}

/// Ends a hover, clearing the values to `text_inset` pixels from the sides.
void end_hover(palette_record& record, int32_t text_inset) {
    if (!record.held_context) return;
    KillTimer(record.window, palette_blink_timer);
    restore_blinking_cell(record);
    record.hovered.reset();
    const SIZE client = client_size(record.window);
    const RECT text_area = palette_text_area(client.cx, client.cy);
    fill_solid(record.held_context, {text_inset, text_area.top, client.cx - text_inset, text_area.bottom}, light_grey);

    SelectPalette(record.held_context, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    ReleaseDC(record.window, std::exchange(record.held_context, nullptr));
    record.held_palette.reset();
    record.columns.reset();
    // Losing the capture comes back here, and finds the hover over.
    ReleaseCapture();
}

value_columns place_columns(HDC context, const SIZE& client) {
    const RECT area = palette_text_area(client.cx, client.cy);
    value_columns columns;
    GetTextExtentPoint32A(context, " 000 ", 5, &columns.text);
    columns.green_x = area.left + (area.right - area.left - columns.text.cx) / 2;
    columns.red_x = columns.green_x - columns.text.cx;
    columns.blue_x = columns.green_x + columns.text.cx;
    columns.y = area.top + (area.bottom - area.top - 2 * columns.text.cy) / 2;
    return columns;
}

void write_values(const palette_record& record, const value_columns& at, const palette_entry& entry) {
    const SIZE client = client_size(record.window);
    struct value_text {
        int32_t x;
        uint8_t value;
        COLORREF ink;
        int32_t clip_right;
    };
    const std::array<value_text, 3> texts{{
        {at.red_x, entry.red, RGB(0xFF, 0, 0), at.red_x + at.text.cx},
        {at.green_x, entry.green, RGB(0, 0xFF, 0), at.green_x + at.text.cx},
        {at.blue_x, entry.blue, RGB(0, 0, 0xFF), palette_text_area(client.cx, client.cy).right},
    }};
    HDC context = record.held_context;
    const saved_state kept(context);
    SetTextAlign(context, TA_RIGHT | TA_TOP);
    SetBkColor(context, light_grey);
    for (const value_text& text : texts) {
        char digits[8];
        const int length = std::snprintf(digits, sizeof digits, " %d", text.value);
        const RECT clip{text.x, at.y, text.clip_right, at.y + at.text.cy};
        SetTextColor(context, text.ink);
        ExtTextOutA(context, text.x + at.text.cx, at.y, ETO_OPAQUE | ETO_CLIPPED, &clip, digits,
                    static_cast<UINT>(length), nullptr);
    }
}

void hover(palette_record& record, int32_t entry) {
    if (!record.held_context) {
        SetCapture(record.window);
        record.held_context = GetDC(record.window);
        record.columns.reset();
        copy_palette_from_image(record);
    }
    if (record.hovered == entry) return;

    // The new palette goes in before the old one is deleted, which must not be selected then.
    gdi_object<HPALETTE> shown = display_palette(record, record.held_context);
    if (shown) {
        SelectPalette(record.held_context, shown.get(), FALSE);
        RealizePalette(record.held_context);
    }
    record.held_palette = std::move(shown);
    restore_blinking_cell(record);
    const palette_grid grid = grid_of(record, bits_of(record));
    record.blinking = grid.cell(entry);
    ++record.blinking.left;
    ++record.blinking.top;
    record.hovered = entry;
    if (!record.columns) record.columns = place_columns(record.held_context, client_size(record.window));
    write_values(record, record.columns.value(), record.colors[static_cast<size_t>(entry)]);
    SetTimer(record.window, palette_blink_timer, 0, nullptr);
}

std::optional<int32_t> entry_at(const palette_record& record, LPARAM point) {
    const int32_t bits = bits_of(record);
    return palette_entry_at(grid_of(record, bits), bits, mouse_point(point));
}

/// The values are cleared within the sunken frame, or after an edit across all but the raised border.
constexpr int32_t grid_inset = 9;
constexpr int32_t text_inset = 2;

void track_mouse(palette_record& record, LPARAM point) {
    if (const std::optional<int32_t> entry = entry_at(record, point)) {
        hover(record, *entry);
    } else {
        end_hover(record, grid_inset);
    }
}

void blink(palette_record& record) {
    if (!record.held_context) return;
    record.is_inverted = !record.is_inverted;
    InvertRect(record.held_context, &record.blinking);
    constexpr UINT shown_inverted_ms = 100, shown_plain_ms = 250;
    SetTimer(record.window, palette_blink_timer, record.is_inverted ? shown_inverted_ms : shown_plain_ms, nullptr);
}

// Editing.

/// The custom colours of the colour chooser, kept for the process.
std::array<COLORREF, 16> custom_colors = [] {
    std::array<COLORREF, 16> colors{};
    colors.fill(white);
    return colors;
}();

void edit(palette_record& record, LPARAM point) {
    const std::optional<int32_t> found = entry_at(record, point);
    if (!found) return;
    const auto entry = static_cast<size_t>(*found);
    end_hover(record, text_inset);
    copy_palette_from_image(record);

    const palette_entry old = record.colors[entry];
    CHOOSECOLORA chooser{};
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = record.window;
    chooser.rgbResult = RGB(old.red, old.green, old.blue);
    chooser.lpCustColors = custom_colors.data();
    chooser.Flags = CC_RGBINIT;
    // The dialog and the callback let other code run, which may destroy the window.
    const HWND window = record.window;
    const auto is_alive = [&] { return record_of(window) == &record; };
    if (!ChooseColorA(&chooser) || !is_alive() || chooser.rgbResult == RGB(old.red, old.green, old.blue)) return;

    palette_entry& edited = record.colors[entry];
    edited = {GetBValue(chooser.rgbResult), GetGValue(chooser.rgbResult), GetRValue(chooser.rgbResult), old.reserved};
    const bool is_taken = !record.callback || record.callback(record.user, *found, &edited) != 0;
    if (!is_alive()) return;
    if (!is_taken) {
        // The window must not show a colour that the image lacks.
        edited = old;
        return;
    }
    image_record* image = find_image(record.image);
    if (!image) return;
    const palette_span target = image->pixels.palette();
    std::copy_n(record.colors.begin(), std::min(target.size(), record.colors.size()), target.begin());
    InvalidateRect(record.parent, nullptr, FALSE);
    const RECT area = update_area(record);
    InvalidateRect(record.window, &area, FALSE);
}

void destroy(palette_record& record) {
    end_hover(record, 0);
    window_word_set(record.window, window_word::record, nullptr);
    mem_free_all(record.tag);
}

// The workers of the exports.

Result<palette_record*> require_record(HWND window) {
    if (!IsWindow(window)) return fail(QM_ERR_WINDOW_HANDLE, window);
    return record_of(window);
}

Status palette_update(image_record& image, uint32_t group, HWND window) {
    palette_record* record = QM_TRY(require_record(window));
    if (!record) return {};
    record->image = image.handle();
    record->group = group;
    copy_palette_from_image(*record);
    const RECT area = update_area(*record);
    InvalidateRect(window, &area, FALSE);
    UpdateWindow(window);
    return {};
}

Status palette_callback_register(HWND window, QM_GUI_palette_callback callback, void* user) {
    palette_record* record = QM_TRY(require_record(window));
    if (!record) return {};
    record->callback = callback;
    record->user = user;
    return {};
}

Status palette_create(image_record& image, uint32_t group, HWND parent, const char* title,
                      const window_placement& placement, HWND* output) {
    write_optional(output, nullptr);
    const SIZE client = palette_client_size(placement.client_width, placement.client_height);
    palette_record* record =
        QM_TRY(create_tool_window<palette_record>({.id = gui_class::palette,
                                                   .title = title,
                                                   .style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                                   .placement = {placement.x, placement.y, client.cx, client.cy},
                                                   .parent = parent}));
    record->parent = parent;
    QM_TRY(fill_or_destroy(record->window, [&] {
        ShowWindow(record->window, SW_SHOW);
        return palette_update(image, group, record->window);
    }));
    write_optional(output, record->window);
    return {};
}

}  // namespace

LRESULT CALLBACK palette_window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    palette_record* record = record_of(window);
    if (!record) return DefWindowProcA(window, message, w, l);
    switch (message) {
        case WM_PAINT: paint(*record); return 0;
        case WM_MOUSEMOVE: track_mouse(*record, l); return 0;
        case WM_LBUTTONDOWN: edit(*record, l); return 0;
        case WM_TIMER:
            if (w == palette_blink_timer) blink(*record);
            return 0;
        case WM_CAPTURECHANGED:
            // Another window took the mouse: the hover cannot go on.
            if (reinterpret_cast<HWND>(l) != window) end_hover(*record, grid_inset);
            return 0;
        case WM_ERASEBKGND: return IsIconic(window) ? 1 : DefWindowProcA(window, message, w, l);
        case WM_CLOSE: return close_on_request(window, record->parent, close_request::palette);
        case WM_DESTROY: destroy(*record); return 0;
        default: return DefWindowProcA(window, message, w, l);
    }
}

}  // namespace qm

QM_API int32_t QM_CALL QM_GUI_palette_window_create(HQUIL image, uint32_t group, QM_HWND parent, const char* title,
                                                    int32_t x, int32_t y, int32_t width, int32_t height,
                                                    QM_HWND* window) {
    return qm::framed(image, [&](qm::image_record& record) {
        return qm::palette_create(record, group, parent, title, {x, y, width, height}, window);
    });
}

QM_API int32_t QM_CALL QM_GUI_palette_update(HQUIL image, uint32_t group, QM_HWND window) {
    return qm::framed(image, [&](qm::image_record& record) { return qm::palette_update(record, group, window); });
}

QM_API int32_t QM_CALL QM_GUI_palette_CB_register(QM_HWND window, QM_GUI_palette_callback callback, void* user) {
    return qm::framed([&] { return qm::palette_callback_register(window, callback, user); });
}
