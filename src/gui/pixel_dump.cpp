#include "gui/pixel_dump.hpp"

#include <algorithm>
#include <vector>

#include "gui/mouse_track.hpp"
#include "gui/pixel_dump_table.hpp"
#include "gui/reading_window.hpp"
#include "gui/resources.hpp"
#include "image/image.hpp"
#include "process/access/segments.hpp"
#include "quillmark/gui.h"

namespace qm {
namespace {

constexpr char track_property[] = "DAMP1";
constexpr COLORREF text_background = light_grey;

struct dump_record : reading_record {
    using reading_record::reading_record;

    RECT area{};      ///< of the image window, inverted while a track runs; empty before the first
    POINT tracked{};  ///< the table's first cell before the first track
    value_format format;
    dump_metrics metrics;
};

struct image_facts {
    int32_t bytes = 1;
    bool has_palette = false;
};

image_facts facts_of(HQUIL handle) {
    const image_record* image = find_image(handle);
    if (!image) return {};
    return {unpacked_pixel_size(image->pixels.bits()), !index_palette(*image).empty()};
}

void measure(dump_record& record) {
    const HWND source = IsWindow(record.window) ? record.window : nullptr;
    const window_context context(source);
    const selected_object font(context, record.font);
    SIZE character{};
    GetTextExtentPoint32A(context, "8", 1, &character);
    const image_facts facts = facts_of(record.image);
    record.metrics = dump_metrics_for(character, facts.bytes, facts.has_palette, record.format);
}

bool is_turned(int32_t orientation) { return orientation >= QM_ORIENTATION_LEFT_TOP; }

RECT area_for(const dump_record& record, POINT point) {
    const SIZE cells = table_cells(record.metrics, client_size(record.window));
    const rect_xywh placement = image_placement(record.image, record.group, record.image_window);
    return to_RECT(table_area(point, cells, shown_image_rect(record.image, record.group), placement,
                              is_turned(group_orientation(record.image, record.group))));
}

/// The image pixel of the table's first cell: the top-left one of those that the area frames, whichever way the
/// display turns the image.
POINT first_cell(const dump_record& record, const image_record& image) {
    QM_point cell{};
    if (IsRectEmpty(&record.area)) {
        cell = image_pixel_under(record.image, record.group, record.image_window, record.tracked);
    } else {
        const RECT& area = record.area;
        const QM_point a = image_pixel_under(record.image, record.group, record.image_window, {area.left, area.top});
        const QM_point b =
            image_pixel_under(record.image, record.group, record.image_window, {area.right - 1, area.bottom - 1});
        cell = {std::min(a.x, b.x), std::min(a.y, b.y)};
    }
    return {std::clamp<LONG>(cell.x, 0, image.pixels.width()), std::clamp<LONG>(cell.y, 0, image.pixels.height())};
}

void draw_number(HDC context, int32_t x, int32_t y, int32_t value) {
    const std::string text = std::to_string(value);
    TextOutA(context, x, y, text.data(), static_cast<int>(text.size()));
}

void paint_table(const dump_record& record, HDC context) {
    const image_record* image = find_image(record.image);
    if (!image || image->pixels.is_empty()) return;
    const bitmap& pixels = image->pixels;
    const dump_metrics& metrics = record.metrics;
    if (metrics.value_width < 1 || metrics.row_height < 1) return;
    const int32_t bytes = unpacked_pixel_size(pixels.bits());
    const const_palette_span palette = index_palette(*image);

    const SIZE client = client_size(record.window);
    const POINT first = first_cell(record, *image);
    const int32_t columns = std::clamp<int32_t>(
        (client.cx - metrics.label_width - metrics.value_width / 2 + metrics.value_width - 1) / metrics.value_width, 0,
        pixels.width() - first.x);
    std::vector<uint8_t> row;
    try {
        row.resize(static_cast<size_t>(std::max(columns, 1)) * bytes);
    } catch (const std::bad_alloc&) {
        fail(QM_ERR_NO_MEMORY).ignore();
        return;
    }

    const selected_object font(context, record.font);
    const UINT alignment = SetTextAlign(context, TA_CENTER | TA_BOTTOM);
    const COLORREF background = SetBkColor(context, text_background);
    const auto column_x = [&](int32_t index) {
        return metrics.label_width + metrics.value_width / 2 + index * metrics.value_width;
    };
    for (int32_t i = 0; i < columns; ++i) draw_number(context, column_x(i), metrics.row_height, first.x + i);
    for (int32_t y = first.y, bottom = 2 * metrics.row_height;
         y < pixels.height() && bottom < client.cy + metrics.row_height; ++y, bottom += metrics.row_height) {
        draw_number(context, metrics.label_width / 2, bottom, y);
        if (columns == 0) continue;
        DIB_row_segment_get(pixels, {y, first.x, columns}, row);
        for (int32_t i = 0; i < columns; ++i) {
            const std::string text =
                pixel_value_text(&row[static_cast<size_t>(i) * bytes], bytes, palette, record.format);
            TextOutA(context, column_x(i), bottom, text.data(), static_cast<int>(text.size()));
        }
    }
    SetBkColor(context, background);
    SetTextAlign(context, alignment);
}

/// The frame on the image window, which the table follows.
class dump_track : public reading_track<dump_record> {
public:
    dump_track(mem_tag tag, HWND window, const char* property, track_button button, dump_record* owner, POINT start)
        : reading_track(tag, window, property, button, owner), start_(start) {}

private:
    void mark() override {
        owner().area = area_for(owner(), start_);
        InvertRect(context(), &owner().area);
        InvalidateRect(owner().window, nullptr, TRUE);
    }

