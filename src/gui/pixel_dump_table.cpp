#include "gui/pixel_dump_table.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/arithmetic.hpp"
#include "gui/mouse_track.hpp"
#include "quillmark/gui.h"

namespace qm {
namespace {

bool is_single_channel(int32_t selector) {
    return selector == QM_CHANNEL_RED || selector == QM_CHANNEL_GREEN || selector == QM_CHANNEL_BLUE ||
           selector == QM_CHANNEL_INTENSITY;
}

int32_t effective_selector(int32_t selector) { return selector == 0 ? QM_PIXDUMP_RGB_TRIPLE : selector; }

bool shows_palette_color(int32_t bytes, const_palette_span palette, const value_format& format) {
    return bytes == 1 && (format.flags & QM_PIXDUMP_PALETTE_COLOR) != 0 && !palette.empty();
}

std::string number_text(uint32_t value, bool is_hexadecimal) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), is_hexadecimal ? "0x%X" : "%u", value);
    return text.data();
}

std::string channels_text(uint32_t red, uint32_t green, uint32_t blue, const value_format& format) {
    const bool is_hexadecimal = (format.flags & QM_PIXDUMP_HEXADECIMAL) != 0;
    switch (effective_selector(format.selector)) {
        case QM_CHANNEL_RED: return number_text(red, is_hexadecimal);
        case QM_CHANNEL_GREEN: return number_text(green, is_hexadecimal);
        case QM_CHANNEL_BLUE: return number_text(blue, is_hexadecimal);
        case QM_CHANNEL_INTENSITY: return number_text((red + green + blue) / 3, is_hexadecimal);
        default: break;
    }
    std::array<char, 48> text{};
    std::snprintf(text.data(), text.size(), is_hexadecimal ? "[0x%X 0x%X 0x%X]" : "[%u %u %u]", red, green, blue);
    return text.data();
}

/// A scale between image pixels and window pixels that a one-pixel side would make a division by zero.
double ratio(int32_t numerator, int32_t denominator) {
    return denominator > 0 ? static_cast<double>(numerator) / denominator : static_cast<double>(numerator + 1);
}

}  // namespace

int32_t value_characters(int32_t bytes, bool has_palette, const value_format& format) {
    const int32_t digits = (format.flags & QM_PIXDUMP_HEXADECIMAL) ? 4 : 3;
    const bool has_color = bytes >= 3 || (bytes == 1 && has_palette && (format.flags & QM_PIXDUMP_PALETTE_COLOR));
    if (has_color) return is_single_channel(effective_selector(format.selector)) ? digits : 3 * digits + 4;
    return bytes == 2 ? 2 * digits : digits;
}

dump_metrics dump_metrics_for(SIZE character, int32_t bytes, bool has_palette, const value_format& format) {
    return {4 * character.cx, character.cy, (value_characters(bytes, has_palette, format) + 1) * character.cx};
}

std::string pixel_value_text(const uint8_t* pixel, int32_t bytes, const_palette_span palette,
                             const value_format& format) {
    const bool is_hexadecimal = (format.flags & QM_PIXDUMP_HEXADECIMAL) != 0;
    if (bytes == 1) {
        if (!shows_palette_color(bytes, palette, format)) return number_text(pixel[0], is_hexadecimal);
        const palette_entry entry = pixel[0] < palette.size() ? palette[pixel[0]] : palette_entry{};
        return channels_text(entry.red, entry.green, entry.blue, format);
    }
    if (bytes == 2) return number_text(pixel[0] | uint32_t{pixel[1]} << 8, is_hexadecimal);
    return channels_text(pixel[2], pixel[1], pixel[0], format);
}

SIZE table_cells(const dump_metrics& metrics, SIZE client) {
    const int32_t across = client.cx - metrics.label_width;
    const int32_t down = client.cy - metrics.row_height;
    return {across > 0 && metrics.value_width > 0 ? across / metrics.value_width + 1 : 1,
            down > 0 && metrics.row_height > 0 ? down / metrics.row_height + 1 : 1};
}

rect_xywh table_area(POINT point, SIZE cells, const rect_xywh& image_rect, const rect_xywh& placement, bool is_turned) {
    // Along the window's width lie image columns, or image rows when the group turns the image.
    const int32_t across_cells = is_turned ? cells.cy : cells.cx;
    const int32_t down_cells = is_turned ? cells.cx : cells.cy;
    const int32_t across_pixels = is_turned ? image_rect.height : image_rect.width;
    const int32_t down_pixels = is_turned ? image_rect.width : image_rect.height;
    const auto width = static_cast<int32_t>(
        std::min(ratio(placement.width - 1, across_pixels - 1) * across_cells, static_cast<double>(placement.width)));
    const auto height = static_cast<int32_t>(
        std::min(ratio(placement.height - 1, down_pixels - 1) * down_cells, static_cast<double>(placement.height)));
    return move_inside({point.x - width / 2, point.y - height / 2, width, height}, placement);
}

int32_t image_coordinate(int32_t coordinate, int32_t start, int32_t length, int32_t placed, int32_t shown) {
    const double offset = ratio(length - 1, shown - 1) * (int64_t{coordinate} - placed);
    return saturated<int32_t>(int64_t{start} + truncated<int32_t>(offset));
}

}  // namespace qm
