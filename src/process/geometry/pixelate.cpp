/*
 * Walks over an area cell by cell, from left to right and from top to bottom, and repaints the
 * cells in place. pixelate_cells sets the bounds, and paint_cell gets one colour from the cell's
 * pixels and fills the cell or a disc with it.
 */
#include "process/geometry/pixelate.hpp"

#include <numeric>

#include "process/access/area.hpp"
#include "process/geometry/draw.hpp"

namespace qm {
namespace {

uint32_t color_of_cell(const bitmap& pixels, const rect& cell, cell_color choice) {
    switch (choice) {
        case cell_color::mean: return DIB_area_mean_get(pixels, cell);
        case cell_color::minimum: return DIB_area_min_get(pixels, cell);
        case cell_color::maximum: return DIB_area_max_get(pixels, cell);
        case cell_color::centre: return DIB_area_centre_pixel_get(pixels, cell);
    }
    return 0;
}

void paint_cell(const bitmap& pixels, const rect& cell, const cell_style& style) {
    // Must be read before the background is painted, or the colour would come from the background.
    const uint32_t value = color_of_cell(pixels, cell, style.color);
    if (!style.disc_radius) return DIB_area_fill(pixels, cell, value);

    if (style.background) DIB_area_fill(pixels, cell, *style.background);
    const circle disc{std::midpoint(cell.left, cell.right), std::midpoint(cell.top, cell.bottom), *style.disc_radius};
    DRAW_circle_fill(pixels, disc, value);
}

/// The last position of a cell that starts at `first` and may not pass `limit`.
int32_t cell_end(int32_t first, int32_t size, int32_t limit) { return first + std::min(size - 1, limit - first); }

}  // namespace

Status pixelate_cells(const bitmap& pixels, const rect& area, const cell_style& style) {
    const progress_meter progress(rect_height(area));
    rect cell{};
    for (cell.top = area.top; cell.top <= area.bottom; cell.top = cell.bottom + 1) {
        // With rows 0 to 9 and a height of 4 the cells span 0-3, 4-7 and 8-9.
        cell.bottom = cell_end(cell.top, style.height, area.bottom);
        for (cell.left = area.left; cell.left <= area.right; cell.left = cell.right + 1) {
            cell.right = cell_end(cell.left, style.width, area.right);
            paint_cell(pixels, cell, style);
        }
        // Progress counts rows of pixels, so a finished row of cells reports as many steps as it
        // is high.
        for (int32_t y = cell.top; y <= cell.bottom; ++y) QM_TRY(progress.report(y - area.top));
    }
    return {};
}

}  // namespace qm
