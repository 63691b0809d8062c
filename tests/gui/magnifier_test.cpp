/*
 * Checks the magnifier in its two forms: a window that shows what a lens on the image window
 * frames, and a popup that moves with the mouse. The window handed to QM_GUI_magnify_track_mouse
 * picks the form: a magnifier gives the lens, the image window itself gives the popup. Both draw
 * through a display group of their own, so captures are compared with a direct draw in that group.
 * The settings are shared by the whole process, so a test that changes them puts them back. After
 * a track ends in whatever way is tried, the tests look for a leftover property, subclass, popup,
 * group or inverted pixel.
 */
#include <gtest/gtest.h>

#include "gui/subclass.hpp"
#include "quillmark/quillmark.h"
#include "support/checks.hpp"
#include "support/desktop.hpp"
#include "tool_windows.hpp"

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr char track_property[] = "MAG1";
// The popup exists only while its track runs, so finding a window of this class tells whether one
// is running.
constexpr char popup_class[] = "QUILMagnifyPopupWindowClass";

TEST(MagnifierSettings, AreProcessWideAndChecked) {
    // The attribute, the value to set, and the value expected when it is read back. The first row
    // relies on the magnification still being 8.
    struct change {
        int32_t code, value, read;
    };
    // 65536 has no low 16 bits and is ignored; 65537 keeps 1; a width below 1 is ignored.
    for (const change& each : {change{QM_MAGNIFY_MAGNIFICATION, 65536, 8}, change{QM_MAGNIFY_MAGNIFICATION, 65537, 1},
                               change{QM_MAGNIFY_POPUP_WIDTH, 0, 200}, change{QM_MAGNIFY_POPUP_HEIGHT, 120, 120},
                               change{QM_MAGNIFY_ELLIPTIC, 5, 5}}) {
        EXPECT_EQ(QM_GUI_magnify_attribute_set(nullptr, each.code, each.value), 0);
        int32_t value = 0;
        // The value was set with a null window and is read with the made-up handle 7, so the
        // handle plainly plays no part.
        EXPECT_EQ(QM_GUI_magnify_attribute_get(reinterpret_cast<QM_HWND>(intptr_t{7}), each.code, &value), 0);
        EXPECT_EQ(value, each.read) << each.code << " " << each.value;
    }
    int32_t value = 0;
    // An unknown code writes -1 to the output besides returning 1.
    EXPECT_EQ(QM_GUI_magnify_attribute_get(nullptr, 5, &value), 1);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(errors(), codes{QM_ERR_OPTION});
    EXPECT_EQ(QM_GUI_magnify_attribute_set(nullptr, 5, 1), 1);
    EXPECT_EQ(QM_GUI_magnify_attribute_get(nullptr, 0, nullptr), 1);
    // The set just before failed as well, yet only the error of the last call is listed.
    EXPECT_EQ(errors(), codes{QM_ERR_NULL_ARGUMENT});

    // The width needs no reset, since the 0 above was ignored and left it at 200.
    QM_GUI_magnify_attribute_set(nullptr, QM_MAGNIFY_MAGNIFICATION, 8);
    QM_GUI_magnify_attribute_set(nullptr, QM_MAGNIFY_POPUP_HEIGHT, 200);
    QM_GUI_magnify_attribute_set(nullptr, QM_MAGNIFY_ELLIPTIC, 0);
}

class Magnifiers : public ToolWindows {
protected:
    HWND make_magnifier() {
        HWND magnifier = nullptr;
        EXPECT_EQ(QM_GUI_magnify_window_create(picture, 0, host, "magnifier", beside_x, beside_y, 200, 150, &magnifier),
                  0);
        // Gives the new window time for its first paint, whose settings direct_draw relies on.
        desktop::pump_for(50ms);
        return magnifier;
    }

    /// What the magnifier's own group draws with the settings that its last paint left.
    desktop::capture_result direct_draw(HWND magnifier, uint32_t own = 1) {
        // own is the group that the magnifier took. It is 1 if that was free, and 2 if a popup
        // held 1 when the magnifier was made.
        RECT client{};
        GetClientRect(magnifier, &client);
        return desktop::capture_drawing(client.right, client.bottom, [&](HDC context) {
            QM_dspl_image_draw(picture, own, magnifier, context, nullptr);
        });
    }
};

