// Where the thumbnail window's cells, titles and scroll bars go, and what its erasing leaves to them.
#include <gtest/gtest.h>

#include <vector>

#include "gui/strip_windows.hpp"
#include "gui/thumbnail_geometry.hpp"

namespace qm::test {
namespace {

TEST(ThumbnailLayout, ColumnsAndRowsFollowTheClientWidth) {
    const thumbnail_geometry defaults;
    ASSERT_EQ(defaults.cell_width(), 72);  // 64 + 2 * pen 1 + 2 * (gap 2 + bevel 1)
    // Spacing 5, cell 72, and 33 for the title: a gap of 3 below the cell and a title box 30 high.
    ASSERT_EQ(defaults.row_height(), 5 + 72 + 33);

    struct layout_case {
        int32_t client_width, count, columns, rows;
    };
    // Rows are rounded up: ten items in three columns need four rows, the last holding a single
    // item. No items give no columns either, so users of the grid have to expect a column count of
    // 0.
    for (const auto& [client_width, count, columns, rows] : std::vector<layout_case>{
             {300, 10, 3, 4},  // 300 div (2 * 5 + 72), not 3.8
             {300, 2, 2, 1},   // never more columns than items
             {50, 4, 1, 4},    // at least one
             {0, 1, 1, 1},
             {300, 0, 0, 0},
         }) {
        const thumbnail_grid grid = thumbnail_grid_shape(defaults, client_width, count);
        EXPECT_EQ(grid.columns, columns) << client_width << " wide, " << count << " items";
        EXPECT_EQ(grid.rows, rows) << client_width << " wide, " << count << " items";
    }

    // The cell width is -10 here, and 2 * 5 - 10 makes the divisor 0. All seven items then go into
    // one row instead of the division failing.
    thumbnail_geometry degenerate;
    degenerate.box_width = -10;
    degenerate.pen = 0;
    degenerate.has_no_frame = 1;
    degenerate.h_spacing = 5;  // a pitch of 0
    EXPECT_EQ(thumbnail_grid_shape(degenerate, 300, 7).columns, 7);
}

TEST(ThumbnailLayout, CellsTitlesAndHits) {
    const thumbnail_geometry defaults;
    EXPECT_EQ(defaults.cell(3, 0), (pixel_box{5, 5, 77, 77}));
    // Item 4 in three columns sits in column 1 of row 1, so it is one step of 72 + 5 across and
    // one row of 110 down.
    EXPECT_EQ(defaults.cell(3, 4), (pixel_box{5 + 77, 5 + 110, 5 + 77 + 72, 5 + 110 + 72}));
    // The title reaches 2 pixels past the cell on the left and 3 on the right. The next cell
    // starts at 82 and its title at 80, so neighbouring titles touch without overlapping.
    EXPECT_EQ(defaults.title_box(defaults.cell(3, 0)), (pixel_box{3, 80, 80, 110}));

    thumbnail_geometry untitled;
    untitled.has_titles = 0;
    EXPECT_TRUE(untitled.title_box(untitled.cell(3, 0)).is_empty());
    EXPECT_EQ(untitled.row_height(), 77);

    const thumbnail_grid grid{3, 2};
    EXPECT_EQ(thumbnail_hit_test(defaults, grid, 5, 5, 5), 0);
    // Right and bottom are exclusive: the cell spans 5 to 77, so 76 is its last pixel.
    EXPECT_EQ(thumbnail_hit_test(defaults, grid, 5, 76, 76), 0);
    EXPECT_EQ(thumbnail_hit_test(defaults, grid, 5, 77, 40), -1);  // right edge and spacing
    EXPECT_EQ(thumbnail_hit_test(defaults, grid, 5, 40, 77), -1);  // bottom edge and title
    EXPECT_EQ(thumbnail_hit_test(defaults, grid, 5, 90, 120), 4);
    EXPECT_EQ(thumbnail_hit_test(defaults, grid, 5, 170, 120), -1);  // where a sixth item would be
    EXPECT_EQ(thumbnail_hit_test(defaults, grid, 0, 10, 10), -1);
}

/// Every pixel of the client area is either erased or painted by an item, so nothing keeps stale pixels; and no
/// erased pixel lies in a cell, which would flicker.
TEST(ThumbnailLayout, ErasingAndItemsCoverTheClientAreaOnce) {
    struct erase_case {
        int32_t count, client_width, client_height, x_scroll, y_scroll, has_titles;
    };
    for (const auto& [count, width, height, x_scroll, y_scroll, has_titles] : std::vector<erase_case>{
             {7, 300, 400, 0, 0, 1},
             {7, 300, 200, 0, 90, 1},
             {6, 250, 300, 0, 0, 0},
             {1, 60, 100, 30, 0, 1},
             {0, 100, 100, 0, 0, 1},
         }) {
        thumbnail_geometry geometry;
        geometry.has_titles = has_titles;
        const thumbnail_grid grid = thumbnail_grid_shape(geometry, width, count);
        // Counters instead of flags, so that a pixel painted by two items shows up as 2.
        std::vector<int> erased(size_t(width) * height), painted(size_t(width) * height);
        // Cuts each box to the client area first, because scrolled cells and titles reach past its
        // edges and would index outside the vector.
        const auto mark = [&](std::vector<int>& marks, const pixel_box& area) {
            for (int32_t y = std::max(area.top, 0); y < std::min(area.bottom, height); ++y) {
                for (int32_t x = std::max(area.left, 0); x < std::min(area.right, width); ++x) ++marks[y * width + x];
            }
        };
        for (const pixel_box& area : thumbnail_erase_areas(geometry, grid, count, width, height, x_scroll, y_scroll)) {
            mark(erased, area);
        }
        for (int32_t index = 0; index < count; ++index) {
            // Boxes are computed in the unscrolled layout and moved by the scroll position
            // afterwards. An item answers for its margins and its title as well as its cell.
            const pixel_box cell = geometry.cell(grid.columns, index);
            mark(painted, geometry.cell_with_margins(cell).moved(-x_scroll, -y_scroll));
            mark(painted, geometry.title_box(cell).moved(-x_scroll, -y_scroll));
        }
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const int at = y * width + x;
                // The sum may exceed 1, since erasing may overlap margins and titles. Only the
                // cells have to stay free of it, which is checked further down.
                ASSERT_GE(erased[at] + painted[at], 1) << "uncovered " << x << ", " << y << " with " << count;
                ASSERT_LE(painted[at], 1) << "painted twice " << x << ", " << y << " with " << count;
            }
        }
        if (count > 0) {
            for (int32_t index = 0; index < count; ++index) {
                const pixel_box cell = geometry.cell(grid.columns, index).moved(-x_scroll, -y_scroll);
                for (int32_t y = std::max(cell.top, 0); y < std::min(cell.bottom, height); ++y) {
                    for (int32_t x = std::max(cell.left, 0); x < std::min(cell.right, width); ++x) {
                        ASSERT_EQ(erased[y * width + x], 0) << "erased inside item " << index;
                    }
                }
            }
        }
    }
}

