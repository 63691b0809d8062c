// The layouts, formulas and value texts of the pan, magnifier, pixel-dump and line-profile windows, apart from their
// windows.
#include <gtest/gtest.h>

#include <array>

#include "gui/line_profile_plot.hpp"
#include "gui/magnifier.hpp"
#include "gui/pixel_dump_table.hpp"
#include "quillmark/gui.h"

namespace qm {
namespace {

TEST(MagnifierBar, StepsStayInTheRange) {
    struct step {
        int32_t code, position, expected;
    };
    // The range is 0..15, so a page is 15 / 4 + 1 = 4 steps.
    for (const step& each : std::array<step, 9>{{{SB_LINEUP, 0, 0},
                                                 {SB_LINEUP, 7, 6},
                                                 {SB_LINEDOWN, 15, 15},
                                                 {SB_PAGEUP, 7, 3},
                                                 {SB_PAGEUP, 2, 0},
                                                 {SB_PAGEDOWN, 13, 15},
                                                 {SB_TOP, 9, 0},
                                                 {SB_BOTTOM, 9, 15},
                                                 {SB_ENDSCROLL, 9, 9}}}) {
        EXPECT_EQ(magnification_scrolled(each.code, each.position, 0, 0, 15), each.expected) << each.code;
    }
    EXPECT_EQ(magnification_scrolled(SB_THUMBTRACK, 3, 11, 0, 15), 11);
}

TEST(MagnifierLens, StaysInsideTheImage) {
    const rect_xywh image{10, 20, 300, 200};
    // A 200 x 100 client at 4 times gives a lens of 50 x 25 around the point.
    EXPECT_EQ(lens_area({100, 100}, 200, 100, 4, image), (rect_xywh{75, 88, 50, 25}));
    EXPECT_EQ(lens_area({305, 215}, 200, 100, 4, image), (rect_xywh{260, 195, 50, 25})) << "moved left and up";
    EXPECT_EQ(lens_area({0, 0}, 200, 100, 4, image), (rect_xywh{10, 20, 50, 25})) << "moved right and down";
    EXPECT_EQ(lens_area({50, 50}, 800, 100, 1, image), (rect_xywh{10, 20, 300, 100})) << "cut to the image's width";
}

TEST(MagnifierOffset, ANarrowImageGoesLeftOrToTheMiddle) {
    // 50 pixels at 2 times in a client of 300: the image would end at 100, so it moves to the left edge, or by half of
    // the room that is left when the image window centres.
    EXPECT_EQ(magnified_offset(0, 25, 2, 300, 100, true, false), 0);
    EXPECT_EQ(magnified_offset(0, 25, 2, 300, 100, true, true), 100);
    // A wide image follows the mouse, but never shows room beyond its right edge.
    EXPECT_EQ(magnified_offset(0, 100, 2, 300, 1000, true, false), -50);
    EXPECT_EQ(magnified_offset(0, 490, 2, 300, 1000, true, false), -700);
    // The popup has no bounds.
    EXPECT_EQ(magnified_offset(0, 490, 2, 300, 1000, false, false), -830);
}

TEST(PixelDumpValues, TextsFollowTheFormatAndSelector) {
    const std::array<palette_entry, 2> palette{{{10, 20, 30, 0}, {1, 2, 3, 0}}};
    const uint8_t grey[] = {255};
    const uint8_t index[] = {1};
    const uint8_t sixteen[] = {0x34, 0x12};
    const uint8_t color[] = {4, 5, 6};  // blue, green, red
    struct row {
        const uint8_t* pixel;
        int32_t bytes;
        bool with_palette;
        value_format format;
        const char* text;
    };
    const row rows[] = {
        {grey, 1, false, {0, 8}, "255"},
        {grey, 1, false, {QM_PIXDUMP_HEXADECIMAL, 8}, "0xFF"},
        {index, 1, true, {0, 8}, "1"},
        {index, 1, true, {QM_PIXDUMP_PALETTE_COLOR, 8}, "[3 2 1]"},
        {index, 1, true, {QM_PIXDUMP_PALETTE_COLOR, QM_CHANNEL_GREEN}, "2"},
        {sixteen, 2, false, {QM_PIXDUMP_HEXADECIMAL, 8}, "0x1234"},
        {color, 3, false, {0, 0}, "[6 5 4]"},
        {color, 3, false, {0, 3}, "[6 5 4]"},
        {color, 3, false, {0, QM_CHANNEL_RED}, "6"},
        {color, 3, false, {0, QM_CHANNEL_BLUE}, "4"},
        {color, 3, false, {0, QM_CHANNEL_INTENSITY}, "5"},
        {color, 3, false, {QM_PIXDUMP_HEXADECIMAL, 8}, "[0x6 0x5 0x4]"},
    };
    for (const row& each : rows) {
        const const_palette_span entries = each.with_palette ? const_palette_span(palette) : const_palette_span();
        EXPECT_EQ(pixel_value_text(each.pixel, each.bytes, entries, each.format), each.text) << each.text;
    }
}

TEST(PixelDumpValues, ColumnsAreWideEnoughForTheirTexts) {
    EXPECT_EQ(value_characters(1, false, {0, 8}), 3);
    EXPECT_EQ(value_characters(1, true, {QM_PIXDUMP_HEXADECIMAL, 8}), 4);
    EXPECT_EQ(value_characters(2, false, {QM_PIXDUMP_HEXADECIMAL, 8}), 8);
    EXPECT_EQ(value_characters(1, true, {QM_PIXDUMP_PALETTE_COLOR, 8}), 13);
    EXPECT_EQ(value_characters(3, false, {0, QM_CHANNEL_INTENSITY}), 3);
    EXPECT_EQ(value_characters(3, false, {QM_PIXDUMP_HEXADECIMAL, 0}), 16);
    const dump_metrics metrics = dump_metrics_for({8, 16}, 3, false, {0, 8});
    EXPECT_EQ(metrics.label_width, 32);
    EXPECT_EQ(metrics.row_height, 16);
    EXPECT_EQ(metrics.value_width, 112);
}

TEST(PixelDumpTable, TheAreaCoversTheCellsAndStaysInTheImage) {
    const dump_metrics metrics{32, 16, 40};
    const SIZE cells = table_cells(metrics, {192, 80});
    EXPECT_EQ(cells.cx, 5);  // (192 - 32) / 40 + 1
    EXPECT_EQ(cells.cy, 5);  // (80 - 16) / 16 + 1
    EXPECT_EQ(table_cells(metrics, {10, 10}).cx, 1);

    // An image of 101 x 51 shown at twice its size: five cells are 10 window pixels.
    const rect_xywh image_rect{0, 0, 101, 51};
    const rect_xywh placement{20, 30, 201, 101};
    EXPECT_EQ(table_area({100, 60}, {5, 5}, image_rect, placement, false), (rect_xywh{95, 55, 10, 10}));
    EXPECT_EQ(table_area({219, 129}, {5, 5}, image_rect, placement, false), (rect_xywh{211, 121, 10, 10}))
        << "near the bottom right corner it moves up and left";
    EXPECT_EQ(table_area({100, 60}, {5, 3}, image_rect, placement, true), (rect_xywh{94, 58, 12, 5}))
        << "a turned image shows rows across";
    EXPECT_EQ(image_coordinate(120, 0, 101, 20, 201), 50);
    EXPECT_EQ(image_coordinate(5, 7, 1, 5, 1), 7) << "one pixel divides by nothing";
    EXPECT_EQ(image_coordinate(2000, 1000, 2'000'000, 0, 2), INT32_MAX) << "far out in a huge image shown tiny";
    EXPECT_EQ(image_coordinate(-2000, -1000, 2'000'000, 0, 2), INT32_MIN);
}

TEST(LineProfilePlot, BarsByStyle) {
    const RECT graph{10, 10, 40, 110};  // 30 wide, 100 high
    const std::array<profile_sample, 2> samples{{{0, 128, 255}, {255, 0, 0}}};
    const uint32_t rgb = QM_CHANNEL_RED | QM_CHANNEL_GREEN | QM_CHANNEL_BLUE;
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255);

