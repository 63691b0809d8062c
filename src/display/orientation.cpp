/*
 * Carries points, rectangles, offsets, alignments and parts of pictures from the unturned frame to
 * the device, by exchanging the axes and then mirroring. The three flags of a turn come from a
 * table, and every conversion applies them in that same order. To prepare a layout, the settings
 * of a group are taken the other way with the inverse turn.
 */
#include "display/orientation.hpp"

#include <algorithm>
#include <utility>

#include "image/attributes.hpp"

namespace qm {
namespace {

// Indexed by the distance from QM_ORIENTATION_TOP_LEFT, so the rows must keep the order of the
// orientations. With {true, true, false} an offset of (3, 1) becomes (1, 3) and then (-1, 3).
constexpr std::array<frame_turn, 8> turns{{
    {false, false, false},
    {false, true, false},
    {false, true, true},
    {false, false, true},
    {true, false, false},
    {true, true, false},
    {true, true, true},
    {true, false, true},
}};

/// With integers the centre is truncated; with doubles it is exact.
template <class Number>
std::pair<Number, Number> turned(const frame_turn& turn, Number x, Number y, const rect_xywh& reference) {
    const Number left = reference.x, top = reference.y, width = reference.width, height = reference.height;
    if (!turn.exchanges_axes) {
        return {turn.mirrors_x ? 2 * left + width - x : x, turn.mirrors_y ? 2 * top + height - y : y};
    }
    // The distances from the centre change places. In a reference of {0, 0, 100, 50} the point
    // (60, 20) lies (10, -5) from the centre and goes to (45, 35).
    const Number center_x = left + width / 2;
    const Number center_y = top + height / 2;
    return {turn.mirrors_x ? center_x + center_y - y : y - center_y + center_x,
            turn.mirrors_y ? center_x + center_y - x : x - center_x + center_y};
}

/// Alignments and zoom modes hold the horizontal value in their high nibble and the vertical one in their low.
constexpr uint32_t nibbles_exchanged(uint32_t value) { return (value & 0xF) << 4 | value >> 4; }

}  // namespace

frame_turn frame_turn::of(int32_t orientation) {
    // An unknown orientation turns nothing, and the table is indexed only after the check.
    return is_orientation(orientation) ? turns[orientation - QM_ORIENTATION_TOP_LEFT] : frame_turn{};
}

QM_point frame_turn::point(QM_point at, const rect_xywh& reference) const {
    const auto [x, y] = turned<int64_t>(*this, at.x, at.y, reference);
    return {saturated<int32_t>(x), saturated<int32_t>(y)};
}

QM_point_d frame_turn::point(QM_point_d at, const rect_xywh& reference) const {
    const auto [x, y] = turned<double>(*this, at.x, at.y, reference);
    return {x, y};
}

rect_xywh frame_turn::rect(const rect_xywh& area, const rect_xywh& reference) const {
    const auto [x, y] = turned<int64_t>(*this, area.x, area.y, reference);
    const int32_t width = exchanges_axes ? area.height : area.width;
    const int32_t height = exchanges_axes ? area.width : area.height;
    // The mirrored corner is the far one, so the size is taken off. In a reference 100 wide, x 10
    // and width 20 give 90 and then 71.
    return {saturated<int32_t>(mirrors_x ? x - width + 1 : x), saturated<int32_t>(mirrors_y ? y - height + 1 : y),
            width, height};
}

QM_point frame_turn::offset(QM_point distance) const {
    if (exchanges_axes) std::swap(distance.x, distance.y);
    return {mirrors_x ? saturated<int32_t>(-int64_t{distance.x}) : distance.x,
            mirrors_y ? saturated<int32_t>(-int64_t{distance.y}) : distance.y};
}

uint32_t frame_turn::alignment(uint32_t value) const {
    if (exchanges_axes) value = nibbles_exchanged(value);
    const uint32_t across = value & 0xF0;
    const uint32_t down = value & 0x0F;
    // Subtracting from the greatest value exchanges the ends: QM_ALIGN_RIGHT becomes 0, and 0
    // becomes QM_ALIGN_RIGHT.
    return (mirrors_x ? QM_ALIGN_RIGHT - across : across) | (mirrors_y ? QM_ALIGN_BOTTOM - down : down);
}

rect_xywh frame_turn::part(const rect_xywh& area, int32_t width, int32_t height) const {
    rect_xywh result = area;
    if (exchanges_axes) {
        result = {area.y, area.x, area.height, area.width};
        std::swap(width, height);
    }
    // This mirror is exact: in a picture 100 wide, x 10 and width 20 give 70.
    if (mirrors_x) result.x = width - result.x - result.width;
    if (mirrors_y) result.y = height - result.y - result.height;
    return result;
}

dspl_settings_record dspl_settings_unorient(const dspl_settings_record& prepared) {
    const frame_turn back = frame_turn::of(prepared.orientation).inverse();
    dspl_settings_record result = prepared;
    result.device_rect = back.rect(prepared.device_rect, prepared.device_rect);
    result.alignment = back.alignment(prepared.alignment);
    if (back.exchanges_axes) {
        // Both tests read `prepared`; on `result` the second would undo the first.
        if (prepared.fit_mode == QM_FIT_WIDTH) result.fit_mode = QM_FIT_HEIGHT;
        if (prepared.fit_mode == QM_FIT_HEIGHT) result.fit_mode = QM_FIT_WIDTH;
        result.zoom_mode = nibbles_exchanged(prepared.zoom_mode);
        std::swap(result.zoom_x, result.zoom_y);
    }
    return result;
}

}  // namespace qm
