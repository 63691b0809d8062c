/*
 * Exercises the pan window and the mouse drag of the Quillmark GUI against real windows, mostly by
 * comparing captured pixels, scroll positions and display groups. A test creates a pan window
 * beside the fixture's image window, moves the view through sent messages or a simulated mouse,
 * and then checks the result against a picture drawn afresh from the display calls. A running drag
 * is recognised by a property on the image window and by the count of subclassed windows, and both
 * must be gone once it ends. Button state and the error stack setting outlast a single call, so
 * tests release and restore what they change.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gui/subclass.hpp"
#include "quillmark/quillmark.h"
#include "support/checks.hpp"
#include "support/desktop.hpp"
#include "tool_windows.hpp"

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr char drag_property[] = "PAN1";
constexpr uint32_t popup_style = WS_POPUP | WS_VISIBLE;

// Collects what the pan callback reports. The callback gets its address as user data, so the
// object has to live as long as callbacks can arrive.
struct told_view {
    std::vector<RECT> views;
    HWND window = nullptr;
};

// Copies the rectangle rather than keeping the pointer, so the tests can count the calls and look
// at the last view after the call has returned.
int32_t QM_CALL remember_view(void* user, QM_HWND window, const QM_WINDOWS_RECT* view) {
    auto& told = *static_cast<told_view*>(user);
    told.views.push_back(*view);
    told.window = window;
    return 0;
}

/// An image window that keeps its pan and magnifier windows open when they ask to close.
LRESULT CALLBACK keeping_tools_open(HWND window, UINT message, WPARAM w, LPARAM l) {
    // An unusual nonzero value, so that a test can tell this answer from an ordinary result when
    // it comes back through WM_CLOSE.
    constexpr LRESULT keep_open = 5;
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(l)->code == QM_GUI_CLOSE_REQUEST) return keep_open;
    return image_window_procedure(window, message, w, l);
}

class PanWindows : public ToolWindows {
protected:
    // Here `group` is the display group of the image window; the pan window picks one of its own.
    // A failed creation is recorded but does not stop the test, so callers that need the window
    // check the handle themselves.
    HWND make_pan(HQUIL image, uint32_t group = 0) {
        HWND pan = nullptr;
        EXPECT_EQ(QM_GUI_pan_window_create_ex(image, group, host, host, popup_style, "pan", beside_x, beside_y, 150,
                                              100, &pan),
                  0);
        // Lets the first paint happen before a test captures the window.
        desktop::pump_for(30ms);
        return pan;
    }

    /// The pan window as a full paint with its own group makes it: the image, and the view inverted.
    desktop::capture_result expected_pan(HWND pan, uint32_t own) {
        RECT client{};
        GetClientRect(host, &client);
        // The mark is found by taking the image window's client corners to image pixels and from
        // there to pan window pixels. With one pan pixel for 4 image pixels, a view 300 image
        // pixels wide gives a mark 75 wide. The first step uses group 0, so this helper only suits
        // an image window that shows that group.
        QM_point corners[2] = {{0, 0}, {client.right, client.bottom}};
        QM_dspl_device_to_image(picture, 0, host, nullptr, corners, 2);
        QM_dspl_image_to_device(picture, own, pan, nullptr, corners, 2);
        return desktop::capture_drawing(150, 100, [&](HDC context) {
            QM_dspl_image_draw(picture, own, pan, context, nullptr);
            const RECT mark{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
            InvertRect(context, &mark);
        });
    }

    /// The smallest group from `first` on that the image does not use.
    static uint32_t free_group(HQUIL image, uint32_t first) {
        uint32_t group = 0;
        QM_dspl_free_grp_id_get(image, first, &group);
        // The group is reset straight after the query, so that probing leaves nothing set on the
        // image and later probes can be compared with earlier ones.
        QM_dspl_grp_reset(image, group);
        return group;
    }
};

TEST_F(PanWindows, ShowsTheWholeImageWithTheViewMarkedAsADirectDrawDoes) {
    const HWND pan = make_pan(picture);
    ASSERT_NE(pan, nullptr);
    const desktop::capture_result shown_first = desktop::capture(pan);
    shown_first.save("pan_window");
    // The image window shows group 0, so the first group left for the pan window is 1.
    EXPECT_EQ(shown_first, expected_pan(pan, 1));
    // The image window starts with the middle of the image.
    EXPECT_EQ(shown_first.at(70, 45), 0x00FFFF) << "red, inverted under the mark";
    // This point in the upper right lies outside the mark, so its green is not inverted.
    EXPECT_EQ(shown_first.at(140, 10), 0x00FF00);
    DestroyWindow(pan);
}

TEST_F(PanWindows, WithACaptionTheSizeIsThatOfAnOverlappedWindowsClientArea) {
    struct sizing {
        uint32_t style;
        RECT outer;
    };
    // Adjusting moves left and top below zero as well as enlarging the rectangle, which is why
    // widths and heights are compared below and not corners.
    RECT overlapped{0, 0, 150, 100};
    AdjustWindowRectEx(&overlapped, WS_OVERLAPPEDWINDOW, FALSE, 0);
    // A bare popup is exactly 150 by 100. Once a caption is asked for, even on a popup, the outer
    // size has to be that of a WS_OVERLAPPEDWINDOW frame around a 150 by 100 client area.
    for (const sizing& each : {sizing{popup_style, {0, 0, 150, 100}}, sizing{popup_style | WS_CAPTION, overlapped},
                               sizing{WS_OVERLAPPEDWINDOW | WS_VISIBLE, overlapped}}) {
        HWND pan = nullptr;
        ASSERT_EQ(
            QM_GUI_pan_window_create_ex(picture, 0, host, host, each.style, "pan", beside_x, beside_y, 150, 100, &pan),
            0);
        RECT outer{};
        GetWindowRect(pan, &outer);
        EXPECT_EQ(outer.right - outer.left, each.outer.right - each.outer.left) << each.style;
        EXPECT_EQ(outer.bottom - outer.top, each.outer.bottom - each.outer.top) << each.style;
        DestroyWindow(pan);
    }
}

TEST_F(PanWindows, AClickCentresTheImageWindowAndTheMarkMovesAsAFullPaintWouldDrawIt) {
    const HWND pan = make_pan(picture);
    told_view told;
    ASSERT_EQ(QM_GUI_pan_CB_register(pan, remember_view, &told), 0);

    // The messages are sent straight to the window, so the real mouse plays no part here.
    SendMessageA(pan, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(75, 50));
    SendMessageA(pan, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(80, 55));
    SendMessageA(pan, WM_LBUTTONUP, 0, MAKELPARAM(80, 55));
    desktop::pump_for(30ms);
    // (80, 55) is image pixel (320, 220), which comes to the middle of the view.
    RECT client{};
    GetClientRect(host, &client);
    QM_point middle{320, 220};
    // The image pixel is mapped back to the image window after the scroll; a tolerance of 1 allows
    // for rounding and for odd client sizes.
    QM_dspl_image_to_device(picture, 0, host, nullptr, &middle, 1);
    EXPECT_NEAR(middle.x, client.right / 2.0, 1);
    EXPECT_NEAR(middle.y, client.bottom / 2.0, 1);
    // One report for the press and one for the move; the release at the same point adds none.
    ASSERT_EQ(told.views.size(), 2U);
    EXPECT_EQ(told.window, pan);
    EXPECT_NEAR((told.views.back().left + told.views.back().right) / 2.0, 320, 1);
    EXPECT_NEAR((told.views.back().top + told.views.back().bottom) / 2.0, 220, 1);
    EXPECT_EQ(GetCapture(), nullptr);
    // The mark is moved during the drag, so any leftover of its old place would show as a
    // difference from the full paint.
    EXPECT_EQ(desktop::capture(pan), expected_pan(pan, 1));
    DestroyWindow(pan);
}

TEST_F(PanWindows, ADragOnAnImageWindowMovesTheImageWithTheMouse) {
    const QM_scroll_state start = scroll();
    press_at({150, 100});
    ASSERT_EQ(QM_GUI_pan_track_mouse(picture, 0, host, 150, 100), 0);
    EXPECT_NE(GetPropA(host, drag_property), nullptr);

    move_to({120, 80});
    // The image follows the mouse, so moving left raises the scroll position: 150 - 120 = 30
    // across and 100 - 80 = 20 down.
    EXPECT_EQ(scroll().horizontal.position, start.horizontal.position + 30);
    EXPECT_EQ(scroll().vertical.position, start.vertical.position + 20);
    press_at({120, 80}, desktop::button::right);
    release(desktop::button::right);
    EXPECT_NE(GetPropA(host, drag_property), nullptr) << "another button's release is swallowed";
    release();
    EXPECT_TRUE(holds_no_track(drag_property));
}

TEST_F(PanWindows, ADragThroughThePanWindowMovesItsMark) {
    const HWND pan = make_pan(picture);
    told_view told;
    QM_GUI_pan_CB_register(pan, remember_view, &told);
    const QM_scroll_state start = scroll();
    press_at({150, 100});
    // The pan window is passed in place of the image window, yet the press and moves happen over
    // the image window, whose scroll position changes.
    ASSERT_EQ(QM_GUI_pan_track_mouse(picture, 0, pan, 150, 100), 0);
    move_to({110, 70});
    move_to({60, 40});
    release();
    // Both moves add up, measured from the press: 150 - 60 = 90 and 100 - 40 = 60. Each move gives
    // one report, hence two views below.
    EXPECT_EQ(scroll().horizontal.position, start.horizontal.position + 90);
    EXPECT_EQ(scroll().vertical.position, start.vertical.position + 60);
    EXPECT_EQ(told.window, pan);
    EXPECT_EQ(told.views.size(), 2U);
    EXPECT_EQ(desktop::capture(pan), expected_pan(pan, 1));
    EXPECT_TRUE(holds_no_track(drag_property));
    DestroyWindow(pan);
}

TEST_F(PanWindows, SwappedButtonsEndTheDragAtTheLogicalRelease) {
    const desktop::swapped_buttons swapped;
    press_at({150, 100});
    ASSERT_EQ(QM_GUI_pan_track_mouse(picture, 0, host, 150, 100), 0);
    // With the buttons swapped, the physical left button held here counts as the right one. A
    // WM_LBUTTONUP therefore has to leave the drag running, and WM_RBUTTONUP ends it.
    SendMessageA(host, WM_LBUTTONUP, 0, 0);
    EXPECT_NE(GetPropA(host, drag_property), nullptr);
    SendMessageA(host, WM_RBUTTONUP, 0, 0);
    EXPECT_TRUE(holds_no_track(drag_property));
    // Sent messages do not change the simulated button, so it is still down and must be let go
    // before the next test.
    release();
}

TEST_F(PanWindows, AbnormalEndsLeaveNothingBehind) {
    // The pan window goes during its drag.
    HWND pan = make_pan(picture);
    press_at({150, 100});
    QM_GUI_pan_track_mouse(picture, 0, pan, 150, 100);
    DestroyWindow(pan);
    EXPECT_TRUE(holds_no_track(drag_property));
    release();

    // A second drag ends the first.
    press_at({150, 100});
    QM_GUI_pan_track_mouse(picture, 0, host, 150, 100);
    release();
    press_at({150, 100});
    QM_GUI_pan_track_mouse(picture, 0, host, 150, 100);
    QM_GUI_pan_track_mouse(picture, 0, host, 150, 100);
    // A second track must replace the first; two entries here would mean that the first had stayed
    // hooked to the window.
    EXPECT_EQ(subclass_chain_count(), 1);
    release();
    EXPECT_TRUE(holds_no_track(drag_property));

    // The image window goes during a drag.
    {
        // The block ends while the button is still down, so the window's destructor runs in the
        // middle of the drag.
        desktop::app_window other(100, 100, image_window_procedure);
        desktop::move_mouse(other, {50, 50});
        desktop::press(desktop::button::left);
        desktop::pump_for(30ms);
        QM_GUI_pan_track_mouse(picture, 0, other, 50, 50);
        EXPECT_NE(GetPropA(other, drag_property), nullptr);
    }
    EXPECT_EQ(subclass_chain_count(), 0);
    release();

    // An earlier error stays on the stack and does not keep a drag from starting.
    QPb_error_clear_on_set(0);
    QM_GUI_pan_CB_register(nullptr, nullptr, nullptr);
    press_at({150, 100});
    // The 1 reflects the error already on the stack; the property below shows that the drag runs
    // all the same.
    EXPECT_EQ(QM_GUI_pan_track_mouse(picture, 0, host, 150, 100), 1);
    EXPECT_NE(GetPropA(host, drag_property), nullptr);
    release();
    EXPECT_TRUE(holds_no_track(drag_property));
    // The setting would otherwise carry over into later tests.
    QPb_error_clear_on_set(1);
}

TEST_F(PanWindows, TheOwnGroupIsReservedAndReleasedWithTheImage) {
    // The image window shows group 1, so the pan window takes 2.
    shown.group = 1;
    QM_dspl_layout_set(picture, 1, QM_LAYOUT_FIT, nullptr, nullptr, nullptr, QM_FIT_ACTUAL_SIZE, 0, 0, 0);
    const HWND pan = make_pan(picture, 1);
    // The search starts at 2. The pan window holds that group, so the next free one is 3.
    EXPECT_EQ(free_group(picture, 2), 3U);

    const image other = quadrant_image(60, 40);
    QM_dspl_layout_set(other, 1, QM_LAYOUT_FIT, nullptr, nullptr, nullptr, QM_FIT_ACTUAL_SIZE, 0, 0, 0);
    shown.image = other;
    ASSERT_EQ(QM_GUI_pan_update(other, 1, pan, 1), 0);
    EXPECT_EQ(free_group(picture, 2), 2U) << "released on the old image";
    EXPECT_EQ(free_group(other, 2), 3U) << "reserved on the new one, not on the image window's group";

    DestroyWindow(pan);
    EXPECT_EQ(free_group(other, 2), 2U);
}

TEST_F(PanWindows, WithoutAValidImageTheWindowIsGreyAndHoldsNoGroup) {
    // The value is no image handle, but creation still has to succeed and give a window that can
    // be handed an image later.
    const HWND pan = make_pan(reinterpret_cast<HQUIL>(intptr_t{12345}));
    ASSERT_NE(pan, nullptr);
    const desktop::capture_result grey = desktop::capture(pan);
    EXPECT_EQ(grey.at(0, 0), 0x808080);
    EXPECT_EQ(grey.at(149, 99), 0x808080);
    SendMessageA(pan, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(75, 50));
    // Without an image there is nothing to pan, so a click must not take the mouse capture.
    EXPECT_EQ(GetCapture(), nullptr);

    ASSERT_EQ(QM_GUI_pan_update(picture, 0, pan, 1), 0);
    // With a valid image the window reserves its own group at last: group 1 is taken and 2 is the
    // next one free.
    EXPECT_EQ(free_group(picture, 1), 2U);
    EXPECT_EQ(desktop::capture(pan), expected_pan(pan, 1));
    DestroyWindow(pan);
    EXPECT_EQ(QM_GUI_pan_CB_register(pan, remember_view, nullptr), 1);
    EXPECT_EQ(errors(), codes{QM_ERR_WINDOW_HANDLE});
}

TEST_F(PanWindows, CreatingAndDestroyingManyTimesLeaksNothing) {
    for (int32_t i = 0; i < 40; ++i) {
        const HWND pan = make_pan(picture);
        press_at({150, 100});
        QM_GUI_pan_track_mouse(picture, 0, pan, 150, 100);
        // Odd rounds end the drag before the window goes, even rounds destroy it mid-drag. The
        // release after DestroyWindow makes sure that each round starts with the button up.
        if (i % 2) release();
        DestroyWindow(pan);
        release();
    }
    desktop::pump();
    EXPECT_EQ(desktop::gdi_object_count(), gdi_before);
    // Group 1 is free again, so none of the 40 windows kept its reservation.
    EXPECT_EQ(free_group(picture, 1), 1U);
    EXPECT_EQ(FindWindowA("QUILPanWindowClass", nullptr), nullptr);
}

TEST_F(PanWindows, TheImageWindowMayKeepItAndTheMagnifierOpenWithItsAnswer) {
    const desktop::app_window keeper(300, 200, keeping_tools_open);
    HWND pan = nullptr, magnifier = nullptr;
    ASSERT_EQ(
        QM_GUI_pan_window_create_ex(picture, 0, keeper, keeper, popup_style, "pan", beside_x, beside_y, 150, 100, &pan),
        0);
    ASSERT_EQ(QM_GUI_magnify_window_create(picture, 0, keeper, "magnifier", beside_x, beside_y, 200, 150, &magnifier),
              0);
    for (HWND tool : {pan, magnifier}) {
        EXPECT_EQ(SendMessageA(tool, WM_CLOSE, 0, 0), 5) << "the image window's answer";
        EXPECT_TRUE(IsWindow(tool));
        // DestroyWindow sends no WM_CLOSE, so the refusal above cannot keep the windows alive past
        // the test.
        DestroyWindow(tool);
    }
}

}  // namespace
}  // namespace qm::test
