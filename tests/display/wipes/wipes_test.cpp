/*
 * Runs each wipe from an old image to a new one on a window and compares what the window shows
 * midway and at the end. Time comes from a counter that advances with each reading, so a wipe of
 * 100 seconds passes without waiting, and a hook in the clock captures the window at a chosen
 * moment. The counter and the hook are shared by the whole file, so a test resets the counter
 * before it starts a timed run, and the hook is cleared after use. The pacing and the small
 * painting helpers are also tested alone, on a clock or a canvas of their own.
 */
#include "display/devices.hpp"
#include "display/wipes/stage.hpp"
#include "display/wipes/wipe.hpp"

namespace qm::test {
namespace {

constexpr int32_t width = 100;
constexpr int32_t height = 60;
constexpr uint32_t old_color = 0xFF0000;

// Each reading takes a millisecond, and the clock wraps during the wipe.
constexpr uint32_t first_tick = UINT32_MAX - 100;
// Counts the readings so far, which is also the time in milliseconds. It lives outside the fixture
// because the clock's functions capture nothing.
uint32_t ticks = 0;
std::function<void()> on_tick;

// The hook runs before the reading is counted, so it sees the number of earlier readings. With the
// start 100 below the maximum, reading 101 returns 0. The second function gives a constant, so
// repeated runs get the same value from it.
constexpr wipe_clock test_clock{[] {
                                    if (on_tick) on_tick();
                                    return first_tick + ticks++;
                                },
                                [] { return 7U; }};

class Wipe : public DisplayTest {
protected:
    /// What the window shows after a share of the time.
    pixel_grid wipe(uint32_t style, int32_t step, double share = 0.5, uint32_t duration = 100'000) {
        // The window has to show the old image before the wipe starts, since several styles run
        // one after another on the same window.
        target.draw(old_image);
        pixel_grid midway;
        ticks = 0;
        on_tick = [&] {
            // An exact comparison works because the counter grows by one and the shares in use,
            // 0.5 and 0.25, give whole numbers of ticks. If the wipe ends sooner, the picture
            // stays empty, which callers can test for.
            if (ticks == duration * share) midway = target.shown();
        };
        EXPECT_OK(dspl_image_wipe({*find_image(old_image), 0, target}, {*find_image(new_image), 0, target},
                                  {style, step, duration}, test_clock)
                      .code());
        // The hook refers to local variables of this method and must not outlive the call; later
        // readings of the clock would otherwise use them after they are gone.
        on_tick = nullptr;
        return midway;
    }

    /// Of an area's pixels, the percentage that shows the new image in its place.
    int32_t percent_new(const pixel_grid& frame, const QM_rect_xywh& area) const {
        const pixel_grid part = cut_out(frame, area), wanted = cut_out(fresh, area);
        size_t same = 0;
        for (size_t i = 0; i < part.values.size(); ++i) same += part.values[i] == wanted.values[i];
        // Rounds down, so 100 means that all pixels match, while 0 still allows just under one
        // percent. The area must not be empty, as its size is the divisor.
        return static_cast<int32_t>(same * 100 / part.values.size());
    }

