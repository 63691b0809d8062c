// Where the page window puts its pages, titles and scroll bars, how a page's cell is painted, and where the keys move.
// All of it is arithmetic on the thumbnail size, the page count and the client area; the window procedure applies it.
//
// Positions are document coordinates, which the scroll positions shift into client coordinates. Page i sits in
// column i mod columns and row i div columns; its cell is the thumbnail plus three pixels each way, with a margin of
// five on its left and above it, and under it a band of three pixels and a title thirty high:
//
//     const page_grid grid = page_grid_for({85, 110}, client_width, count);
//     const pixel_box cell = page_cell(grid, index);     // document coordinates
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "gui/strip_windows.hpp"

namespace qm {

struct page_thumbnail_size {
    int32_t width = 85;
    int32_t height = 110;

    /// From one cell's left (top) margin to the next; at least 1, whatever size the caller set.
    int32_t column_pitch() const;
    int32_t row_pitch() const;
};

struct page_grid {
    page_thumbnail_size size;
    int32_t count = 0;
    int32_t columns = 1;
    int32_t rows = 0;

    grid_outline outline() const;
};

/// As many columns as fit beside the left margin, at least one and at most the page count.
page_grid page_grid_for(page_thumbnail_size size, int32_t client_width, int32_t count);

/// The cell of page `index` (0-based), which hit testing and the drop frame use.
pixel_box page_cell(const page_grid& grid, int32_t index);

/// What drawing a page paints: the cell with its margins on the left and above, and the three pixels below.
pixel_box page_frame_area(const pixel_box& cell);

/// The band of the title under a cell, as painted, and the strip that a paint tests against its update rectangle.
pixel_box page_title_area(const pixel_box& cell);
pixel_box page_title_strip(const pixel_box& cell);

/// The cell shrunk by one pixel on the left and top and two on the right and bottom: the drop-target frame and the
/// place of the drag image.
pixel_box page_drag_box(const pixel_box& cell);

/// The page whose cell holds a point in document coordinates, or -1.
int32_t page_hit_test(const page_grid& grid, int32_t x, int32_t y);

/// The pages whose frame area or title strip may meet a band of document rows: only those need painting.
struct page_range {
    int32_t first = 0;
    int32_t end = 0;
};
page_range page_rows_between(const page_grid& grid, int32_t top, int32_t bottom);

/// A scroll bar's setting: hidden with an empty range, or shown with the range 0 to `maximum` and a page.
struct page_bar {
    bool is_shown = false;
    int32_t maximum = 0;
    int32_t page = 0;

    friend bool operator==(const page_bar&, const page_bar&) = default;
};

page_bar page_horizontal_bar(const page_grid& grid, int32_t client_width);

/// `bar_height` is that of a horizontal scroll bar, which the page leaves out while that bar is shown.
page_bar page_vertical_bar(const page_grid& grid, int32_t client_height, bool is_horizontal_shown, int32_t bar_height);

/// The vertical scroll position that brings a cell (client coordinates) into a client area of this height, or nothing
/// when it is in view already.
std::optional<int32_t> page_scroll_to_show(const pixel_box& cell, int32_t client_height, int32_t position);

/// The parts of a page's cell, in the order they are painted.
struct page_cell_parts {
    std::vector<pixel_box> light;   ///< light grey: around the bitmap, the margins, and the frame's corners
    pixel_box frame;                ///< one pixel of grey just inside it
    std::vector<pixel_box> shadow;  ///< black, for a page not pressed
    pixel_box bitmap;               ///< where the thumbnail bitmap is copied
};

page_cell_parts page_cell_layout(const pixel_box& cell, int32_t bitmap_width, int32_t bitmap_height, bool is_pressed);

/// The keys that move the active page.
enum class page_key { tab, home, end, left, right, up, down };

/// The page that a key makes active, for a strip of `count` pages (at least one) in `columns` columns; nothing for Up
/// and Down before the strip has been laid out. `is_reversed` (Shift held, or Caps Lock on) turns Tab backwards.
std::optional<int32_t> page_key_target(page_key key, bool is_reversed, int32_t active, int32_t count, int32_t columns);

/// Where a scroll request moves a bar; nothing for the end of a scroll. `track` is the position the message carries.
enum class page_scroll { line_back, line_on, page_back, page_on, to_track, to_start, to_end, done };
std::optional<int32_t> page_scroll_target(page_scroll request, int32_t position, int32_t track, int32_t minimum,
                                          int32_t maximum, int32_t thumbnail_height);

/// A scroll message carries 16 bits of the thumb's place; the bar knows all 32. The bar's wins when it agrees with the
/// message's bits, which it may not if the message was sent by a program.
int32_t page_thumb_position(uint16_t carried, int32_t bar_track);

}  // namespace qm
