#include "gui/thumbnail_geometry.hpp"

#include <algorithm>

#include "core/arithmetic.hpp"

namespace qm {
namespace {

// The band between a cell and its title.
constexpr int32_t title_offset = 3;

int32_t sum(std::initializer_list<int64_t> terms) {
    int64_t total = 0;
    for (const int64_t term : terms) total += term;
    return saturated<int32_t>(total);
}

}  // namespace

int32_t thumbnail_geometry::frame() const { return has_no_frame ? 0 : sum({gap, bevel}); }

int32_t thumbnail_geometry::cell_width() const { return sum({box_width, 2 * int64_t{pen}, 2 * int64_t{frame()}}); }

int32_t thumbnail_geometry::cell_height() const { return sum({box_height, 2 * int64_t{pen}, 2 * int64_t{frame()}}); }

int32_t thumbnail_geometry::title_band() const { return has_titles ? sum({title_height, title_offset}) : 0; }

int32_t thumbnail_geometry::row_height() const { return sum({v_spacing, cell_height(), title_band()}); }

int32_t thumbnail_geometry::column_pitch() const { return sum({h_spacing, cell_width()}); }

pixel_box thumbnail_geometry::cell(int32_t columns, int32_t index) const {
    const int64_t column = columns > 0 ? index % columns : 0;
    const int64_t row = columns > 0 ? index / columns : index;
    const int32_t left = sum({h_spacing, column * column_pitch()});
    const int32_t top = sum({v_spacing, row * row_height()});
    return {left, top, sum({left, cell_width()}), sum({top, cell_height()})};
}

pixel_box thumbnail_geometry::cell_with_margins(const pixel_box& cell) const {
    return cell.grown(h_spacing, v_spacing, 0, has_titles ? title_offset : 0);
}

pixel_box thumbnail_geometry::title_box(const pixel_box& cell) const {
    if (!has_titles) return {};
    const int32_t top = sum({cell.bottom, title_offset});
    return {sum({cell.left, -(h_spacing / 2)}), top, sum({cell.right, (int64_t{h_spacing} + 1) / 2}),
            sum({top, title_height})};
}

thumbnail_grid thumbnail_grid_shape(const thumbnail_geometry& geometry, int32_t client_width, int32_t count) {
    if (count <= 0) return {};
    // The pitch is taken as unsigned, as it always was: a negative one leaves a single column.
    const auto pitch = static_cast<uint32_t>(sum({2 * int64_t{geometry.h_spacing}, geometry.cell_width()}));
    const uint32_t fitting = pitch != 0 ? static_cast<uint32_t>(std::max(client_width, 0)) / pitch : UINT32_MAX;
    const int32_t columns = static_cast<int32_t>(std::clamp<uint32_t>(fitting, 1, static_cast<uint32_t>(count)));
    return {columns, count / columns + (count % columns != 0)};
}

int32_t thumbnail_hit_test(const thumbnail_geometry& geometry, const thumbnail_grid& grid, int32_t count, int32_t x,
                           int32_t y) {
    for (int32_t index = 0; index < count; ++index) {
        if (geometry.cell(grid.columns, index).holds(x, y)) return index;
    }
    return -1;
}

item_range thumbnail_items_in_rows(const thumbnail_geometry& geometry, const thumbnail_grid& grid, int32_t count,
                                   int32_t top, int32_t bottom) {
    const int32_t pitch = geometry.row_height();
    const bool rows_stay_apart = pitch > 0 && geometry.v_spacing >= 0 && geometry.cell_height() >= 0 &&
                                 geometry.title_band() >= 0 && grid.columns > 0;
    if (!rows_stay_apart || count <= 0) return {0, std::max(count, 0)};

    // Row r with its margins and title covers the content rows r * pitch to (r + 1) * pitch.
    const int64_t first_row = std::max<int64_t>(top, 0) / pitch;
    const int64_t end_row = (std::max<int64_t>(bottom, 0) + pitch - 1) / pitch;
    const auto index_at = [&](int64_t row) {
        return static_cast<int32_t>(std::clamp<int64_t>(row * grid.columns, 0, count));
    };
    return {index_at(first_row), index_at(end_row)};
}

scroll_bar_setting thumbnail_horizontal_bar(const thumbnail_geometry& geometry, int32_t client_width) {
    const int64_t room = int64_t{client_width} - geometry.h_spacing;
    if (room >= geometry.column_pitch()) return {};
    return {true, geometry.column_pitch(), saturated<int32_t>(std::max<int64_t>(room, 0))};
}

scroll_bar_setting thumbnail_vertical_bar(const thumbnail_geometry& geometry, const thumbnail_grid& grid,
                                          int32_t client_height, bool is_horizontal_shown, int32_t bar_height) {
    const int32_t total = saturated<int32_t>(int64_t{grid.rows} * geometry.row_height());
    if (total <= client_height) return {};
    const int64_t page = int64_t{client_height} - (is_horizontal_shown ? bar_height : 0);
    return {true, total, saturated<int32_t>(std::max<int64_t>(page, 0))};
}

std::optional<int32_t> thumbnail_scroll_to_show(const thumbnail_geometry& geometry, const pixel_box& cell,
                                                int32_t client_height, int32_t position) {
    if (cell.bottom > client_height) {
        return sum({geometry.v_spacing, -int64_t{client_height}, geometry.title_band(), cell.bottom, position});
    }
    if (cell.top < 0) return sum({cell.top, -int64_t{geometry.v_spacing}, position});
    return std::nullopt;
}

std::vector<pixel_box> thumbnail_erase_areas(const thumbnail_geometry& geometry, const thumbnail_grid& grid,
                                             int32_t count, int32_t client_width, int32_t client_height,
                                             int32_t x_scroll, int32_t y_scroll) {
    const grid_outline outline{.count = count,
                               .columns = grid.columns,
                               .rows = grid.rows,
                               .column_pitch = geometry.column_pitch(),
                               .row_pitch = geometry.row_height(),
                               .left_margin = sum({geometry.h_spacing, 1}) / 2};
    return strip_erase_areas(outline, client_width, client_height, x_scroll, y_scroll);
}

picture_size thumbnail_fit(picture_size source, picture_size box) {
    const int64_t width = source.width;
    const int64_t height = source.height;
    if (width <= 0 || height <= 0) return {};
    const int64_t box_width = std::clamp<int64_t>(box.width, 0, width);
    const int64_t box_height = std::clamp<int64_t>(box.height, 0, height);

    int64_t fitted_width = box_width;
    int64_t fitted_height = box_height;
    if (width <= height) {
        fitted_width = width * box_height / height;
        if (fitted_width > box_width) {
            fitted_height = box_height * box_width / fitted_width;
            fitted_width = box_width;
        }
    } else {
        fitted_height = height * box_width / width;
        if (fitted_height > box_height) {
            fitted_width = box_height * box_width / fitted_height;
            fitted_height = box_height;
        }
    }
    return {static_cast<int32_t>(fitted_width), static_cast<int32_t>(fitted_height)};
}

}  // namespace qm