    // Three columns for two samples: the first covers 10..20, the second 20..30.
    const std::vector<profile_bar> overlaid = profile_bars(graph, samples, rgb, QM_PROFILE_OVERLAID);
    ASSERT_EQ(overlaid.size(), 6U);
    EXPECT_EQ(overlaid[0], (profile_bar{{10, 11, 20, 110}, red}));  // 255 * 100 / 256 = 99
    EXPECT_EQ(overlaid[1], (profile_bar{{10, 60, 20, 110}, green}));
    EXPECT_EQ(overlaid[2], (profile_bar{{10, 110, 20, 110}, blue}));
    EXPECT_EQ(overlaid[5], (profile_bar{{20, 11, 30, 110}, blue}));

    // Bands of 33 from the bottom: blue, green, red.
    const std::vector<profile_bar> bands = profile_bars(graph, samples, rgb, QM_PROFILE_BANDS);
    EXPECT_EQ(bands[0], (profile_bar{{10, 110, 20, 110}, blue}));
    EXPECT_EQ(bands[1], (profile_bar{{10, 61, 20, 77}, green}));  // 50 / 3 = 16 on 77
    EXPECT_EQ(bands[2], (profile_bar{{10, 11, 20, 44}, red}));    // 99 / 3 = 33 on 44

    // Stacked: each piece starts where the one below ended.
    const std::vector<profile_bar> stacked = profile_bars(graph, samples, rgb, 0);
    EXPECT_EQ(stacked[1], (profile_bar{{10, 94, 20, 110}, green}));
    EXPECT_EQ(stacked[2], (profile_bar{{10, 61, 20, 94}, red}));

    const std::vector<profile_bar> intensity = profile_bars(graph, samples, QM_CHANNEL_INTENSITY, 0);
    ASSERT_EQ(intensity.size(), 2U);
    EXPECT_EQ(intensity[0], (profile_bar{{10, 61, 20, 110}, RGB(0, 0, 0)}));  // 383 * 100 / 768 = 49
    EXPECT_TRUE(profile_bars(graph, samples, 0, 0).empty());
    EXPECT_EQ(profile_channel_count(0x17), 4);
}

}  // namespace
}  // namespace qm