    const window target{width, height};
    const image old_image = make_image(width, height, 24, [](int32_t, int32_t) { return old_color; });
    // Each pixel encodes its own position, x in the green byte and y in the blue one, so a piece
    // of the new image drawn in the wrong place does not count as new. No pixel equals the old
    // colour or black.
    const image new_image = make_image(width, height, 24, [](int32_t x, int32_t y) { return 0x400000 + (x << 8) + y; });
    // Must stay below new_image, because members are initialized in the order of their
    // declaration.
    const pixel_grid fresh = shown_colors(new_image);
};

TEST_F(Wipe, EveryStyleEndsWithTheNewImageAndLeaksNothing) {
    expect_no_gdi_leak([&] {
        for (uint32_t style = 0; style < QM_WIPE_STYLE_COUNT; ++style) {
            // The second step is larger than the window, so a wipe has to finish correctly even
            // when its first step already passes the far edge.
            for (const int32_t step : {style == QM_WIPE_CURL_FROM_RIGHT ? 0 : 7, 500}) {
                target.draw(old_image);
                EXPECT_OK(QM_dspl_image_wipe(old_image, 0, new_image, 0, target, style, step, 0));
                // This style may leave some old pixels behind, so a share is required instead of
                // an equal picture, and a lower one for the coarse step.
                if (style == QM_WIPE_BOUNCING_BALLS) {
                    EXPECT_GT(percent_new(target.shown(), {0, 0, width, height}), step == 7 ? 95 : 80);
                } else {
                    EXPECT_PICTURE(target.shown(), fresh) << "style " << style << ", step " << step;
                }
            }
        }
    });
}

TEST_F(Wipe, EveryStyleTakesAboutItsTime) {
    for (uint32_t style = 0; style < QM_WIPE_STYLE_COUNT; ++style) {
        const pixel_grid midway = wipe(style, 5);
        // Readings stand for milliseconds, so this accepts between 70 and 130 seconds for a wipe
        // of 100.
        EXPECT_NEAR(ticks, 100'000, 30'000) << style;
        // Empty when the wipe was over before half time; the comparisons below would then pass
        // without meaning anything.
        ASSERT_FALSE(midway.values.empty()) << style;
        EXPECT_NE(midway, fresh) << style;
        EXPECT_NE(midway, plain_picture(width, height, old_color)) << style;
    }
}

TEST_F(Wipe, StylesUncoverTheirOwnPartFirst) {
    const QM_rect_xywh left{0, 0, 30, 60}, right{70, 0, 30, 60}, top{0, 0, 100, 18}, bottom{0, 42, 100, 18};
    const QM_rect_xywh top_left{0, 0, 25, 20}, top_right{75, 0, 25, 20}, bottom_left{0, 40, 25, 20},
        bottom_right{75, 40, 25, 20};
    // Areas that must be almost wholly new, or almost wholly old, at half time. They keep away
    // from the middle, where the moving edge is then: a strip wipe from the left has passed column
    // 30 but not column 70. A clock hand has swept the right half by then, and two hands have
    // swept a quarter each, at the top right and the bottom left.
    const struct {
        uint32_t style;
        QM_rect_xywh done, waiting;
    } cases[] = {
        {QM_WIPE_STRIPS_FROM_LEFT, left, right},
        {QM_WIPE_STRIPS_FROM_RIGHT, right, left},
        {QM_WIPE_STRIPS_FROM_TOP, top, bottom},
        {QM_WIPE_STRIPS_FROM_BOTTOM, bottom, top},
        {QM_WIPE_DIAGONAL_FROM_TOP_LEFT, top_left, bottom_right},
        {QM_WIPE_DIAGONAL_FROM_TOP_RIGHT, top_right, bottom_left},
        {QM_WIPE_DIAGONAL_FROM_BOTTOM_LEFT, bottom_left, top_right},
        {QM_WIPE_DIAGONAL_FROM_BOTTOM_RIGHT, bottom_right, top_left},
        {QM_WIPE_CLOCK, right, left},
        {QM_WIPE_DOUBLE_CLOCK, top_right, top_left},
        {QM_WIPE_DOUBLE_CLOCK, bottom_left, bottom_right},
        {QM_WIPE_RANDOM_CLOCK, top_right, top_left},
        {QM_WIPE_RANDOM_DRIP, {0, 0, 100, 5}, {0, 58, 100, 2}},
        {QM_WIPE_PAGE_TURN, right, left},
        {QM_WIPE_CURL_FROM_LEFT, {0, 0, 25, 60}, right},
        {QM_WIPE_CURL_FROM_RIGHT, right, {0, 0, 20, 60}},
    };
    for (const auto& c : cases) {
        const pixel_grid midway = wipe(c.style, 2);
        // The limits of 90 and 10 leave room for a ragged edge that reaches slightly into an area.
        EXPECT_GT(percent_new(midway, c.done), 90) << c.style;
        EXPECT_LT(percent_new(midway, c.waiting), 10) << c.style;
    }
}

TEST_F(Wipe, SlidesPushTheNewImageIn) {
    // Step 6 of 11 across and step 4 of 7 down are on screen at half time.
    const std::pair<uint32_t, QM_point> styles_and_corners[] = {{QM_WIPE_SLIDE_FROM_LEFT, {-39, 0}},
                                                                {QM_WIPE_SLIDE_FROM_RIGHT, {50, 0}},
                                                                {QM_WIPE_SLIDE_FROM_TOP, {0, -19}},
                                                                {QM_WIPE_SLIDE_FROM_BOTTOM, {0, 20}}};
    for (const auto& [style, corner] : styles_and_corners) {
        // The corner is where the new image's top left pixel lies: -39 leaves 61 of its columns in
        // view, and 50 leaves 50. The old image has a single colour, so the picture does not tell
        // whether it moves along.
        EXPECT_PICTURE(wipe(style, 10), pasted(plain_picture(width, height, old_color), fresh, corner.x, corner.y))
            << style;
    }
}

TEST_F(Wipe, BallsSweepDownwards) {
    const pixel_grid early = wipe(QM_WIPE_BOUNCING_BALLS, 1, 0.25);
    // Neither image contains black, so these pixels belong to the balls themselves.
    EXPECT_GT(std::ranges::count(early.values, black), 50);
    EXPECT_GT(percent_new(early, {0, 0, width, 20}), 50);
    // After a quarter of the time the balls must not have reached the last ten rows.
    EXPECT_EQ(percent_new(early, {0, 50, width, 10}), 0);
}

TEST_F(Wipe, BeetlesCrawlInRows) {
    const pixel_grid midway = wipe(QM_WIPE_CRAWLING_BEETLES, 1, 0.25);
    EXPECT_GT(std::ranges::count(midway.values, 0xFFFF00U), 50);
    EXPECT_GT(std::ranges::count(midway.values, 0x7F7F00U), 20);
    for (size_t i = 0; i < midway.values.size(); ++i) {
        const uint32_t pixel = midway.values[i];
        // Apart from the two beetle colours, a pixel may be only the old colour or the new image's
        // pixel for that very place. The assertion ends the test at the first stray pixel instead
        // of reporting thousands.
        ASSERT_TRUE(pixel == old_color || pixel == fresh.values[i] || pixel == 0xFFFF00 || pixel == 0x7F7F00) << i;
    }
}

TEST(WipePacer, StepsAtOrBeforeTheStartAreDueAtOnce) {
    // A step that is not due yet would read the clock for ever, since this one stands still.
    constexpr wipe_clock frozen{[] { return 5U; }, [] { return 0U; }};
    const wipe_pacer pacer(frozen, 1000);
    // Covers a count of zero or less, the start itself and indexes before it. The last index times
    // the duration of 1000 does not fit in 64 bits, so a plain product would overflow.
    const struct {
        int64_t count, index;
    } due_at_once[] = {{0, 0}, {0, 3}, {10, 0}, {10, -1}, {10, -120}, {-4, 2}, {10, INT64_MIN + 1}};
    for (const auto& c : due_at_once) EXPECT_FALSE(pacer.wipe_pace(c.count, c.index)) << c.count << ' ' << c.index;

    // And one that is due later is waited for.
    ticks = 0;
    const wipe_pacer ticking(test_clock, 1000);
    EXPECT_TRUE(ticking.wipe_pace(10, 3));
    // Step 3 of 10 in 1000 ms is due after 300 ms. Readings 0 to 300 make 301, and the clock wraps
    // after the first 101, so elapsed time has to be taken as an unsigned difference.
    EXPECT_EQ(ticks, 301U) << "across the wrap of the clock";
}

TEST(WipePieces, IncludeTheirLastColumnAndRow) {
    constexpr uint32_t shade = 0x20C040;
    const auto source_pixel = [](int32_t x, int32_t y) { return 0x400000U + (x << 8) + y; };
    const canvas source(10, 6);
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 10; ++x) {
            const uint32_t pixel = source_pixel(x, y);
            // Windows keeps red in the lowest byte of a colour, whereas the pictures here keep it
            // in the highest, so the channels are taken apart and put together by RGB.
            SetPixel(source, x, y, RGB(pixel >> 16, pixel >> 8 & 0xFF, pixel & 0xFF));
        }
    }
    // The blits take their last column and row as included: {2, 1, 2, 4} is one column of four
    // pixels, and a right edge of 1 left of it means nothing to draw. In the stretched case two
    // source columns fill four, so x = 1 and 2 show column 6, and x = 3 and 4 show column 7.
    const struct {
        const char* name;
        std::function<void(HDC target)> paint;
        std::function<uint32_t(int32_t x, int32_t y)> expected;  // 0 where the target stays unpainted
    } cases[] = {
        {"one column", [&](HDC target) { OS_bit_blt(target, {2, 1, 2, 4}, source, {5, 0}); },
         [&](int32_t x, int32_t y) { return x == 2 && y >= 1 && y <= 4 ? source_pixel(5, y - 1) : 0; }},
        {"no column", [&](HDC target) { OS_bit_blt(target, {2, 1, 1, 4}, source, {5, 0}); },
         [](int32_t, int32_t) { return 0U; }},
        {"no source", [](HDC target) { OS_bit_blt(target, {0, 0, 9, 5}, nullptr, {}); },
         [](int32_t, int32_t) { return 0U; }},
        {"stretched", [&](HDC target) { OS_stretch_blt(target, {1, 2, 4, 2}, source, {6, 3, 7, 3}); },
         [&](int32_t x, int32_t y) { return y == 2 && x >= 1 && x <= 4 ? source_pixel(6 + (x - 1) / 2, 3) : 0; }},
        {"frame", [](HDC target) { OS_frame_rect(target, {1, 1, 5, 4}, color_from(shade)); },
         [](int32_t x, int32_t y) {
             // Unlike the blits, the frame leaves out its right and bottom edge: {1, 1, 5, 4} is
             // drawn on columns 1 to 4 and rows 1 to 3.
             const bool is_inside = x >= 1 && x <= 4 && y >= 1 && y <= 3;
             return is_inside && (x == 1 || x == 4 || y == 1 || y == 3) ? shade : 0;
         }},
    };
    for (const auto& c : cases) {
        const canvas target(10, 6);
        c.paint(target);
        // A null target must be accepted. The call comes before the canvas is read, so anything it
        // painted there would show in the comparison.
        c.paint(nullptr);
        EXPECT_PICTURE(target.shown(), picture(10, 6,
                                               [&](int32_t x, int32_t y) {
                                                   const uint32_t pixel = c.expected(x, y);
                                                   // Zero can stand for an unpainted pixel because the
                                                   // source colours start at 0x400000 and the shade is
                                                   // not zero either.
                                                   return pixel != 0 ? pixel : unpainted;
                                               }))
            << c.name;
    }

