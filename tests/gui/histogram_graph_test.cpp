#include "gui/histogram_graph.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace qm {
namespace {

TEST(HistogramGraph, EachZoomStepTakesATenthOffTheScaleAndNeverReachesZero) {
    struct row {
        uint32_t largest;
        int32_t step;
        uint32_t scale;
    };
    for (const row& r : std::vector<row>{
             {1000, 0, 1000}, {1000, 1, 909}, {1000, 2, 826}, {100, 60, 1}, {0, 0, 1}, {4294967295U, 1, 3904515722U}}) {
        EXPECT_EQ(histogram_scale(r.largest, r.step), r.scale) << r.largest << " at step " << r.step;
    }
}

TEST(HistogramGraph, ScrollRequestsStayWithinTheSteps) {
    struct row {
        int32_t step, request, thumb, after;
    };
    for (const row& r : std::vector<row>{{0, SB_LINEUP, 0, 0},
                                         {5, SB_LINEUP, 0, 4},
                                         {60, SB_LINEDOWN, 0, 60},
                                         {2, SB_PAGEUP, 0, 0},
                                         {58, SB_PAGEDOWN, 0, 60},
                                         {3, SB_THUMBTRACK, 17, 17},
                                         {3, SB_THUMBPOSITION, 99, 60},
                                         {3, SB_TOP, 0, 0},
                                         {3, SB_BOTTOM, 0, 60},
                                         {3, SB_ENDSCROLL, 40, 3}}) {
        EXPECT_EQ(histogram_zoom_step_after(r.step, r.request, r.thumb), r.after) << r.request;
    }
}

TEST(HistogramGraph, TheLayoutFollowsTheClientArea) {
    const histogram_layout narrow = histogram_layout_for(100, 200);
    EXPECT_EQ(narrow.margin, 12);
    EXPECT_EQ(narrow.columns, 76);
    EXPECT_EQ(narrow.baseline, 182);
    EXPECT_EQ(narrow.full_height, 170);
    EXPECT_EQ(narrow.axis_top, 8);
    EXPECT_EQ(narrow.axis_bottom, 192);
    EXPECT_EQ(narrow.axis_left, 8);
    EXPECT_EQ(narrow.axis_right, 90);

    const histogram_layout small = histogram_layout_for(40, 48);
    EXPECT_EQ(small.margin, 5);
    EXPECT_EQ(small.columns, 30);
    EXPECT_EQ(small.full_height, 36);
    EXPECT_EQ(small.axis_top, 4);
}

TEST(HistogramGraph, BarsReachTheFullHeightAtTheScaleAndStopJustAboveTheWindow) {
    const histogram_layout layout = histogram_layout_for(300, 200);
    EXPECT_EQ(histogram_bar_top(layout, 50, 50), layout.baseline - layout.full_height);
    EXPECT_EQ(histogram_bar_top(layout, 25, 50), layout.baseline - layout.full_height / 2);
    EXPECT_EQ(histogram_bar_top(layout, 0, 50), layout.baseline);
    EXPECT_EQ(histogram_bar_top(layout, 4294967295U, 1), -1);
}

TEST(HistogramGraph, NarrowGraphsShareColumnsAndWideOnesRepeatEntries) {
    std::vector<int32_t> column_of(256, -1);
    int32_t previous = 0;
    for_each_histogram_bar(76, 256, [&](int32_t column, uint32_t entry) {
        EXPECT_EQ(column_of[entry], -1) << "entry " << entry << " drawn twice";
        EXPECT_GE(column, previous);
        column_of[entry] = previous = column;
    });
    EXPECT_EQ(column_of.front(), 0);
    EXPECT_EQ(column_of.back(), 75);

    std::vector<uint32_t> entry_of;
    for_each_histogram_bar(300, 256, [&](int32_t column, uint32_t entry) {
        EXPECT_EQ(column, static_cast<int32_t>(entry_of.size()));
        entry_of.push_back(entry);
    });
    ASSERT_EQ(entry_of.size(), 300u);
    EXPECT_EQ(entry_of[0], 0u);
    EXPECT_EQ(entry_of[151], 128u);
    EXPECT_EQ(entry_of[299], 255u);

    int32_t calls = 0;
    for_each_histogram_bar(0, 256, [&](int32_t, uint32_t) { ++calls; });
    for_each_histogram_bar(-8, 2, [&](int32_t, uint32_t) { ++calls; });
    for_each_histogram_bar(1, 1,
                           [&](int32_t column, uint32_t entry) { calls += 1 + column + static_cast<int32_t>(entry); });
    EXPECT_EQ(calls, 1);
}

TEST(HistogramGraph, CountsBecomeDecimalLinesWithBareLineFeeds) {
    const std::vector<uint32_t> counts{0, 7, 4294967295U, 10};
    EXPECT_EQ(histogram_text(counts), "0\n7\n4294967295\n10\n");
    EXPECT_EQ(histogram_text({}), "");
}

}  // namespace
}  // namespace qm