TEST_F(Magnifiers, TheLensFollowsTheMouseAndTheWindowShowsWhatItFrames) {
    const HWND magnifier = make_magnifier();
    ASSERT_NE(magnifier, nullptr);
    EXPECT_EQ(desktop::capture(magnifier), direct_draw(magnifier));
    const desktop::capture_result before = desktop::capture(host);

    press_at({150, 100});
    ASSERT_EQ(QM_GUI_magnify_track_mouse(picture, 0, magnifier, 150, 100), 0);
    EXPECT_NE(GetPropA(host, track_property), nullptr);
    // The lens of 200 / 8 x 150 / 8 pixels lies around the mouse, inverted.
    const desktop::capture_result lens = desktop::capture(host);
    // The lens is 25 pixels wide and 18.75 high, so it reaches about 9 rows up and down from y =
    // 100, and y = 120 lies outside. The mask drops the high byte that the inversion sets:
    // 0xFF0000 becomes 0x00FFFF.
    EXPECT_EQ(lens.at(150, 100), ~before.at(150, 100) & 0xFFFFFF);
    EXPECT_EQ(lens.at(150, 120), before.at(150, 120));
    // Half the lens is about 12 pixels wide, so at (5, 5) it reaches over the left and upper
    // edges.
    for (const POINT point : {POINT{160, 110}, POINT{290, 190}, POINT{5, 5}, POINT{100, 100}}) move_to(point);
    desktop::capture(host).save("magnifier_lens");
    desktop::capture(magnifier).save("magnifier_window");
    EXPECT_EQ(desktop::capture(magnifier), direct_draw(magnifier));

    // The bar sets the magnification, and the picture follows.
    SendMessageA(magnifier, WM_VSCROLL, SB_PAGEUP, 0);
    // The button is still down, so the new magnification must reach the picture in the middle of a
    // track.
    EXPECT_EQ(GetScrollPos(magnifier, SB_VERT), 3);
    desktop::pump_for(30ms);
    EXPECT_EQ(desktop::capture(magnifier), direct_draw(magnifier));

    release();
    EXPECT_TRUE(holds_no_track(track_property));
    EXPECT_EQ(desktop::capture(host), before) << "the lens is inverted back";
    DestroyWindow(magnifier);
}

TEST_F(Magnifiers, ThePopupFollowsTheMouseWithItsOwnGroup) {
    // Set before the press, because the popup is made when the track starts.
    QM_GUI_magnify_attribute_set(nullptr, QM_MAGNIFY_POPUP_WIDTH, 80);
    QM_GUI_magnify_attribute_set(nullptr, QM_MAGNIFY_POPUP_HEIGHT, 60);
    for (const int32_t elliptic : {0, 1}) {
        QM_GUI_magnify_attribute_set(nullptr, QM_MAGNIFY_ELLIPTIC, elliptic);
        press_at({150, 100});
        ASSERT_EQ(QM_GUI_magnify_track_mouse(picture, 0, host, 150, 100), 0);
        const HWND popup = FindWindowA(popup_class, nullptr);
        ASSERT_NE(popup, nullptr);
        int32_t group = 0;
        // The image window shows the picture in group 0, so the popup takes the next one and its
        // settings do not disturb the view.
        QM_GUI_magnify_attribute_get(nullptr, QM_MAGNIFY_POPUP_GROUP, &group);
        EXPECT_EQ(group, 1);
        move_to({200, 120});
        RECT frame{};
        GetWindowRect(popup, &frame);
        POINT centre{200, 120};
        ClientToScreen(host, &centre);
        // The popup is centred on the mouse: with 80 by 60 pixels, its corner is 40 left of and 30
        // above the point (200, 120), in screen coordinates.
        EXPECT_EQ(frame.left, centre.x - 40);
        EXPECT_EQ(frame.top, centre.y - 30);
        desktop::pump_for(30ms);
        desktop::capture(popup).save(elliptic ? "magnifier_popup_elliptic" : "magnifier_popup");
        // Only the rectangular popup is compared by pixels; the elliptic one is just saved as a
        // picture.
        if (!elliptic) {
            // The picture inside the black outline is what the own group draws.
            const desktop::capture_result shown_popup = desktop::capture(popup);
            const desktop::capture_result drawn = desktop::capture_drawing(
                80, 60, [&](HDC context) { QM_dspl_image_draw(picture, 1, popup, context, nullptr); });
            EXPECT_EQ(shown_popup.at(0, 0), 0U);
            EXPECT_EQ(shown_popup.at(40, 30), drawn.at(40, 30));
            EXPECT_EQ(shown_popup.at(10, 50), drawn.at(10, 50));
        }
        release();
        EXPECT_EQ(FindWindowA(popup_class, nullptr), nullptr);
        EXPECT_TRUE(holds_no_track(track_property));
        uint32_t free = 0;
        // Asks for a free group from 1 upwards; getting 1 shows that the popup gave it back. It is
        // reset at once, as the next pass again expects the popup to take group 1.
        QM_dspl_free_grp_id_get(picture, 1, &free);
        EXPECT_EQ(free, 1U) << "the popup's group is released";
        QM_dspl_grp_reset(picture, free);
    }
    QM_GUI_magnify_attribute_set(nullptr, QM_MAGNIFY_POPUP_WIDTH, 200);
    QM_GUI_magnify_attribute_set(nullptr, QM_MAGNIFY_POPUP_HEIGHT, 200);
    QM_GUI_magnify_attribute_set(nullptr, QM_MAGNIFY_ELLIPTIC, 0);
}

