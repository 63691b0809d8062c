// The page window's grid, scroll bars, cell painting and key moves, as arithmetic.
#include <gtest/gtest.h>

#include "gui/page_geometry.hpp"

namespace qm {
namespace {

constexpr page_thumbnail_size default_size{};  // 85 by 110: pitches of 93 across and 151 down

TEST(PageGrid, ColumnsFitTheClientWidthAndStayBetweenOneAndTheCount) {
    struct {
        int32_t client_width, count, columns, rows;
    } const cases[] = {
        {200, 3, 2, 2},   // (200 - 5) / 93 = 2
        {98, 3, 1, 3},    // exactly one pitch beside the margin
        {97, 3, 1, 3},    // less: still one
        {-50, 3, 1, 3},   // a window shrunk to nothing
        {2000, 3, 3, 1},  // no more columns than pages
        {2000, 0, 1, 0},
    };
    for (const auto& c : cases) {
        const page_grid grid = page_grid_for(default_size, c.client_width, c.count);
        EXPECT_EQ(grid.columns, c.columns) << c.client_width;
        EXPECT_EQ(grid.rows, c.rows) << c.client_width;
    }
}

TEST(PageGrid, CellsTitlesAndHitTestsFollowThePitches) {
    const page_grid grid = page_grid_for(default_size, 200, 3);
    EXPECT_EQ(page_cell(grid, 0), (pixel_box{5, 5, 93, 118}));
    EXPECT_EQ(page_cell(grid, 1), (pixel_box{98, 5, 186, 118}));
    const pixel_box third = page_cell(grid, 2);
    EXPECT_EQ(third, (pixel_box{5, 156, 93, 269}));
    EXPECT_EQ(page_frame_area(third), (pixel_box{0, 151, 93, 272}));
    EXPECT_EQ(page_title_area(third), (pixel_box{0, 272, 93, 302}));  // ends where the next row begins
    EXPECT_EQ(page_title_strip(third), (pixel_box{0, 272, 93, 305}));
    EXPECT_EQ(page_drag_box(third), (pixel_box{6, 157, 91, 267}));

    struct {
        int32_t x, y, page;
    } const hits[] = {
        {5, 5, 0},        {92, 117, 0},
        {93, 50, -1},  // the gap between columns
        {98, 5, 1},       {4, 5, -1},
        {50, 130, -1},                     // a margin, a title
        {50, 156, 2},     {120, 200, -1},  // the empty place after the last page
        {-100, -100, -1}, {50, 2'000'000'000, -1},
    };
    for (const auto& hit : hits) EXPECT_EQ(page_hit_test(grid, hit.x, hit.y), hit.page) << hit.x << "," << hit.y;
}

TEST(PageGrid, OnlyTheRowsThatMeetABandArePainted) {
    // 2,000 pages, two columns: a band of one screen reaches a handful of rows.
    const page_grid grid = page_grid_for(default_size, 200, 2000);
    EXPECT_EQ(grid.rows, 1000);

    const page_range top = page_rows_between(grid, 0, 300);
    EXPECT_EQ(top.first, 0);
    EXPECT_EQ(top.end, 4);  // rows 0 and 1

    // Row 10 paints from 1510 to 1664; its title strip reaches 3 pixels into row 11.
    const page_range deep = page_rows_between(grid, 1662, 1663);
    EXPECT_EQ(deep.first, 20);
    EXPECT_EQ(deep.end, 24);
    const page_range below_strip = page_rows_between(grid, 1664, 1700);
    EXPECT_EQ(below_strip.first, 22);

    EXPECT_EQ(page_rows_between(grid, 1'000'000, 1'000'300).end, 0);  // past the last row
    EXPECT_EQ(page_rows_between(grid, 100, 100).end, 0);

    // Every page that the loop skips truly misses the band.
    for (const auto& [top_edge, bottom_edge] : {std::pair{700, 900}, std::pair{0, 1}, std::pair{150'000, 151'000}}) {
        const page_range range = page_rows_between(grid, top_edge, bottom_edge);
        const pixel_box band{0, top_edge, 200, bottom_edge};
        for (int32_t index = 0; index < grid.count; ++index) {
            const pixel_box cell = page_cell(grid, index);
            const bool meets = page_frame_area(cell).meets(band) || page_title_strip(cell).meets(band);
            if (meets) {
                EXPECT_TRUE(index >= range.first && index < range.end) << index;
            }
        }
    }
}

TEST(PageGrid, ScrollBarsShowOnlyWhenTheGridDoesNotFit) {
    const page_grid three = page_grid_for(default_size, 200, 3);
    EXPECT_EQ(page_horizontal_bar(three, 200), page_bar{});
    EXPECT_EQ(page_horizontal_bar(three, 60), (page_bar{true, 93, 55}));

    EXPECT_EQ(page_vertical_bar(three, 302, false, 17), page_bar{});  // two rows of 151 fit exactly
    EXPECT_EQ(page_vertical_bar(three, 250, false, 17), (page_bar{true, 302, 250}));
    EXPECT_EQ(page_vertical_bar(three, 250, true, 17), (page_bar{true, 302, 233}));

    // Thirty thousand pages in one column still give an exact 32-bit range.
    const page_grid long_strip = page_grid_for(default_size, 98, 30'000);
    EXPECT_EQ(page_vertical_bar(long_strip, 500, false, 17).maximum, 30'000 * 151);
}

TEST(PageGrid, APageIsBroughtIntoViewWithItsMargins) {
    EXPECT_EQ(page_scroll_to_show({5, 400, 93, 513}, 450, 100), 100 + 63 + 38);
    EXPECT_EQ(page_scroll_to_show({5, -20, 93, 93}, 450, 300), 300 - 20 - 5);
    EXPECT_EQ(page_scroll_to_show({5, 0, 93, 450}, 450, 300), std::nullopt);
}

TEST(PageGrid, ACellIsCoveredByItsParts) {
    // Everything from the left and top margins to the three pixels below the cell is painted exactly once by the fills,
    // frame and shadow or the bitmap, pressed or not, so a cell leaves nothing stale behind.
    const pixel_box cell{5, 5, 93, 118};
    for (const bool is_pressed : {false, true}) {
        const page_cell_parts parts = page_cell_layout(cell, 85, 110, is_pressed);
        EXPECT_EQ(parts.bitmap, is_pressed ? (pixel_box{7, 7, 92, 117}) : (pixel_box{6, 6, 91, 116}));
        const pixel_box area = page_frame_area(cell);
        for (int32_t y = area.top; y < area.bottom; ++y) {
            for (int32_t x = area.left; x < area.right; ++x) {
                const auto on_frame = [&](const pixel_box& frame) {
                    return frame.holds(x, y) &&
                           (x == frame.left || y == frame.top || x == frame.right - 1 || y == frame.bottom - 1);
                };
                int32_t covered = parts.bitmap.holds(x, y) || on_frame(parts.frame);
                for (const auto& part : parts.light) covered += part.holds(x, y);
                for (const auto& part : parts.shadow) covered += part.holds(x, y);
                ASSERT_GE(covered, 1) << x << "," << y << (is_pressed ? " pressed" : "");
            }
        }
    }
    // A bitmap smaller than the cell is centred, each half truncated.
    EXPECT_EQ(page_cell_layout(cell, 10, 20, false).bitmap, (pixel_box{44, 51, 54, 71}));
}

TEST(PageKeys, MovesWrapAndUpAndDownKeepTheColumn) {
    // Seven pages in three columns:  0 1 2 / 3 4 5 / 6
    struct {
        page_key key;
        bool is_reversed;
        int32_t active;
        std::optional<int32_t> target;
    } const cases[] = {
        {page_key::tab, false, 6, 0},   {page_key::tab, true, 0, 6},   {page_key::tab, false, 2, 3},
        {page_key::right, false, 6, 0}, {page_key::left, false, 0, 6}, {page_key::home, false, 4, 0},
        {page_key::end, false, 1, 6},   {page_key::up, false, 4, 1},   {page_key::up, false, 1, 4},  // wraps to row 1
        {page_key::up, false, 0, 6},    {page_key::down, false, 6, 0}, {page_key::down, false, 5, 2},
        {page_key::down, false, 2, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(page_key_target(c.key, c.is_reversed, c.active, 7, 3), c.target)
            << static_cast<int>(c.key) << " from " << c.active;
    }
    EXPECT_EQ(page_key_target(page_key::up, false, 0, 1, 1), 0);
    EXPECT_EQ(page_key_target(page_key::down, false, 0, 7, 0), std::nullopt);  // not laid out yet
    EXPECT_EQ(page_key_target(page_key::right, false, -1, 7, 3), 1);           // a stale index is taken as the first
}

TEST(PageScrolling, StepsAndThumbPositions) {
    EXPECT_EQ(page_scroll_target(page_scroll::line_on, 100, 0, 0, 900, 110), 127);
    EXPECT_EQ(page_scroll_target(page_scroll::page_back, 100, 0, 0, 900, 110), 45);
    EXPECT_EQ(page_scroll_target(page_scroll::line_back, 0, 0, 0, 900, 2), -1);  // at least one pixel; the bar clamps
    EXPECT_EQ(page_scroll_target(page_scroll::to_end, 100, 0, 0, 900, 110), 900);
    EXPECT_EQ(page_scroll_target(page_scroll::to_track, 100, 77, 0, 900, 110), 77);
    EXPECT_EQ(page_scroll_target(page_scroll::done, 100, 77, 0, 900, 110), std::nullopt);

    // From about 435 rows the place no longer fits in 16 bits.
    EXPECT_EQ(page_thumb_position(static_cast<uint16_t>(70'000 & 0xFFFF), 70'000), 70'000);
    EXPECT_EQ(page_thumb_position(300, 70'000), 300);  // a message that does not agree with the bar
    EXPECT_EQ(page_thumb_position(300, 300), 300);
}

}  // namespace
}  // namespace qm