TEST(ThumbnailLayout, PaintingVisitsOnlyTheRowsOfTheUpdate) {
    const thumbnail_geometry geometry;
    const thumbnail_grid grid = thumbnail_grid_shape(geometry, 300, 2000);
    ASSERT_EQ(grid.columns, 3);
    // The 2,000 items fill 667 rows of 110 pixels and end at 73,370, so the band from 219,000 lies
    // below them all and the one from -40 to 0 above. 109 to 111 crosses from the first row into
    // the second.
    for (const auto& [top, bottom] : std::vector<std::pair<int32_t, int32_t>>{
             {0, 1}, {109, 111}, {110, 220}, {50000, 50400}, {219000, 230000}, {-40, 0}}) {
        const item_range range = thumbnail_items_in_rows(geometry, grid, 2000, top, bottom);
        const pixel_box band{0, top, 300, bottom};
        // Compares the range with a plain test of each item, in both directions: an item that
        // meets the band must be visited, and one that does not must be left out.
        for (int32_t index = 0; index < 2000; ++index) {
            const pixel_box cell = geometry.cell(grid.columns, index);
            const bool meets = geometry.cell_with_margins(cell).meets(band) || geometry.title_box(cell).meets(band);
            const bool is_visited = index >= range.first && index < range.end;
            ASSERT_EQ(meets, is_visited) << "item " << index << " for rows " << top << " to " << bottom;
        }
    }
}