TEST_F(Magnifiers, AbnormalEndsLeaveNothingBehind) {
    const desktop::capture_result before = desktop::capture(host);

    // The magnifier goes during its track: the lens goes too.
    HWND magnifier = make_magnifier();
    press_at({150, 100});
    QM_GUI_magnify_track_mouse(picture, 0, magnifier, 150, 100);
    // Destroyed with the button still down, so the lens must be inverted back without a release.
    DestroyWindow(magnifier);
    EXPECT_TRUE(holds_no_track(track_property));
    EXPECT_EQ(desktop::capture(host), before);
    release();

    // A magnifier made during a popup track has a record of its own, which outlives the track.
    press_at({150, 100});
    QM_GUI_magnify_track_mouse(picture, 0, host, 150, 100);
    magnifier = make_magnifier();
    // A second start while a popup is up replaces the first track, so one subclass remains and not
    // two.
    QM_GUI_magnify_track_mouse(picture, 0, host, 150, 100);
    EXPECT_EQ(subclass_chain_count(), 1) << "the second popup track ended the first";
    release();
    EXPECT_TRUE(holds_no_track(track_property));
    // Returns 0 only while the magnifier's record exists, which the end of the popup track must
    // not have removed.
    EXPECT_EQ(QM_GUI_magnify_update(picture, 0, magnifier), 0);
    desktop::pump_for(30ms);
    // Group 1 was the popup's when the magnifier was made.
    EXPECT_EQ(desktop::capture(magnifier), direct_draw(magnifier, 2));

    // Swapped buttons: the logical release ends the track.
    {
        // Lasts for this block, so the buttons are back to normal for the steps after it.
        const desktop::swapped_buttons swapped;
        press_at({150, 100});
        QM_GUI_magnify_track_mouse(picture, 0, magnifier, 150, 100);
        // With the buttons swapped, the left message is not the release of the main button and the
        // track goes on; the right one ends it.
        SendMessageA(host, WM_LBUTTONUP, 0, 0);
        EXPECT_NE(GetPropA(host, track_property), nullptr);
        SendMessageA(host, WM_RBUTTONUP, 0, 0);
        EXPECT_TRUE(holds_no_track(track_property));
        release();
    }
    DestroyWindow(magnifier);

    // The image window goes during a popup track.
    {
        // An image window of its own in a block of its own: leaving the block destroys it while
        // the button is down and the popup is up.
        desktop::app_window other(100, 100, image_window_procedure);
        desktop::move_mouse(other, {50, 50});
        desktop::press(desktop::button::left);
        desktop::pump_for(30ms);
        QM_GUI_magnify_track_mouse(picture, 0, other, 50, 50);
        EXPECT_NE(FindWindowA(popup_class, nullptr), nullptr);
    }
    EXPECT_EQ(FindWindowA(popup_class, nullptr), nullptr);
    EXPECT_EQ(subclass_chain_count(), 0);
    release();

    // A handle that is no window starts nothing.
    press_at({150, 100});
    EXPECT_EQ(QM_GUI_magnify_track_mouse(picture, 0, nullptr, 150, 100), 0);
    EXPECT_EQ(FindWindowA(popup_class, nullptr), nullptr);
    release();

    // With an error on the stack no track starts.
    QPb_error_clear_on_set(0);
    // An unknown code is used to leave an error on the stack, which clearing on set would
    // otherwise remove before the track starts.
    QM_GUI_magnify_attribute_set(nullptr, 99, 0);
    press_at({150, 100});
    EXPECT_EQ(QM_GUI_magnify_track_mouse(picture, 0, host, 150, 100), 1);
    EXPECT_EQ(FindWindowA(popup_class, nullptr), nullptr);
    EXPECT_TRUE(holds_no_track(track_property));
    release();
    QPb_error_clear_on_set(1);
    // Compared with the capture from the start of the test, so a lens left by one of the steps
    // above would show here.
    EXPECT_EQ(desktop::capture(host), before);
}

TEST_F(Magnifiers, CreatingAndDestroyingManyTimesLeaksNothing) {
    for (int32_t i = 0; i < 30; ++i) {
        const HWND magnifier = make_magnifier();
        press_at({150, 100});
        // Odd rounds track with the lens, even ones with the popup. Each third round destroys the
        // magnifier before the button is released, so 30 rounds run through the six combinations
        // five times.
        QM_GUI_magnify_track_mouse(picture, 0, i % 2 ? magnifier : host, 150, 100);
        move_to({160, 90});
        if (i % 3) release();
        DestroyWindow(magnifier);
        release();
    }
    desktop::pump();
    EXPECT_EQ(desktop::gdi_object_count(), gdi_before);
    uint32_t free = 0;
    // Besides GDI objects, display groups could be lost. If group 1 is free again, neither the
    // popups nor the magnifiers kept it.
    QM_dspl_free_grp_id_get(picture, 1, &free);
    EXPECT_EQ(free, 1U);
    QM_dspl_grp_reset(picture, free);
}

}  // namespace
}  // namespace qm::test
