/*
 * Reduces an image to a palette by dividing its occupied colour cells into boxes and giving each
 * box the mean colour of its pixels. The grid counts the pixels, MEDIAN_cut() divides the cells,
 * and the grid then maps each cell to an entry and makes the result. The boxes are views into the
 * grid's own cell list, which split() reorders in place.
 */
#include <vector>

#include "core/sort.hpp"
#include "process/reduce/color_grid.hpp"

namespace qm {
namespace {

using channel = uint8_t color::*;

struct MEDIAN_box {
    std::span<grid_cell> cells;
    uint32_t pixel_count;
    uint32_t depth;  ///< how many splits made it
};

/// Of equally wide ones, red goes before green, and green before blue.
channel widest_channel(std::span<const grid_cell> cells) {
    const auto range_of = [&](channel each) {
        const auto value = [&](grid_cell cell) { return color_grid::color_at(cell).*each; };
        // There must be at least one cell here, as minmax() has no result for none.
        const auto [least, greatest] = std::ranges::minmax(cells, {}, value);
        return value(greatest) - value(least);
    };
    return std::ranges::max({&color::red, &color::green, &color::blue}, {}, range_of);
}

/// Keeps the lower half of the pixels in the box and returns the upper.
MEDIAN_box split(MEDIAN_box& box, const color_grid& grid) {
    const channel widest = widest_channel(box.cells);
    sort_array(box.cells, [&](grid_cell a, grid_cell b) {
        return color_grid::color_at(a).*widest > color_grid::color_at(b).*widest;
    });

    // Whole cells are taken until they hold half the pixels: with cells of 5, 1 and 4 the half is
    // 5, so the first stays and two go to the other box. Stopping before the last cell keeps that
    // box from being empty.
    size_t middle = 0;
    uint32_t below = 0;
    while (middle + 1 < box.cells.size() && below < box.pixel_count / 2) below += grid.pixels_in(box.cells[middle++]);

    // Must be made before `box` is overwritten, as it needs the old cells and count.
    const MEDIAN_box upper{box.cells.subspan(middle), box.pixel_count - below, box.depth + 1};
    box = {box.cells.first(middle), below, upper.depth};
    return upper;
}

std::vector<MEDIAN_box> MEDIAN_cut(color_grid& grid, uint32_t pixel_count, size_t box_count) {
    if (pixel_count == 0) return {};
    // A box of one cell cannot be split, so it comes after all that can.
    const auto turn = [](const MEDIAN_box& box) { return box.cells.size() > 1 ? box.depth : UINT32_MAX; };

    std::vector<MEDIAN_box> boxes{{grid.occupied(), pixel_count, 0}};
    // With fewer boxes than cells, some box still has two or more, so there is one to split. Among
    // equal depths the earliest goes first.
    while (boxes.size() < std::min(box_count, grid.occupied().size()))
        boxes.push_back(split(*std::ranges::min_element(boxes, {}, turn), grid));
    return boxes;
}

palette_entry mean_color(const MEDIAN_box& box, const color_grid& grid) {
    color_sum sum;
    for (const grid_cell cell : box.cells) sum.add(color_grid::color_at(cell), grid.pixels_in(cell));
    return sum.mean(box.pixel_count);
}

Status iQM_IP_color_reduce_median_cut(image_record& image, bool maps_to_own_box, uint16_t color_count) {
    color_grid grid = QM_TRY(color_grid::count(image.pixels));
    const std::vector<MEDIAN_box> boxes =
        MEDIAN_cut(grid, image.pixels.width() * image.pixels.height(),
                   std::clamp<size_t>(color_count, color_grid::fewest_colors, max_indexed_colors));

    std::vector<palette_entry> palette(boxes.size());
    std::ranges::transform(boxes, palette.begin(), [&](const MEDIAN_box& box) { return mean_color(box, grid); });

    for (size_t index = 0; index < boxes.size(); ++index) {
        for (const grid_cell cell : boxes[index].cells) {
            // The mean of a cell's own box need not be the entry nearest to the cell, so the two
            // ways can differ.
            if (maps_to_own_box) {
                grid.assign(cell, index);
            } else {
                grid.assign_nearest(cell, palette);
            }
        }
    }
    return grid.reduce(image, palette);
}

}  // namespace

QM_API int32_t QM_CALL QM_IP_color_reduce_median_cut(HQUIL image, uint32_t fast_mapping, uint32_t color_count) {
    return framed(image, [&](image_record& record) {
        return iQM_IP_color_reduce_median_cut(record, fast_mapping != 0, static_cast<uint16_t>(color_count));
    });
}

}  // namespace qm
