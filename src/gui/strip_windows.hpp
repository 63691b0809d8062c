// What the two windows of small pictures (the thumbnail window and the page window) share: the palette they render
// and paint with, the font of their titles, the steps of their scroll bars and the parts of the client area that lie
// outside their grid of cells. Their grids themselves differ, and each window computes its own.
//
//     const grid_outline outline{.count = n, .columns = c, .rows = r, .column_pitch = w, .row_pitch = h};
//     for (const pixel_box& area : strip_erase_areas(outline, client_width, client_height, x_scroll, y_scroll)) ...
#pragma once

#include <cstdint>
#include <vector>

#include "image/palette.hpp"

namespace qm {

/// A rectangle whose right and bottom edges lie just outside it, as the window system counts.
struct pixel_box {
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    bool is_empty() const { return right <= left || bottom <= top; }
    bool meets(const pixel_box& other) const {
        return !is_empty() && !other.is_empty() && left < other.right && other.left < right && top < other.bottom &&
               other.top < bottom;
    }
    bool holds(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    pixel_box moved(int32_t dx, int32_t dy) const;
    pixel_box grown(int32_t left_by, int32_t top_by, int32_t right_by, int32_t bottom_by) const;

    friend bool operator==(const pixel_box&, const pixel_box&) = default;
};

/// The 256 colours in which both windows render: eight levels of red and of green and four of blue, blue changing
/// fastest. It is the display's own 256-colour palette.
const_palette_span strip_palette_entries();

/// How far one click on a scroll bar's arrows, and on its shaft, moves: a quarter and a half of `base` (the height of
/// a picture), and at least one pixel.
int32_t strip_line_step(int32_t base);
int32_t strip_page_step(int32_t base);

/// A grid of `count` cells filled row by row, whose cells repeat every `column_pitch` and `row_pitch` pixels.
struct grid_outline {
    int32_t count = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t column_pitch = 0;
    int32_t row_pitch = 0;
    /// A strip this wide along the left edge belongs to no cell either.
    int32_t left_margin = 0;
};

/// The parts of the client area that no cell paints, in client coordinates: the margin on the left, all that lies
/// right of the last column and below the last row, and the empty places of a last row that is not full. With no
/// cells, the whole client area.
std::vector<pixel_box> strip_erase_areas(const grid_outline& grid, int32_t client_width, int32_t client_height,
                                         int32_t x_scroll, int32_t y_scroll);

}  // namespace qm