    void follow(POINT point) override {
        const RECT moved = area_for(owner(), point);
        invert_difference(context(), owner().area, moved);
        owner().area = moved;
        InvalidateRect(owner().window, nullptr, TRUE);
    }

    void erase() override { InvertRect(context(), &owner().area); }

    POINT start_;
};

dump_record* find_dump(HWND window) { return find_word_record<dump_record>(window, gui_class::pixel_dump); }

void refresh(dump_record& record) {
    measure(record);
    repaint_now(record.window, true);
}

Status dump_create(const reading_request& request, HWND* output) {
    write_optional(output, nullptr);
    dump_record* record = QM_TRY(create_reading_window<dump_record>(gui_class::pixel_dump, request));
    QM_TRY(fill_or_destroy(record->window, [&] {
        record->tracked = image_corner(record->image, record->group, record->image_window);
        measure(*record);
    }));
    return show_reading_window(record->window, output);
}

window_answer dump_track_start(HQUIL image, uint32_t group, HWND window, POINT start) {
    dump_record* record = find_dump(window);
    if (!record) return std::nullopt;
    if (!prepare_reading_track(*record, image, group)) return Status{};
    return track_start<dump_track>(record->image_window, track_property, track_button::left,
                                   {load_library_cursor(hand_cursor), true}, record, start);
}

window_answer dump_update(HQUIL image, uint32_t group, HWND window) {
    dump_record* record = find_dump(window);
    if (!record) return std::nullopt;
    record->image = image;
    record->group = group;
    refresh(*record);
    return Status{};
}

window_answer dump_attribute_set(HWND window, int32_t code, intptr_t value) {
    dump_record* record = find_dump(window);
    if (!record) return std::nullopt;
    switch (code) {
        case QM_PIXDUMP_FONT:
            if (record->font && record->font != reinterpret_cast<HFONT>(value)) DeleteObject(record->font);
            record->font = reinterpret_cast<HFONT>(value);
            break;
        case QM_PIXDUMP_FORMAT: record->format.flags = static_cast<uint32_t>(value); break;
        case QM_PIXDUMP_CHANNEL: record->format.selector = static_cast<int32_t>(value); break;
        default: return std::nullopt;
    }
    refresh(*record);
    return Status{};
}

window_answer dump_attribute_get(HWND window, int32_t code, void* value) {
    const dump_record* record = find_dump(window);
    if (!record) return std::nullopt;
    switch (code) {
        case QM_PIXDUMP_FONT: write_optional(static_cast<HFONT*>(value), record->font); break;
        case QM_PIXDUMP_FORMAT: write_optional(static_cast<uint32_t*>(value), record->format.flags); break;
        case QM_PIXDUMP_CHANNEL: write_optional(static_cast<int32_t*>(value), record->format.selector); break;
        default: return std::nullopt;
    }
    return Status{};
}

}  // namespace

POINT pixel_dump_first_cell(HWND window) {
    const dump_record* record = find_dump(window);
    const image_record* image = record ? find_image(record->image) : nullptr;
    return image ? first_cell(*record, *image) : POINT{-1, -1};
}

LRESULT CALLBACK pixel_dump_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (takes_creation_record(window, message, l)) return DefWindowProcA(window, message, w, l);
    dump_record* record = find_dump(window);
    switch (message) {
        case WM_DESTROY: destroy_reading_record(window, record); return 0;
        case WM_SIZE:
            if (record) measure(*record);
            return 0;
        case WM_PAINT: {
            const paint_scope context(window);
            if (record) paint_table(*record, context);
            return 0;
        }
        default: return DefWindowProcA(window, message, w, l);
    }
}

}  // namespace qm

QM_API int32_t QM_CALL QM_GUI_pixdump_window_create(HQUIL image, uint32_t group, QM_HWND parent, QM_HWND image_window,
                                                    uint32_t style, const char* title, int32_t x, int32_t y,
                                                    int32_t width, int32_t height, QM_HWND* window) {
    return qm::framed([&] {
        return qm::dump_create({image, group, parent, image_window, style, title, {x, y, width, height}}, window);
    });
}

QM_API int32_t QM_CALL QM_GUI_pixdump_track_mouse(HQUIL image, uint32_t group, QM_HWND window, int32_t x, int32_t y) {
    return qm::framed_answer(image,
                             [&](qm::image_record&) { return qm::dump_track_start(image, group, window, {x, y}); });
}

QM_API int32_t QM_CALL QM_GUI_pixdump_update(HQUIL image, uint32_t group, QM_HWND window) {
    return qm::framed_answer(image, [&](qm::image_record&) { return qm::dump_update(image, group, window); });
}

QM_API int32_t QM_CALL QM_GUI_pixdump_attribute_set(QM_HWND window, int32_t code, intptr_t value) {
    return qm::framed_answer([&] { return qm::dump_attribute_set(window, code, value); });
}

QM_API int32_t QM_CALL QM_GUI_pixdump_attribute_get(QM_HWND window, int32_t code, void* value) {
    return qm::framed_answer([&] { return qm::dump_attribute_get(window, code, value); });
}
