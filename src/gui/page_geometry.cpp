/*
 * Computes where pages, titles and scroll bars lie, as plain arithmetic without any window.
 * page_grid_for settles columns and rows from the client width, and the cell, hit test, visible
 * range and bars all derive from that grid and its two pitches, so painting and mouse handling
 * agree on the places. Indexes count from 0 in reading order. Most sums run in 64 bits and are
 * saturated to 32 at the end, so large counts or sizes do not wrap around.
 */
#include "gui/page_geometry.hpp"

#include <algorithm>

#include "core/arithmetic.hpp"

namespace qm {
namespace {

constexpr int32_t margin = 5;       // left of and above each cell
constexpr int32_t cell_border = 3;  // the cell is this much larger than the thumbnail
constexpr int32_t column_gap = 5;   // between cells, besides the border
constexpr int32_t title_gap = 3;    // between a cell and its title
constexpr int32_t title_height = 30;
constexpr int32_t title_slack = 3;  // a paint looks this far below the title too
// This is title_gap, title_height and margin added up, 3 + 30 + 5, and has to change along with
// them, or titles would run into the next row.
constexpr int32_t below_cell = 38;  // title, gaps and the next margin: a row is the cell plus this
constexpr int32_t view_margin = 5;  // kept above a page brought into view from below the top
constexpr int32_t view_extra = 38;  // and below one brought up from the bottom

// Pitches are used as divisors, so a zero or negative size must not bring them below 1.
int32_t at_least_one(int64_t value) { return value >= 1 ? saturated<int32_t>(value) : 1; }

// Rounds towards minus infinity where plain division rounds towards zero: -2 by 108 gives -1, not
// 0. The divisor must be positive, which the pitches are.
int64_t floor_div(int64_t value, int64_t divisor) {
    const int64_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

}  // namespace

int32_t page_thumbnail_size::column_pitch() const { return at_least_one(int64_t{width} + cell_border + column_gap); }

int32_t page_thumbnail_size::row_pitch() const { return at_least_one(int64_t{height} + cell_border + below_cell); }

grid_outline page_grid::outline() const {
    return {.count = count,
            .columns = columns,
            .rows = rows,
            .column_pitch = size.column_pitch(),
            .row_pitch = size.row_pitch()};
}

page_grid page_grid_for(page_thumbnail_size size, int32_t client_width, int32_t count) {
    page_grid grid{.size = size, .count = std::max(count, 0)};
    // Example: a client width of 500 and thumbnails 100 wide give a pitch of 108 and 495 / 108 = 4
    // columns; 7 pages then need (7 + 3) / 4 = 2 rows.
    const int64_t fitting = (int64_t{client_width} - margin) / size.column_pitch();
    // At least one column is kept even for no pages or a narrow window, since page_cell divides by
    // it. No pages still give 0 rows.
    grid.columns = saturated<int32_t>(std::max<int64_t>(1, std::min<int64_t>(fitting, grid.count)));
    grid.rows = saturated<int32_t>((int64_t{grid.count} + grid.columns - 1) / grid.columns);
    return grid;
}

// With 4 columns and thumbnails of 100 by 100, index 5 is column 1 of row 1: left 5 + 108 = 113,
// top 5 + 141 = 146, right 216 and bottom 249.
pixel_box page_cell(const page_grid& grid, int32_t index) {
    const int64_t column = index % grid.columns;
    const int64_t row = index / grid.columns;
    const int64_t left = margin + column * grid.size.column_pitch();
    const int64_t top = margin + row * grid.size.row_pitch();
    return {saturated<int32_t>(left), saturated<int32_t>(top), saturated<int32_t>(left + grid.size.width + cell_border),
            saturated<int32_t>(top + grid.size.height + cell_border)};
}

pixel_box page_frame_area(const pixel_box& cell) { return cell.grown(margin, margin, 0, title_gap); }

// A cell that ends at 249 has its title from 252 to 282, which is just where the margin above the
// next row's cell begins.
pixel_box page_title_area(const pixel_box& cell) {
    return {saturated<int32_t>(int64_t{cell.left} - margin), saturated<int32_t>(int64_t{cell.bottom} + title_gap),
            cell.right, saturated<int32_t>(int64_t{cell.bottom} + title_gap + title_height)};
}

pixel_box page_title_strip(const pixel_box& cell) { return page_title_area(cell).grown(0, 0, 0, title_slack); }

pixel_box page_drag_box(const pixel_box& cell) { return cell.grown(-1, -1, -2, -2); }

int32_t page_hit_test(const page_grid& grid, int32_t x, int32_t y) {
    if (grid.count <= 0) return -1;
    // Rounding down matters left of and above the first cell: x = 3 gives column -1 and is
    // refused, where plain division would give column 0.
    const int64_t column = floor_div(int64_t{x} - margin, grid.size.column_pitch());
    const int64_t row = floor_div(int64_t{y} - margin, grid.size.row_pitch());
    if (column < 0 || column >= grid.columns || row < 0) return -1;
    const int64_t index = row * grid.columns + column;
    // The last row may be partly filled, and its free places are no pages.
    if (index >= grid.count) return -1;
    // The pitch also covers gaps and title, so a point there has a valid index but lies outside
    // the cell and misses.
    return page_cell(grid, static_cast<int32_t>(index)).holds(x, y) ? static_cast<int32_t>(index) : -1;
}

page_range page_rows_between(const page_grid& grid, int32_t top, int32_t bottom) {
    if (grid.count <= 0 || bottom <= top) return {};
    // Row k paints from k * pitch down to its title strip, which ends a few pixels into the next row.
    const int64_t pitch = grid.size.row_pitch();
    const int64_t reach = int64_t{margin} + grid.size.height + cell_border + title_gap + title_height + title_slack;
    // With a height of 100 the reach is 144 and the pitch 141. A top of 143 still includes row 0,
    // whose strip ends at 144; a top of 144 starts with row 1.
    const int64_t first_row = std::max<int64_t>(0, floor_div(int64_t{top} - reach, pitch) + 1);
    // The bottom is exclusive: 141 ends with row 0, while 142 takes in row 1 as well.
    const int64_t end_row = std::min<int64_t>(grid.rows, floor_div(int64_t{bottom} - 1, pitch) + 1);
    if (end_row <= first_row) return {};
    return {saturated<int32_t>(first_row * grid.columns),
            saturated<int32_t>(std::min<int64_t>(grid.count, end_row * grid.columns))};
}

page_bar page_horizontal_bar(const page_grid& grid, int32_t client_width) {
    const int32_t room = saturated<int32_t>(int64_t{client_width} - margin);
    // The columns are chosen to fit the width, so sideways scrolling is needed only when not even
    // one column fits. A client of 90 with a pitch of 108 gives a maximum of 108 and a page of 85.
    if (room >= grid.size.column_pitch()) return {};
    return {.is_shown = true, .maximum = grid.size.column_pitch(), .page = std::max(room, 0)};
}

page_bar page_vertical_bar(const page_grid& grid, int32_t client_height, bool is_horizontal_shown, int32_t bar_height) {
    const int64_t total = int64_t{grid.rows} * grid.size.row_pitch();
    if (total <= client_height) return {};
    const int64_t page = int64_t{client_height} - (is_horizontal_shown ? bar_height : 0);
    return {
        .is_shown = true, .maximum = saturated<int32_t>(total), .page = saturated<int32_t>(std::max<int64_t>(page, 0))};
}

// The cell is in client coordinates, the result is a new scroll position. At position 100, a
// bottom of 400 in a client of 300 gives 100 + 100 + 38 = 238, which leaves room for the title; a
// top of -20 gives 75. The result is not limited to the bar's range here.
std::optional<int32_t> page_scroll_to_show(const pixel_box& cell, int32_t client_height, int32_t position) {
    if (cell.bottom > client_height) {
        return saturated<int32_t>(int64_t{position} + cell.bottom - client_height + view_extra);
    }
    if (cell.top < 0) return saturated<int32_t>(int64_t{position} + cell.top - view_margin);
    return std::nullopt;
}

page_cell_parts page_cell_layout(const pixel_box& cell, int32_t bitmap_width, int32_t bitmap_height, bool is_pressed) {
    const auto [l, t, r, b] = cell;
    const int32_t shift = is_pressed ? 1 : 0;
    // A pressed cell moves its content by one pixel right and down. For a cell 0, 0, 103, 103 and
    // a bitmap of 100 by 60, the bitmap starts at 1, 21, or at 2, 22 when pressed.
    const pixel_box inner = pixel_box{l, t + 1, r, b - 1}.moved(shift, shift);
    const int32_t x = inner.left + (inner.right - inner.left - bitmap_width) / 2;
    const int32_t y = inner.top + (inner.bottom - inner.top - bitmap_height) / 2;
    const pixel_box bitmap{x, y, x + bitmap_width, y + bitmap_height};

    page_cell_parts parts{.frame = is_pressed ? pixel_box{l + 1, t + 1, r, b} : pixel_box{l, t, r - 1, b - 1},
                          .bitmap = bitmap};
    // The first four parts surround the bitmap without covering it, so its pixels are not filled
    // before they are copied.
    parts.light = {
        {inner.left, inner.top, inner.right, bitmap.top},        // above the bitmap
        {inner.left, bitmap.bottom, inner.right, inner.bottom},  // below it
        {inner.left, bitmap.top, bitmap.left, bitmap.bottom},    // left of it
        {bitmap.right, bitmap.top, inner.right, bitmap.bottom},  // right of it
        {l - margin, t - margin, r, t},                          // the margin above the cell
        {l - margin, t, l, b},                                   // left of it
        {l - margin, b, r, b + title_gap},                       // below it
    };
    if (is_pressed) {
        // These strips wipe the top and left edges of the raised frame, which the pressed frame
        // leaves one pixel further out.
        parts.light.push_back({l, t - 1, r, t + 1});
        parts.light.push_back({l - 1, t - 1, l + 1, b});
    } else {
        // The shadow starts two pixels in from the corners, and the two light parts fill the ends
        // it leaves free.
        parts.shadow = {{r - 1, t + 2, r, b}, {l + 2, b - 1, r - 1, b}};
        parts.light.push_back({r - 1, t, r, t + 2});
        parts.light.push_back({l, b - 1, l + 2, b});
    }
    // A bitmap that fills the inner area or exceeds it leaves parts with no extent, which are
    // dropped.
    std::erase_if(parts.light, [](const pixel_box& part) { return part.is_empty(); });
    return parts;
}

std::optional<int32_t> page_key_target(page_key key, bool is_reversed, int32_t active, int32_t count, int32_t columns) {
    if (count <= 0) return std::nullopt;
    active = std::clamp(active, 0, count - 1);
    const auto next = [&] { return active + 1 < count ? active + 1 : 0; };
    const auto previous = [&] { return active > 0 ? active - 1 : count - 1; };
    const auto same_column = [&](int32_t step) {
        for (int32_t index = active, tried = 0; tried < count; ++tried) {
            // The count is added so that a step of -1 from index 0 wraps to the last page. With 7
            // pages in 4 columns, down from 5 passes 6 and 0 and stops at 1; down from 3 comes
            // round to 3 itself.
            index = (index + step + count) % count;
            if (index % columns == active % columns) return index;
        }
        return active;
    };

    switch (key) {
        case page_key::tab: return is_reversed ? previous() : next();
        case page_key::home: return 0;
        case page_key::end: return count - 1;
        case page_key::left: return previous();
        case page_key::right: return next();
        case page_key::up: return columns > 0 ? std::optional(same_column(-1)) : std::nullopt;
        case page_key::down: return columns > 0 ? std::optional(same_column(1)) : std::nullopt;
    }
    return std::nullopt;
}

// Line and page steps follow the thumbnail height. The stepped positions may lie outside minimum
// and maximum, so the caller has to expect that; done asks for no move.
std::optional<int32_t> page_scroll_target(page_scroll request, int32_t position, int32_t track, int32_t minimum,
                                          int32_t maximum, int32_t thumbnail_height) {
    const int64_t line = strip_line_step(thumbnail_height);
    const int64_t page = strip_page_step(thumbnail_height);
    switch (request) {
        case page_scroll::line_back: return saturated<int32_t>(position - line);
        case page_scroll::line_on: return saturated<int32_t>(position + line);
        case page_scroll::page_back: return saturated<int32_t>(position - page);
        case page_scroll::page_on: return saturated<int32_t>(position + page);
        case page_scroll::to_track: return track;
        case page_scroll::to_start: return minimum;
        case page_scroll::to_end: return maximum;
        case page_scroll::done: return std::nullopt;
    }
    return std::nullopt;
}

int32_t page_thumb_position(uint16_t carried, int32_t bar_track) {
    // The message carries only 16 bits of the position. If the bar reports 70000 and 4464 is
    // carried, the low halves match and 70000 is used; otherwise the carried value stands.
    return (static_cast<uint32_t>(bar_track) & 0xFFFF) == carried ? bar_track : carried;
}

}  // namespace qm
