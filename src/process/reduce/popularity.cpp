/*
 * Reduces an image to the colours of its most frequent grid cells. Those cells are brought to the
 * front of the grid's list and become the palette in that order; the others are mapped to the
 * nearest entry.
 */
#include <vector>

#include "process/reduce/color_grid.hpp"

namespace qm {
namespace {

/// Brings the most frequent cells to the front. These very exchanges decide between equally frequent ones.
void POPULAR_sort(color_grid& grid, size_t count) {
    // `count` must not exceed the number of cells. Only the first `count` places end up in order:
    // counts of 3, 5, 5 with one place become 5, 3, 5.
    const std::span<grid_cell> cells = grid.occupied();
    for (size_t i = 0; i < count; ++i) {
        for (grid_cell& later : cells.subspan(i + 1)) {
            if (grid.pixels_in(later) > grid.pixels_in(cells[i])) std::swap(later, cells[i]);
        }
    }
}

Status iQM_IP_color_reduce_popularity(image_record& image, uint16_t color_count) {
    // A count out of range on either side becomes the maximum, not the nearer limit.
    if (color_count < color_grid::fewest_colors || color_count > max_indexed_colors) color_count = max_indexed_colors;

    color_grid grid = QM_TRY(color_grid::count(image.pixels));
    const std::span<const grid_cell> cells = grid.occupied();
    if (cells.size() > color_count) POPULAR_sort(grid, color_count);

    std::vector<palette_entry> palette(std::min<size_t>(color_count, cells.size()));
    for (size_t index = 0; index < palette.size(); ++index) {
        palette[index] = entry_of(color_grid::color_at(cells[index]));
        grid.assign(cells[index], index);
    }
    // Needs the whole palette, so it comes after the loop that fills it.
    for (const grid_cell cell : cells.subspan(palette.size())) grid.assign_nearest(cell, palette);
    return grid.reduce(image, palette);
}

}  // namespace

QM_API int32_t QM_CALL QM_IP_color_reduce_popularity(HQUIL image, uint32_t /*option*/, uint32_t color_count) {
    return framed(image, [&](image_record& record) {
        return iQM_IP_color_reduce_popularity(record, static_cast<uint16_t>(color_count));
    });
}

}  // namespace qm
