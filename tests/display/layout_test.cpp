// Layout, scrolling and coordinates within a drawing rectangle, which needs no window.
#include <limits>

#include "display/pictures.hpp"

namespace qm::test {
namespace {

class DisplayLayout : public DisplayTest {
protected:
    // Members are initialised before this body runs, so the image already exists here although it
    // is declared further down. The two empty rectangles select no part: the expected boxes below
    // use the whole image and the whole drawing rectangle.
    DisplayLayout() { set_rects(shown, {}, {}, {10, 20, 300, 200}); }

    box placement() {
        QM_rect_xywh area{};
        EXPECT_OK(QM_dspl_image_calc(shown, 0, nullptr, nullptr, &area));
        return box_of(area);
    }

    // The box serves as a plain tuple here. Its four numbers are minimum, maximum, position and
    // page, not a rectangle, so that one comparison covers the whole axis.
    static box axis(const QM_scroll_axis& of) { return {of.minimum, of.maximum, of.position, of.page}; }

    image shown = noise_image(100, 50, 8);
    QM_scroll_state state{};
};

TEST_F(DisplayLayout, FitZoomAndAlignment) {
    // The upper digit of the alignment places the image horizontally and the lower one vertically,
    // with 0 for left or top, 1 for the centre and 2 for right or bottom. In the first case the
    // scale is min(300 / 100, 200 / 50) = 3, which gives 300 x 150, and the spare 50 rows put the
    // top at 20 + 25 = 45. Orientations 5 to 8 swap the sides first: in the case with orientation
    // 6, a 50 x 100 image gets min(6, 2) = 2 and becomes 100 x 200.
    const struct {
        uint32_t fit, alignment, stretch, zoom;
        int32_t orientation;
        box expected;
    } cases[] = {
        {QM_FIT_WHOLE, 0x11, 0, 0, 1, {10, 45, 300, 150}},
        {QM_FIT_HEIGHT, 0x11, 0, 0, 1, {-40, 20, 400, 200}},
        {QM_FIT_ACTUAL_SIZE, 0x22, 0, 0, 1, {210, 170, 100, 50}},
        {QM_FIT_ACTUAL_SIZE, 0x00, 0, QM_ZOOM_BOTH, 1, {10, 20, 150, 150}},
        {QM_FIT_HEIGHT, 0x00, 0, QM_ZOOM_BOTH, 1, {10, 20, 150, 75}},
        {QM_FIT_WHOLE, 0x11, 1, QM_ZOOM_VERTICAL, 1, {10, 45, 300, 150}},
        {QM_FIT_WHOLE, 0x11, 0, 0, 6, {110, 20, 100, 200}},
        {QM_FIT_WIDTH, 0x00, 0, 0, 8, {10, 20, 300, 600}},
        {QM_FIT_ACTUAL_SIZE, 0x20, 0, QM_ZOOM_HORIZONTAL, 5, {235, 20, 75, 100}},
        {QM_FIT_ACTUAL_SIZE, 0x02, 0, 0, 3, {10, 170, 100, 50}},
        {QM_FIT_ACTUAL_SIZE, 0x02, 0, 0, 7, {10, 120, 50, 100}},
    };
    for (const auto& c : cases) {
        set_fit(shown, c.fit, c.alignment, c.stretch);
        // The factors matter only in cases whose mode fixes an axis. With QM_FIT_HEIGHT and both
        // axes fixed, the proportions win: 1.5 applies to both sides and gives 150 x 75, where the
        // actual-size case gets 150 x 150.
        QM_dspl_zoom_set(shown, 0, c.zoom, 1.5, 3);
        QM_dspl_orientation_set(shown, 0, c.orientation);
        EXPECT_EQ(placement(), c.expected) << "case " << &c - cases;
    }
}

TEST_F(DisplayLayout, AspectAndResolution) {
    // 100 pixels at 200 per inch and 50 pixels at 100 per inch both measure half an inch, so the
    // corrected image is square. It fills the height with 200 x 200 and starts at 10 + (300 - 200)
    // / 2 = 60.
    QM_image_resolution_set(shown, 200, 1, 100, 1, QM_UNIT_INCH);
    QM_dspl_PPM_correct_set(shown, 0, 1);
    EXPECT_EQ(placement(), (box{60, 20, 200, 200}));
    // An aspect of 0.5 halves the width to 100 while the height still fills the rectangle.
    QM_dspl_layout_set(shown, 0, QM_LAYOUT_ASPECT, nullptr, nullptr, nullptr, 0, 0, 0, 0.5);
    EXPECT_EQ(placement(), (box{110, 20, 100, 200}));

    double horizontal = 0, vertical = 0;
    // The factors are device pixels per image pixel, with resolution and aspect included: 100 /
    // 100 = 1 and 200 / 50 = 4.
    EXPECT_OK(QM_dspl_zoom_get(shown, 0, nullptr, nullptr, &horizontal, &vertical));
    EXPECT_EQ(std::pair(horizontal, vertical), std::pair(1.0, 4.0));
}

TEST_F(DisplayLayout, ScrollingMovesTheImageAlongTheDevicesAxes) {
    for (int32_t orientation = 1; orientation <= 8; ++orientation) {
        QM_dspl_orientation_set(shown, 0, orientation);
        // At 8 times the size, both sides exceed the drawing rectangle in every orientation (800 x
        // 400 or 400 x 800), so both axes can scroll.
        QM_dspl_zoom_set(shown, 0, QM_ZOOM_BOTH, 8, 8);
        QM_dspl_scroll_to(shown, 0, nullptr, 0, 0, &state);
        const auto [x, y, width, height] = placement();
        // Position 0 is the centred view, and the range extends by half of the hidden part to
        // either side. For a width of 800 it is -250 to 250.
        EXPECT_EQ(axis(state.horizontal), (box{(300 - width) / 2, (width - 300) / 2, 0, 300}));

        // Scrolling right by 7 moves the image left by 7. The vertical request is far below the
        // minimum and stops there, which brings the top of the image to the top of the rectangle
        // at 20.
        QM_dspl_scroll_to(shown, 0, nullptr, 7, -9999, &state);
        EXPECT_EQ(placement(), (box{x - 7, 20, width, height})) << orientation << ' ' << y;
    }
}

TEST_F(DisplayLayout, ScrollCodes) {
    QM_dspl_zoom_set(shown, 0, QM_ZOOM_BOTH, 10, 10);
    // The steps build on one another, so their order matters. The image is 1000 wide, so the range
    // is -350 to 350 and a page is 300. From 0, a page forward gives 300, the next one stops at
    // 350, and a page back gives 50. Code 8 leaves the position alone, and 6 and 7 go to the two
    // ends.
    const std::pair<int32_t, int32_t> codes_and_positions[] = {{0, -1}, {1, 0},    {3, 300},  {3, 350}, {2, 50},
                                                               {8, 50}, {6, -350}, {0, -350}, {7, 350}};
    for (const auto& [code, position] : codes_and_positions) {
        // The 123 shows up in none of the expected positions: these codes ignore it.
        EXPECT_OK(QM_dspl_scroll_handle(shown, 0, nullptr, QM_SCROLL_BAR_HORIZONTAL, code, 123, &state));
        EXPECT_EQ(state.horizontal.position, position) << code;
        EXPECT_EQ(state.vertical.position, 0);
    }
}

TEST_F(DisplayLayout, ZoomingKeepsTheCentreOfTheView) {
    QM_dspl_zoom_set(shown, 0, QM_ZOOM_BOTH, 10, 10);
    QM_dspl_scroll_to(shown, 0, nullptr, 100, 50, nullptr);
    // Doubling the zoom doubles the distance from the centre, so position 100, 50 becomes 200,
    // 100. The limits grow to (2000 - 300) / 2 = 850 and (1000 - 200) / 2 = 400.
    QM_dspl_zoom_set(shown, 0, QM_ZOOM_BOTH, 20, 20);
    EXPECT_OK(QM_dspl_scroll_get(shown, 0, nullptr, nullptr, &state));
    EXPECT_EQ(axis(state.horizontal), (box{-850, 850, 200, 300}));
    EXPECT_EQ(axis(state.vertical), (box{-400, 400, 100, 200}));
}

TEST_F(DisplayLayout, ZoomToRectangleGoesOnAfterEarlierErrors) {
    const QM_rect_xywh area{70, 75, 60, 30};
    double horizontal = 0, vertical = 0;
    // Fails on purpose and leaves one record on the stack. The zoom below must still do its work,
    // and its result of 1 counts this older error.
    QM_dspl_grp_reset(nullptr, 0);
    EXPECT_EQ(QM_dspl_zoom_to_rect(shown, 0, nullptr, &area, &horizontal, &vertical), 1);
    QM_error_clear();
    // Of the two possible factors, 300 / 20 and 200 / 10, the smaller one shows the whole area.
    EXPECT_EQ(std::pair(horizontal, vertical), std::pair(15.0, 15.0));

    // The area was image pixels 20, 10 to 40, 20. The spare room is above it.
    QM_point corners[] = {{20, 10}, {40, 20}};
    EXPECT_OK(QM_dspl_image_to_device(shown, 0, nullptr, nullptr, corners, 2));
    EXPECT_EQ((box{corners[0].x, corners[0].y, corners[1].x, corners[1].y}), (box{10, 70, 310, 220}));
}

TEST_F(DisplayLayout, PointsGoThereAndBack) {
    // The points lie 5, 2 pixels inside this part of the image, not at its origin, so a mapping
    // that forgets the origin fails.
    set_rects(shown, {20, 10, 40, 20}, {}, {10, 20, 400, 400});
    for (int32_t orientation = 1; orientation <= 8; ++orientation) {
        QM_dspl_orientation_set(shown, 0, orientation);
        QM_point whole{25, 12};
        QM_point_d exact{25.25, 12.5};
        QM_dspl_image_to_device(shown, 0, nullptr, nullptr, &whole, 1);
        QM_dspl_image_to_device_d(shown, 0, nullptr, nullptr, &exact, 1);
        // Sideways, the 40 x 20 part fits at 10 times its size as 200 x 400, with its left edge at
        // 110. Column 5 becomes the distance from the top, 20 + 50 = 70, and row 2 counts from the
        // right edge, 110 + 199 - 20 = 289.
        if (orientation == 6) {
            EXPECT_EQ(std::pair(whole.x, whole.y), std::pair(289, 70));
        }
        QM_dspl_device_to_image(shown, 0, nullptr, nullptr, &whole, 1);
        QM_dspl_device_to_image_d(shown, 0, nullptr, nullptr, &exact, 1);
        EXPECT_EQ(std::pair(whole.x, whole.y), std::pair(25, 12));
        EXPECT_EQ(std::pair(exact.x, exact.y), std::pair(25.25, 12.5));
    }
    EXPECT_DISPLAY_ERROR(QM_dspl_device_to_image(shown, 0, nullptr, nullptr, nullptr, 1), QM_ERR_POINTER);
}

TEST_F(DisplayLayout, MapModeOriginsMoveTheRectangles) {
    const QM_rect_xywh viewport{5, 6, 1, 1}, window{1, 1, 1, 1};
    // The image moves by the viewport origin less the window origin, 5 - 1 = 4 and 6 - 1 = 5, from
    // its usual place at 10, 45. The sizes have no effect in this mode.
    EXPECT_OK(QM_dspl_mapmode_set(shown, 0, 1, &viewport, &window));
    EXPECT_EQ(placement(), (box{14, 50, 300, 150}));

    const QM_rect_xywh moved{7, 8, 2, 3};
    // A null rectangle keeps the earlier one, so the viewport read back is still the first.
    EXPECT_OK(QM_dspl_mapmode_set(shown, 0, 2, nullptr, &moved));
    int32_t mode = 0;
    QM_rect_xywh read_viewport{}, read_window{};
    EXPECT_OK(QM_dspl_mapmode_get(shown, 0, &mode, &read_viewport, &read_window));
    EXPECT_EQ(std::tuple(mode, box_of(read_viewport), box_of(read_window)),
              std::tuple(2, box_of(viewport), box_of(moved)));
    EXPECT_OK(QM_dspl_mapmode_get(shown, 0, nullptr, nullptr, nullptr));
    EXPECT_DISPLAY_ERROR(QM_dspl_mapmode_get(nullptr, 0, &mode, nullptr, nullptr), QM_ERR_DISPLAY_IMAGE);
}

TEST_F(DisplayLayout, AResizeNeedsAnImageAndSaysWhichCallFailed) {
    EXPECT_OK(QM_dspl_resize_handle(shown, 0, nullptr));
    EXPECT_ERROR(QM_dspl_resize_handle(nullptr, 0, nullptr), QM_ERR_DISPLAY_IMAGE);
    EXPECT_EQ(stack_records().at(0).second, 101);
    QM_error_clear();
}

TEST_F(DisplayLayout, ExtremeAndEmptyLayoutsAreHarmless) {
    constexpr int32_t most = std::numeric_limits<int32_t>::max();
    // An empty area, one whose far edges lie beyond the range of int32_t, one at its lowest value,
    // and one that is extremely narrow and tall. The lowest value is written as -most - 1 because
    // negating it would overflow.
    const QM_rect_xywh areas[] = {{}, {most, most, most, most}, {-most - 1, -most - 1, most, 1}, {0, 0, 1, most}};
    for (const int32_t width : {0, 3}) {
        shown = noise_image(width, 2, 8);
        for (int32_t round = 0; round < 128; ++round) {
            // The device area changes each round and the drawing area every four, so 16 rounds
            // cover all pairs and 128 cover them for each of the eight orientations. Round 37
            // takes area 1 for both and orientation 3.
            set_rects(shown, {}, areas[round % 4], areas[round / 4 % 4]);
            QM_dspl_orientation_set(shown, 0, round / 16 + 1);
            QM_dspl_zoom_set(shown, 0, round % 3 ? QM_ZOOM_BOTH : 0, round % 5 ? 1e30 : 1e-30, 1e30);
            QM_point point{most, -most};
            // Only success is checked from here on, since no sensible coordinates could be
            // expected.
            EXPECT_OK(QM_dspl_scroll_to(shown, 0, nullptr, most, -most - 1, nullptr));
            EXPECT_OK(QM_dspl_device_to_image(shown, 0, nullptr, nullptr, &point, 1));
            EXPECT_OK(QM_dspl_image_to_device(shown, 0, nullptr, nullptr, &point, 1));
            EXPECT_OK(QM_dspl_zoom_to_rect(shown, 0, nullptr, &areas[round / 2 % 4], nullptr, nullptr));
        }
    }
}

}  // namespace
}  // namespace qm::test
