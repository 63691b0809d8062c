/*
 * Tracks selections made with simulated mouse and keyboard input on real windows that show an
 * image. A press reaches the window procedure, which starts the track with the image named in the
 * global `selection`; the release ends it, and a callback appends the resulting rectangle to that
 * same state. Messages are pumped after each input step, because the track advances only as the
 * window handles them. While a track runs, the window carries the property "SEL1", which the tests
 * use to tell a running track from one that has ended or did not start.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "quillmark/module.h"
#include "quillmark/quillmark.h"
#include "support/checks.hpp"
#include "support/desktop.hpp"
#include "support/images.hpp"

namespace qm::test {
namespace {

using namespace std::chrono_literals;

// Shared by the window procedure, the callback and the tests. Setting `image` changes which image
// the next press selects on, without touching what the window shows. `started` stays -1 until a
// press has tried to start a track, so 0 there proves that the call was made.
struct selection_state {
    HQUIL image = nullptr;
    uint32_t group = 0;
    int32_t started = -1;           ///< the result of the start
    std::vector<QM_rect> reported;  ///< every rectangle reported, in order
};
// Global, because the window procedure has no parameter through which a test could pass it.
selection_state selection;

int32_t QM_CALL on_selected(void* user, const QM_rect* area) {
    auto* state = static_cast<selection_state*>(user);
    // Copies the rectangle, so nothing depends on how long `area` stays valid.
    state->reported.push_back(*area);
    return 0;
}

/// Starts a selection at every left or right press, as an application does.
LRESULT CALLBACK selecting(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
        // LOWORD and HIWORD are unsigned. The cast restores the sign of positions left of or above
        // the client area: 0xFFFB becomes -5, not 65531.
        selection.started =
            QM_GUI_select_track_mouse(selection.image, selection.group, window, static_cast<int16_t>(LOWORD(l)),
                                      static_cast<int16_t>(HIWORD(l)), on_selected, &selection);
    }
    return desktop::logging_procedure(window, message, w, l);
}

class Selection : public testing::Test {
protected:
    void SetUp() override {
        // Names the image and puts all other members back to their initial values, so no rectangle
        // is left from the test before.
        selection = {.image = picture};
        desktop::log() = {};
        ASSERT_OK(QM_GUI_window_associate(picture, 0, host, 1));
        // The image is painted before the test starts, so that a capture taken first shows the
        // finished window.
        InvalidateRect(host, nullptr, FALSE);
        UpdateWindow(host);
        desktop::pump();
    }
    void TearDown() override {
        // One test destroys the host itself. Otherwise the image is detached here, before the
        // members that hold the picture and the window are destroyed.
        if (IsWindow(host)) QM_GUI_window_associate(picture, 0, host, 0);
        QM_err_stack_clear();
    }

    // Presses at the first point, visits the others and releases at the last. `points` must not be
    // empty. The pause after each move matters: Windows merges mouse moves that wait in the queue,
    // so without it the points in between could be lost.
    void drag(std::initializer_list<POINT> points, desktop::button which = desktop::button::left) {
        auto point = points.begin();
        desktop::move_mouse(host, *point);
        desktop::pump_for(20ms);
        desktop::press(which);
        desktop::pump_for(30ms);
        for (++point; point != points.end(); ++point) {
            desktop::move_mouse(host, *point);
            desktop::pump_for(20ms);
        }
        desktop::release(which);
        desktop::pump_for(30ms);
    }

    // Colours change from pixel to pixel, so leftovers of the band or a shifted image show in a
    // comparison.
    image picture = make_image(200, 150, 24, [](int32_t x, int32_t y) { return (x * 3) << 16 | (y * 5) << 8 | 0x40; });
    // Declared after the picture and therefore destroyed before it.
    desktop::app_window host{200, 150, selecting};
};

TEST_F(Selection, TheReleaseReportsTheRectangleNormalisedAndTheWindowIsAsBefore) {
    const desktop::capture_result before = desktop::capture(host);
    // The band grows up to (60, 70) and then shrinks, so it also has to be erased where the larger
    // one was.
    drag({{120, 100}, {100, 90}, {60, 70}, {80, 85}});
    EXPECT_EQ(selection.started, 0);
    ASSERT_EQ(selection.reported.size(), 1U);
    // Dragged up and to the left from (120, 100) to (80, 85): 40 x 15, which the client area's proportions of 4 to 3
    // make 20 x 15.
    EXPECT_EQ(selection.reported.back().left, 100);
    EXPECT_EQ(selection.reported.back().top, 85);
    EXPECT_EQ(selection.reported.back().right, 120);
    EXPECT_EQ(selection.reported.back().bottom, 100);
    EXPECT_EQ(desktop::capture(host), before) << "the band must be erased exactly";
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetPropA(host, "SEL1"), nullptr);
}

TEST_F(Selection, WithStretchingTheRectangleFollowsTheMouseFreely) {
    QM_dspl_layout_set(picture, 0, QM_LAYOUT_STRETCH, nullptr, nullptr, nullptr, 0, 0, 1, 1);
    drag({{20, 20}, {120, 40}});
    ASSERT_EQ(selection.reported.size(), 1U);
    // Kept to the window's proportions, a height of 20 would have given a width of 26.
    EXPECT_EQ(selection.reported.back().right - selection.reported.back().left, 100);
    EXPECT_EQ(selection.reported.back().bottom - selection.reported.back().top, 20);

    // Beyond edges where the image does not go on, the corner stops at the edge; nothing scrolls, the pointer stays.
    drag({{20, 20}, {260, 190}});
    ASSERT_EQ(selection.reported.size(), 2U);
    // The pointer ends at (260, 190), but the corner stops at the client size of 200 x 150.
    EXPECT_EQ(selection.reported.back().right, 200);
    EXPECT_EQ(selection.reported.back().bottom, 150);
    POINT pointer{};
    GetCursorPos(&pointer);
    ScreenToClient(host, &pointer);
    EXPECT_EQ(pointer.x, 260);
    EXPECT_EQ(pointer.y, 190);
}

TEST_F(Selection, OnlyTheButtonThatStartedEndsIt) {
    desktop::move_mouse(host, {50, 50});
    desktop::pump_for(20ms);
    desktop::press(desktop::button::right);
    desktop::pump_for(30ms);
    EXPECT_NE(GetPropA(host, "SEL1"), nullptr);
    desktop::move_mouse(host, {170, 130});
    desktop::pump_for(30ms);
    desktop::capture(host).save("selection");
    // Sent straight to the window, so the right button, which holds the selection, stays down.
    SendMessageA(host, WM_LBUTTONUP, 0, MAKELPARAM(60, 60));
    EXPECT_EQ(selection.reported.size(), 0U);
    EXPECT_EQ(desktop::log().count(WM_LBUTTONUP), 0) << "another button's release is dropped";
    desktop::release(desktop::button::right);
    desktop::pump_for(30ms);
    EXPECT_EQ(selection.reported.size(), 1U);
    EXPECT_EQ(desktop::log().count(WM_RBUTTONUP), 1) << "the ending release goes on to the application";
}

TEST_F(Selection, ArrowKeysMoveThePointerAndDoNotReachTheApplication) {
    desktop::move_mouse(host, {50, 50});
    desktop::pump_for(20ms);
    desktop::press(desktop::button::left);
    desktop::pump_for(30ms);
    SetFocus(host);
    const auto pointer = [&] {
        POINT at{};
        GetCursorPos(&at);
        ScreenToClient(host, &at);
        return at;
    };
    SendMessageA(host, WM_KEYDOWN, VK_RIGHT, 1);  // 1
    SendMessageA(host, WM_KEYDOWN, VK_RIGHT, 1);  // 2
    SendMessageA(host, WM_KEYUP, VK_RIGHT, 1);
    SendMessageA(host, WM_KEYDOWN, VK_DOWN, 1);  // 2 again after the release
    // Steps of 1 and 2 bring x from 50 to 53; the single step down brings y to 52.
    EXPECT_EQ(pointer().x, 53);
    EXPECT_EQ(pointer().y, 52);
    SendMessageA(host, WM_KEYDOWN, 'A', 1);
    EXPECT_EQ(desktop::log().count(WM_KEYDOWN), 1) << "only the other key reached the application";
    // The release of an arrow key is kept from the application as well.
    EXPECT_EQ(desktop::log().count(WM_KEYUP), 0);
    desktop::release(desktop::button::left);
    desktop::pump_for(30ms);
    EXPECT_EQ(selection.reported.size(), 1U);
}

TEST_F(Selection, NothingStartsOutsideTheImageWithoutOneButtonOrWithAnErrorOnTheStack) {
    // A wide image leaves the top of the window empty.
    image wide = make_image(200, 50, 24, [](int32_t, int32_t) { return 0x3060A0u; });
    selection.image = wide;
    // Both points lie in the empty part above the image. That is no error: the start answers 0,
    // and nothing is tracked or reported.
    drag({{100, 10}, {150, 20}});
    EXPECT_EQ(selection.started, 0);
    EXPECT_EQ(selection.reported.size(), 0U);

    selection.image = picture;
    // The point is on the image, so the missing button is the one thing that prevents a start.
    EXPECT_EQ(QM_GUI_select_track_mouse(picture, 0, host, 50, 50, on_selected, &selection), 0) << "no button down";
    EXPECT_EQ(GetPropA(host, "SEL1"), nullptr);

    // With clearing off, the error set next stays on the stack during the calls that follow. The
    // setting outlives the test, so it is switched back at the end.
    QPb_error_clear_on_set(0);
    QM_error_set("test", 1, QM_ERR_FAILURE, 0, 0);
    selection.image = wide;
    drag({{100, 10}, {150, 20}});
    EXPECT_EQ(selection.started, 0) << "a point off the image answers 0 even with an error kept on the stack";
    selection.image = picture;
    drag({{50, 50}, {80, 80}});
    // The same kept error now counts, because this point is on the image: the start answers 1
    // instead of 0.
    EXPECT_EQ(selection.started, 1);
    EXPECT_EQ(selection.reported.size(), 0U);
    EXPECT_EQ(GetCapture(), nullptr) << "a track that cannot run holds nothing";
    QPb_error_clear_on_set(1);
}

TEST_F(Selection, DestroyingTheWindowOrDetachingTheImageWindowUnderTheTrackIsSafe) {
    desktop::move_mouse(host, {50, 50});
    desktop::pump_for(20ms);
    desktop::press(desktop::button::left);
    desktop::pump_for(30ms);
    ASSERT_NE(GetPropA(host, "SEL1"), nullptr);
    // The image window lets go while the selection runs on top of it: the selection goes on and ends as usual.
    EXPECT_OK(QM_GUI_window_associate(picture, 0, host, 0));
    desktop::move_mouse(host, {90, 80});
    desktop::pump_for(20ms);
    desktop::release(desktop::button::left);
    desktop::pump_for(30ms);
    EXPECT_EQ(selection.reported.size(), 1U);
    // Both the image window and the selection have let go by now, in the opposite order to the
    // usual, and the host must be back at the procedure of its class.
    EXPECT_EQ(GetWindowLongPtrA(host, GWLP_WNDPROC),
              reinterpret_cast<LONG_PTR>(desktop::app_window::class_procedure(host)));

    ASSERT_OK(QM_GUI_window_associate(picture, 0, host, 1));
    // The pointer still rests at (90, 80) from the drag before, which is on the image.
    desktop::press(desktop::button::left);
    desktop::pump_for(30ms);
    ASSERT_NE(GetPropA(host, "SEL1"), nullptr);
    // release() hands over the handle, so the host object no longer counts as its owner when the
    // window is destroyed here.
    DestroyWindow(host.release());
    // The button must come up even without the window, or it would still be down for the next
    // test.
    desktop::release(desktop::button::left);
    desktop::pump_for(30ms);
    EXPECT_EQ(selection.reported.size(), 1U) << "no report for a destroyed window";
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Selection, BeyondAnEdgeWhereTheImageGoesOnItScrollsAndTheAnchorStaysOnItsPixel) {
    image large = make_image(400, 300, 24, [](int32_t x, int32_t y) { return (x & 0xFF) << 16 | (y & 0xFF); });
    selection.image = large;
    ASSERT_OK(QM_GUI_window_associate(large, 0, host, 1));
    // At actual size the 400 x 300 image is larger than the window, so there is something to
    // scroll to.
    QM_dspl_layout_set(large, 0, QM_LAYOUT_FIT, nullptr, nullptr, nullptr, QM_FIT_ACTUAL_SIZE, 0, 0, 1);
    InvalidateRect(host, nullptr, FALSE);
    UpdateWindow(host);
    RECT client{};
    GetClientRect(host, &client);  // narrowed by the scroll bars
    QM_scroll_state before{}, state{};
    keeping_errors([&] { QM_dspl_scroll_get(large, 0, host, nullptr, &before); });
    drag({{150, 75}, {250, 100}});
    keeping_errors([&] { QM_dspl_scroll_get(large, 0, host, nullptr, &state); });
    // With scroll bars of 17 pixels, for example, the client area is 183 x 133. The mouse is then
    // 250 - 183 = 67 beyond the edge, the anchor moves from 150 to 83, and the width is 25 * 183 /
    // 133 = 34.
    const int32_t beyond = 250 - client.right;
    EXPECT_EQ(state.horizontal.position - before.horizontal.position, beyond)
        << "scrolled by what the mouse went beyond the edge";
    // The drag ends at 100, inside the client height, so only the horizontal position moves.
    EXPECT_EQ(state.vertical.position, before.vertical.position);
    ASSERT_EQ(selection.reported.size(), 1U);
    // The anchor moved left with the image, and the corner stayed at the edge; then the proportions of the client
    // area shortened the rectangle to the height of 25.
    const int32_t anchor = 150 - beyond;
    const int32_t width = 25 * client.right / client.bottom;
    EXPECT_EQ(selection.reported.back().left, anchor);
    EXPECT_EQ(selection.reported.back().top, 75);
    EXPECT_EQ(selection.reported.back().right, anchor + width);
    EXPECT_EQ(selection.reported.back().bottom, 100);
}

// Stands outside the fixture because it needs a window of 400 x 300, so it fills `selection` and
// attaches and detaches the image itself.
TEST(SelectionProportions, TheRectangleTakesTheClientAreasProportions) {
    image picture = make_image(400, 300, 24, [](int32_t, int32_t) { return 0x808080u; });
    selection = {.image = picture};
    desktop::app_window wide(400, 300, selecting);
    ASSERT_OK(QM_GUI_window_associate(picture, 0, wide, 1));
    desktop::move_mouse(wide, {100, 100});
    desktop::pump_for(20ms);
    desktop::press(desktop::button::left);
    desktop::pump_for(30ms);
    // The drag spans 200 x 50. The height is kept and the width cut to fit it, with the fraction
    // dropped: 66.67 becomes 66.
    desktop::move_mouse(wide, {300, 150});
    desktop::pump_for(20ms);
    desktop::release(desktop::button::left);
    desktop::pump_for(30ms);
    ASSERT_EQ(selection.reported.size(), 1U);
    EXPECT_EQ(selection.reported.back().right - selection.reported.back().left, 66) << "50 x 400 / 300";
    EXPECT_EQ(selection.reported.back().bottom - selection.reported.back().top, 50);
    QM_GUI_window_associate(picture, 0, wide, 0);
}

}  // namespace
}  // namespace qm::test