    // Systems round an ellipse differently, but none draws an outline or reaches the corners.
    const canvas target(10, 6);
    OS_ellipse_fill(target, {1, 1, 9, 5}, color_from(shade));
    OS_ellipse_fill(nullptr, {1, 1, 9, 5}, color_from(shade));
    const pixel_grid disc = target.shown();
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 10; ++x) {
            // Only the clear cases are fixed: the corners must stay unpainted and columns 3 to 6
            // of rows 2 and 3 must be filled. Pixels between them may be either, but a third
            // colour would mean an outline.
            const bool is_corner = (x <= 1 || x >= 8) && (y <= 1 || y >= 4);
            const bool is_centre = x >= 3 && x <= 6 && y >= 2 && y <= 3;
            const uint32_t pixel = disc.at(x, y);
            EXPECT_TRUE(is_corner   ? pixel == unpainted
                        : is_centre ? pixel == shade
                                    : pixel == shade || pixel == unpainted)
                << x << ", " << y;
        }
    }
}

TEST_F(Wipe, BadArguments) {
    target.draw(old_image);
    EXPECT_EQ(QM_dspl_image_wipe(nullptr, 0, new_image, 0, target, 0, 1, 0), QM_ERR_DISPLAY_IMAGE);
    // The style count is the first number past the last style. It has to be refused before
    // anything is drawn, as the unchanged window below confirms.
    EXPECT_EQ(QM_dspl_image_wipe(old_image, 0, new_image, 0, target, QM_WIPE_STYLE_COUNT, 1, 0), 1);
    EXPECT_PICTURE(target.shown(), shown_colors(old_image));
    QM_error_clear();

    // No window, a window without any area and one of a single pixel must all end in success for
    // each style, so sizes and step counts that come out as zero have to be handled.
    const window empty(0, 0), tiny(1, 1);
    for (uint32_t style = 0; style < QM_WIPE_STYLE_COUNT; ++style) {
        for (const HWND odd : {HWND{}, HWND{empty}, HWND{tiny}}) {
            EXPECT_OK(QM_dspl_image_wipe(old_image, 0, new_image, 0, odd, style, 1, 0));
        }
    }
}

}  // namespace
}  // namespace qm::test
