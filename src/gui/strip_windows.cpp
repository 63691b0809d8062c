#include "gui/strip_windows.hpp"

#include "core/arithmetic.hpp"
#include "display/scalers/palettes.hpp"

namespace qm {
namespace {

int32_t at_least_one(int64_t step) { return step >= 1 ? saturated<int32_t>(step) : 1; }

}  // namespace

pixel_box pixel_box::moved(int32_t dx, int32_t dy) const {
    return {saturated<int32_t>(int64_t{left} + dx), saturated<int32_t>(int64_t{top} + dy),
            saturated<int32_t>(int64_t{right} + dx), saturated<int32_t>(int64_t{bottom} + dy)};
}

pixel_box pixel_box::grown(int32_t left_by, int32_t top_by, int32_t right_by, int32_t bottom_by) const {
    return {saturated<int32_t>(int64_t{left} - left_by), saturated<int32_t>(int64_t{top} - top_by),
            saturated<int32_t>(int64_t{right} + right_by), saturated<int32_t>(int64_t{bottom} + bottom_by)};
}

const_palette_span strip_palette_entries() { return display_palette_entries(display_palette::colors_256); }

int32_t strip_line_step(int32_t base) { return at_least_one(base / 4); }

int32_t strip_page_step(int32_t base) { return at_least_one(base / 2); }

std::vector<pixel_box> strip_erase_areas(const grid_outline& grid, int32_t client_width, int32_t client_height,
                                         int32_t x_scroll, int32_t y_scroll) {
    if (grid.count <= 0 || grid.columns <= 0) return {{0, 0, client_width, client_height}};

    const auto x_of = [&](int64_t content) { return saturated<int32_t>(content - x_scroll); };
    const auto y_of = [&](int64_t content) { return saturated<int32_t>(content - y_scroll); };
    const int64_t grid_right = int64_t{grid.columns} * grid.column_pitch;
    const int64_t grid_bottom = int64_t{grid.rows} * grid.row_pitch;

    std::vector<pixel_box> areas;
    const int32_t margin_right = x_of(grid.left_margin);
    if (margin_right >= 1) areas.push_back({x_of(0), 0, margin_right, client_height});
    areas.push_back({x_of(grid_right), 0, client_width, client_height});
    areas.push_back({0, y_of(grid_bottom), client_width, client_height});

    if (const int32_t filled = grid.count % grid.columns; filled != 0) {
        areas.push_back({x_of(int64_t{filled} * grid.column_pitch), y_of(grid_bottom - grid.row_pitch),
                         x_of(grid_right), y_of(grid_bottom)});
    }
    std::erase_if(areas, [](const pixel_box& area) { return area.is_empty(); });
    return areas;
}

}  // namespace qm
