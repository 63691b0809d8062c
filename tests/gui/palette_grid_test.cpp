/*
 * Pins down the arithmetic of the palette grid without opening a window: how a requested size
 * becomes a client size, how that size and the bit depth become cells, and how a point maps back
 * to an entry. The grid tests work on a client of 117 × 116, which is what a request for 100 × 100
 * yields, so their expected numbers can be compared with each other.
 */
#include "gui/palette_grid.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace qm {
namespace {

std::vector<LONG> sides(const RECT& area) { return {area.left, area.top, area.right, area.bottom}; }

TEST(PaletteGrid, TheClientAreaHoldsAGridOfWholeStepsOf32) {
    struct row {
        int32_t width, height, client_width, client_height;
    };
    // A size already on a step is kept and one pixel more moves up a whole step, so 117 stays and
    // 118 gives 149. Zero and negative requests get the smallest client, 117 × 84.
    for (const row& r : std::vector<row>{
             {100, 100, 117, 116}, {0, 0, 117, 84}, {-5000, 10, 117, 84}, {117, 116, 117, 116}, {118, 117, 149, 148}}) {
        const SIZE client = palette_client_size(r.width, r.height);
        EXPECT_EQ(client.cx, r.client_width) << r.width;
        EXPECT_EQ(client.cy, r.client_height) << r.height;
    }
}

TEST(PaletteGrid, CellsFollowTheDepth) {
    struct row {
        int32_t bits, columns, rows, cell_width, cell_height;
        std::vector<LONG> area;
    };
    // At 8 bits, 16 columns of 6 make the area 96 wide, from 10 to 106. At 24 bits the cells are
    // the same, but the area is one pixel wider and taller.
    for (const row& r : std::vector<row>{{1, 2, 1, 48, 65, {10, 10, 106, 75}},
                                         {4, 4, 4, 24, 16, {10, 10, 106, 74}},
                                         {8, 16, 16, 6, 4, {10, 10, 106, 74}},
                                         {24, 16, 16, 6, 4, {10, 10, 107, 75}},
                                         {16, 0, 0, 0, 0, {10, 10, 107, 75}}}) {
        const palette_grid grid = palette_grid_for(117, 116, r.bits, false);
        EXPECT_EQ(sides(grid.area), r.area) << r.bits;
        EXPECT_EQ(grid.columns, r.columns) << r.bits;
        EXPECT_EQ(grid.rows, r.rows) << r.bits;
        EXPECT_EQ(grid.cell_width, r.cell_width) << r.bits;
        EXPECT_EQ(grid.cell_height, r.cell_height) << r.bits;
    }
    const palette_grid eight = palette_grid_for(117, 116, 8, false);
    EXPECT_EQ(sides(eight.cell(0)), (std::vector<LONG>{10, 10, 16, 14}));
    // 17 is column 1, row 1: left 10 + 6, top 10 + 4.
    EXPECT_EQ(sides(eight.cell(17)), (std::vector<LONG>{16, 14, 22, 18}));
    EXPECT_EQ(sides(eight.cell(255)), (std::vector<LONG>{100, 70, 106, 74}));

    const palette_grid icon = palette_grid_for(117, 116, 4, true);
    EXPECT_EQ(sides(icon.area), (std::vector<LONG>{0, 0, 32, 32}));
    EXPECT_EQ(icon.cell_width, 8);
}

TEST(PaletteGrid, OnlyCellsOfIndexedImagesAnswerAPoint) {
    struct row {
        int32_t bits;
        POINT point;
        int32_t entry;  ///< -1 for none
    };
    // Right and bottom edges are exclusive: x = 105 is still column 15, 106 is outside. At 4 bits,
    // (34, 26) is column 24 / 24 = 1 and row 16 / 16 = 1, so entry 1 * 4 + 1 = 5.
    for (const row& r : std::vector<row>{{8, {10, 10}, 0},
                                         {8, {15, 13}, 0},
                                         {8, {16, 14}, 17},
                                         {8, {105, 73}, 255},
                                         {8, {106, 73}, -1},
                                         {8, {9, 9}, -1},
                                         {1, {57, 74}, 0},
                                         {1, {58, 10}, 1},
                                         {4, {34, 26}, 5},
                                         {24, {50, 50}, -1},
                                         {16, {50, 50}, -1}}) {
        const palette_grid grid = palette_grid_for(117, 116, r.bits, false);
        const std::optional<int32_t> entry = palette_entry_at(grid, r.bits, r.point);
        EXPECT_EQ(entry.value_or(-1), r.entry) << r.bits << " bits at " << r.point.x << ", " << r.point.y;
    }
}

}  // namespace
}  // namespace qm
