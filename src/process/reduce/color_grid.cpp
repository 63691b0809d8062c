/*
 * Maps 24-bit pixels to a palette by way of 32768 cells, so that the choice of an entry is made
 * per cell and not per pixel. count comes first, then the cells are assigned, and reduce only
 * looks up the index of each pixel's cell.
 */
#include "process/reduce/color_grid.hpp"

namespace qm {

Result<color_grid> color_grid::count(const bitmap_view& pixels) {
    QM_TRY(require_depth(pixels, {24}));
    color_grid grid;
    QM_TRY(grid.counts_.resize(cell_count));
    QM_TRY(grid.indices_.resize(cell_count));
    QM_TRY(grid.occupied_.resize(cell_count));

    for (int32_t row = 0; row < pixels.height(); ++row) {
        for (const color pixel : stored_colors(pixels, row)) ++grid.counts_[cell_of(pixel)];
    }
    for (grid_cell cell = 0; cell < cell_count; ++cell) {
        if (grid.counts_[cell] != 0) grid.occupied_[grid.occupied_count_++] = cell;
    }
    return grid;
}

void color_grid::assign_nearest(grid_cell cell, const_palette_span palette) {
    const auto luminance_of_difference = [](int32_t red, int32_t green, int32_t blue) {
        return color_luminance_get(
            {static_cast<uint8_t>(blue), static_cast<uint8_t>(green), static_cast<uint8_t>(red)});
    };
    // The darkest colour stands for the whole cell: reds 200 to 207 share step 25 and are all
    // compared as 200.
    assign(cell, nearest_entry(palette, color_at(cell), luminance_of_difference));
}

Status color_grid::reduce(image_record& image, const_palette_span palette) const {
    return reduce_image(image, 8, palette, [&](int32_t row, bytes indices) {
        std::ranges::transform(stored_colors(image.pixels, row), indices.begin(),
                               [by_cell = indices_.span()](color pixel) { return by_cell[cell_of(pixel)]; });
    });
}

}  // namespace qm