TEST(ThumbnailLayout, ScrollBarsAndScrollingIntoView) {
    thumbnail_geometry geometry;
    EXPECT_FALSE(thumbnail_horizontal_bar(geometry, 82).is_shown);  // 82 - 5 >= 5 + 72
    // One pixel less than the cell and its spacings need, so the bar appears. The maximum is 5 +
    // 72 and the page 81 - 5.
    const scroll_bar_setting across = thumbnail_horizontal_bar(geometry, 81);
    EXPECT_TRUE(across.is_shown);
    EXPECT_EQ(across.maximum, 77);
    EXPECT_EQ(across.page, 76);

    const thumbnail_grid grid{2, 3};  // 330 pixels high
    EXPECT_FALSE(thumbnail_vertical_bar(geometry, grid, 330, false, 17).is_shown);
    // A height of 329 is one short of three rows. The horizontal bar is shown as well and takes 17
    // pixels off the page: 329 - 17 = 312.
    const scroll_bar_setting down = thumbnail_vertical_bar(geometry, grid, 329, true, 17);
    EXPECT_TRUE(down.is_shown);
    EXPECT_EQ(down.maximum, 330);
    EXPECT_EQ(down.page, 312);

    // A cell below the client area comes up to its bottom with its title; one above goes down to the top.
    const pixel_box third_row = geometry.cell(2, 4);  // top 225, bottom 297
    // The cell is given as it lies on the screen, with the current scroll position last. The
    // result is 85: the cell then ends at 212, its title part at 245, and 5 pixels of spacing
    // remain.
    EXPECT_EQ(thumbnail_scroll_to_show(geometry, third_row, 250, 0), 5 - 250 + 33 + 297);
    EXPECT_EQ(thumbnail_scroll_to_show(geometry, third_row.moved(0, -300), 250, 300), 225 - 300 - 5 + 300);
    // Moved up by 200 the cell spans 25 to 97 and its title also fits, so no scrolling is asked
    // for.
    EXPECT_EQ(thumbnail_scroll_to_show(geometry, third_row.moved(0, -200), 250, 200), std::nullopt);
}

TEST(ThumbnailLayout, PicturesKeepTheirProportionsAndAreNotEnlarged) {
    struct fit_case {
        picture_size source, fitted;
    };
    // The side that is relatively longer sets the scale: 100 by 400 becomes 16 by 64. An empty
    // side must not be divided by, and 2,000,000,000 times 64 needs more than 32 bits on the way.
    for (const auto& [source, fitted] : std::vector<fit_case>{
             {{640, 480}, {64, 48}},
             {{30, 20}, {30, 20}},
             {{100, 400}, {16, 64}},
             {{64, 64}, {64, 64}},
             {{1, 1000}, {0, 64}},  // too thin to be seen
             {{0, 20}, {0, 0}},
             {{2000000000, 3}, {64, 0}},
         }) {
        EXPECT_EQ(thumbnail_fit(source, {64, 64}), fitted) << source.width << " by " << source.height;
    }
    // A box narrower than the proportions allow.
    EXPECT_EQ(thumbnail_fit({100, 400}, {10, 64}), (picture_size{10, 40}));
    // Fitting the width would give 64 by 16, too high for the box, so the height decides: 10 high
    // and 40 wide.
    EXPECT_EQ(thumbnail_fit({400, 100}, {64, 10}), (picture_size{40, 10}));
}

TEST(StripWindows, PaletteAndScrollSteps) {
    const const_palette_span entries = strip_palette_entries();
    ASSERT_EQ(entries.size(), 256u);
    // The index packs blue into its two lowest bits, green into the next three and red into the
    // top three. Index 37 is red 1, green 1, blue 1, which gives 36, 36 and 85.
    for (int32_t i = 0; i < 256; ++i) {
        EXPECT_EQ(entries[i].blue, (i % 4) * 255 / 3) << i;
        EXPECT_EQ(entries[i].green, (i / 4 % 8) * 255 / 7) << i;
        EXPECT_EQ(entries[i].red, (i / 32) * 255 / 7) << i;
    }
    // A line is a quarter of the size and a page half of it, but at least 1, so that tiny or
    // negative sizes still scroll.
    EXPECT_EQ(strip_line_step(64), 16);
    EXPECT_EQ(strip_line_step(7), 1);
    EXPECT_EQ(strip_line_step(-8), 1);
    EXPECT_EQ(strip_page_step(64), 32);
    EXPECT_EQ(strip_page_step(3), 1);
}

}  // namespace
}  // namespace qm::test
