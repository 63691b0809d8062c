// Where the thumbnail window puts its cells, titles and scroll bars. Everything here is arithmetic on the window's
// attributes and the size of its client area; the window procedure applies it.
//
// Cells sit in content coordinates, which the scroll positions shift into client coordinates. Item k is in column
// k mod columns and row k div columns; each cell is framed by a margin of the horizontal spacing on its left, of the
// vertical spacing above it and, with titles, a band of three pixels and the title below it.
#pragma once

#include <cstdint>
#include <optional>

#include "gui/strip_windows.hpp"

namespace qm {

/// The attributes that the geometry depends on, with their defaults.
struct thumbnail_geometry {
    int32_t box_width = 64;  ///< into which the pictures are rendered
    int32_t box_height = 64;
    int32_t has_titles = 1;
    int32_t h_spacing = 5;
    int32_t v_spacing = 5;
    int32_t has_no_frame = 0;
    int32_t pen = 1;  ///< of the selection frame
    int32_t bevel = 1;
    int32_t gap = 2;  ///< between the bevel and the picture
    int32_t title_height = 30;

    /// The bevel and the gap, or nothing without a frame.
    int32_t frame() const;
    int32_t cell_width() const;
    int32_t cell_height() const;
    /// The three pixels and the title under a cell, or nothing without titles.
    int32_t title_band() const;
    int32_t row_height() const;
    int32_t column_pitch() const;

    /// The cell of an item, in content coordinates.
    pixel_box cell(int32_t columns, int32_t index) const;

    /// The cell with its margins on the left, above and (with titles) the three pixels below: what drawing the item
    /// paints.
    pixel_box cell_with_margins(const pixel_box& cell) const;

    /// The title under a cell; empty without titles.
    pixel_box title_box(const pixel_box& cell) const;
};

struct thumbnail_grid {
    int32_t columns = 0;
    int32_t rows = 0;
};

/// No columns or rows without items.
thumbnail_grid thumbnail_grid_shape(const thumbnail_geometry& geometry, int32_t client_width, int32_t count);

/// The index of the item whose cell holds a point in content coordinates, or -1.
int32_t thumbnail_hit_test(const thumbnail_geometry& geometry, const thumbnail_grid& grid, int32_t count, int32_t x,
                           int32_t y);

/// The items whose cells or titles may meet a band of content rows, as a range of indices.
struct item_range {
    int32_t first = 0;
    int32_t end = 0;
};
item_range thumbnail_items_in_rows(const thumbnail_geometry& geometry, const thumbnail_grid& grid, int32_t count,
                                   int32_t top, int32_t bottom);

/// What a scroll bar is set to: hidden with an empty range, or shown with the range 0 to `maximum` and a page.
struct scroll_bar_setting {
    bool is_shown = false;
    int32_t maximum = 0;
    int32_t page = 0;
};

scroll_bar_setting thumbnail_horizontal_bar(const thumbnail_geometry& geometry, int32_t client_width);

/// `bar_height` is that of a horizontal scroll bar, which the page leaves out when that bar is shown.
scroll_bar_setting thumbnail_vertical_bar(const thumbnail_geometry& geometry, const thumbnail_grid& grid,
                                          int32_t client_height, bool is_horizontal_shown, int32_t bar_height);

/// The vertical scroll position that brings a cell (in client coordinates) into a client area of this height, or
/// nothing when it needs no scrolling.
std::optional<int32_t> thumbnail_scroll_to_show(const thumbnail_geometry& geometry, const pixel_box& cell,
                                                int32_t client_height, int32_t position);

/// The parts of the client area that no cell or title paints.
std::vector<pixel_box> thumbnail_erase_areas(const thumbnail_geometry& geometry, const thumbnail_grid& grid,
                                             int32_t count, int32_t client_width, int32_t client_height,
                                             int32_t x_scroll, int32_t y_scroll);

struct picture_size {
    int32_t width = 0;
    int32_t height = 0;

    friend bool operator==(const picture_size&, const picture_size&) = default;
};

/// The size of a picture of `source` that fits a box with the source's proportions; a source smaller than the box keeps
/// its size. It is 0 by 0 for an empty source, and one side may come out 0 for a very thin one.
picture_size thumbnail_fit(picture_size source, picture_size box);

}  // namespace qm
