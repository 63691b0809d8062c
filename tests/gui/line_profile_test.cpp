/*
 * Checks the window that plots the pixels along a line dragged over an image window. The order is
 * the same throughout: make_profile opens the plot, the button goes down,
 * QM_GUI_color_profile_track_mouse starts a track, moves stretch the line, and a release or the
 * destruction of either window ends it. Captures of the image window before, during and after a
 * track show whether the line is drawn whole and removed without trace. The window property, the
 * subclass count and the GDI count show whether anything of the track remains.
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

// Name of the window property that holds_no_track looks for; it must be gone once a track has
// ended.
constexpr char track_property[] = "PROFILE1";
constexpr uint32_t popup_style = WS_POPUP | WS_VISIBLE;

class LineProfiles : public ToolWindows {
protected:
    /// A window over the image window; a parent of its own keeps it when the image window goes.
    HWND make_profile(HQUIL image, HWND parent = nullptr) {
        HWND profile = nullptr;
        // Parent and image window are separate arguments: the parent decides with which window the
        // plot goes, while the image window is always the host.
        EXPECT_EQ(QM_GUI_color_profile_window_create(image, 0, parent ? parent : static_cast<HWND>(host), host,
                                                     popup_style, "profile", beside_x, beside_y, 300, 160, &profile),
                  0);
        desktop::pump_for(30ms);
        return profile;
    }

    // The button must be down before the track starts, because its release is what ends the track.
    // A failed ASSERT returns from this helper only, and the calling test goes on.
    void draw_line(HWND profile, POINT from, POINT to) {
        press_at(from);
        ASSERT_EQ(QM_GUI_color_profile_track_mouse(picture, 0, profile, from.x, from.y), 0);
        move_to(to);
        release();
    }

    // Counts exact matches of the colour, so a blended shade does not count.
    static int32_t count_of(const desktop::capture_result& shot, uint32_t color) {
        return static_cast<int32_t>(std::count(shot.pixels.begin(), shot.pixels.end(), color));
    }
};

TEST_F(LineProfiles, EveryOrientationPlotsThePixelsUnderTheLine) {
    const HWND profile = make_profile(picture);
    // Red bars alone, so that a red pixel shows as red and any other as nothing.
    QM_GUI_color_profile_attribute_set(profile, QM_PROFILE_CHANNELS, QM_CHANNEL_RED);
    QM_GUI_color_profile_attribute_set(profile, QM_PROFILE_STYLE, QM_PROFILE_OVERLAID);
    for (int32_t orientation = 1; orientation <= 8; ++orientation) {
        QM_dspl_orientation_set(picture, 0, orientation);
        // The host must be repainted in the new orientation before a line is drawn over it.
        InvalidateRect(host, nullptr, FALSE);
        desktop::pump_for(30ms);
        draw_line(profile, {20, 20}, {40, 30});
        desktop::pump_for(30ms);

        // The midpoint of the line from (20, 20) to (40, 30) stands for all of it, and the call
        // below turns it in place into an image pixel. Red is expected if x < 300 and y < 200 are
        // both true or both false: (30, 25) counts as red, (570, 25) does not.
        QM_point middle{30, 25};
        QM_dspl_device_to_image(picture, 0, host, nullptr, &middle, 1);
        // Red and white have red in them; green and blue do not.
        const bool is_red = (middle.x < 300) == (middle.y < 200);
        const int32_t red = count_of(desktop::capture(profile), 0xFF0000);
        EXPECT_EQ(red > 0, is_red) << "orientation " << orientation << " pixel " << middle.x << ", " << middle.y;
        if (orientation == 6) desktop::capture(profile).save("line_profile_turned");
    }
    QM_dspl_orientation_set(picture, 0, 1);
    DestroyWindow(profile);
}

TEST_F(LineProfiles, TheLineStaysWholeThroughRepaintsAndGoesAtTheEnd) {
    const HWND profile = make_profile(picture);
    desktop::pump_for(30ms);
    const desktop::capture_result before = desktop::capture(host);
    press_at({100, 150});
    ASSERT_EQ(QM_GUI_color_profile_track_mouse(picture, 0, profile, 100, 150), 0);
    move_to({250, 50});
    const desktop::capture_result with_line = desktop::capture(host);
    EXPECT_NE(with_line, before);
    desktop::capture(profile).save("line_profile_window");

    // A repaint of a part that the line crosses.
    const RECT part{150, 80, 200, 130};
    // At x = 175 the line from (100, 150) to (250, 50) is at y = 100, well inside this part. If
    // the repaint lost the line there or drew it differently, the capture below would differ.
    InvalidateRect(host, &part, FALSE);
    UpdateWindow(host);
    EXPECT_EQ(desktop::capture(host), with_line);
    release();
    // The release must remove the record and also give back the pixels exactly as they were before
    // the press.
    EXPECT_TRUE(holds_no_track(track_property));
    EXPECT_EQ(desktop::capture(host), before);
    DestroyWindow(profile);
}

TEST_F(LineProfiles, DestroyingTheImageWindowEndsTheTrack) {
    const desktop::app_window owner(20, 20);
    // With the host as parent the plot would be destroyed along with it, and the last check here
    // needs it alive.
    const HWND profile = make_profile(picture, owner);
    press_at({100, 150});
    ASSERT_EQ(QM_GUI_color_profile_track_mouse(picture, 0, profile, 100, 150), 0);
    move_to({250, 50});
    // The fixture gives up the handle, as the window is destroyed here in the middle of a track.
    DestroyWindow(host.release());
    EXPECT_EQ(subclass_chain_count(), 0);
    EXPECT_EQ(GetCapture(), nullptr);
    // The button is still down although its window is gone, so it is lifted for the tests that
    // follow.
    release();
    EXPECT_EQ(QM_GUI_color_profile_attribute_set(profile, QM_PROFILE_STYLE, 0), 0);
    DestroyWindow(profile);
}

TEST_F(LineProfiles, PaintingLeavesTheErrorStackAlone) {
    // The largest value is 599 * 100 = 59900, which still fits into 16 bits.
    const image gray = make_image(600, 400, gray16, [](int32_t x, int32_t) { return static_cast<uint32_t>(x * 100); });
    shown.image = gray;
    QM_dspl_layout_set(gray, 0, QM_LAYOUT_FIT, nullptr, nullptr, nullptr, QM_FIT_ACTUAL_SIZE, 0, 0, 0);
    const HWND profile = make_profile(gray);
    QPb_error_clear_on_set(0);
    // Called with a null window in order to fail: it leaves QM_ERR_WINDOW_HANDLE on the stack, and
    // the track then returns 1 and does not start.
    QM_GUI_pan_CB_register(nullptr, nullptr, nullptr);
    press_at({20, 20});
    EXPECT_EQ(QM_GUI_color_profile_track_mouse(gray, 0, profile, 20, 20), 1);
    EXPECT_TRUE(holds_no_track(track_property));
    release();
    QPb_error_clear_on_set(1);
    // draw_line expects its track to start, so the error left above has to go first.
    iQM_error_clear();

    draw_line(profile, {20, 20}, {120, 40});
    QPb_error_clear_on_set(0);
    QM_GUI_pan_CB_register(nullptr, nullptr, nullptr);
    // The plot is now painted with an error pending. The stack must hold that one error
    // afterwards, neither cleared nor joined by another.
    InvalidateRect(profile, nullptr, TRUE);
    UpdateWindow(profile);
    EXPECT_EQ(errors(), codes{QM_ERR_WINDOW_HANDLE}) << "a 16-bit image is not plotted, and pushes nothing";
    QPb_error_clear_on_set(1);
    DestroyWindow(profile);
}

TEST_F(LineProfiles, AttributesAbnormalEndsAndLeaks) {
    HWND profile = make_profile(picture);
    // The image window is a pointer-sized handle, the others are 32 bits.
    word32 word;
    EXPECT_EQ(QM_GUI_color_profile_attribute_get(profile, QM_PROFILE_CHANNELS, &word.value), 0);
    EXPECT_EQ(word.value, 7);
    EXPECT_EQ(QM_GUI_color_profile_attribute_get(profile, QM_PROFILE_STYLE, &word.value), 0);
    EXPECT_EQ(word.value, 0x302);
    EXPECT_TRUE(word.has_32_bits());
    intptr_t value = 0;
    EXPECT_EQ(QM_GUI_color_profile_attribute_get(profile, QM_PROFILE_IMAGE_WINDOW, &value), 0);
    EXPECT_EQ(value, reinterpret_cast<intptr_t>(static_cast<HWND>(host)));
    // An unknown attribute, a window of another kind and a null window all give -1, unlike the 1
    // returned for a pending error.
    EXPECT_EQ(QM_GUI_color_profile_attribute_set(profile, 4, 0), -1);
    EXPECT_EQ(QM_GUI_color_profile_attribute_get(host, 1, &value), -1);
    EXPECT_EQ(QM_GUI_color_profile_track_mouse(picture, 0, host, 0, 0), -1);
    EXPECT_EQ(QM_GUI_color_profile_update(picture, 0, nullptr), -1);
    EXPECT_EQ(QM_GUI_color_profile_update(picture, 0, host), -1) << "a window of another kind";

    const desktop::capture_result before = desktop::capture(host);
    press_at({100, 100});
    QM_GUI_color_profile_track_mouse(picture, 0, profile, 100, 100);
    move_to({150, 120});
    // A second start during a track must not add a second subclass to the host, so the count stays
    // at 1.
    QM_GUI_color_profile_track_mouse(picture, 0, profile, 150, 120);
    EXPECT_EQ(subclass_chain_count(), 1);
    move_to({180, 20});
    // Destroying the plot in mid-track must take the line off the host as a release would.
    DestroyWindow(profile);
    EXPECT_TRUE(holds_no_track(track_property));
    EXPECT_EQ(desktop::capture(host), before);
    release();

    for (int32_t i = 0; i < 30; ++i) {
        profile = make_profile(picture);
        press_at({100, 100});
        QM_GUI_color_profile_track_mouse(picture, 0, profile, 100, 100);
        move_to({120, 110});
        // Odd rounds end the track by releasing the button, even rounds by destroying the plot
        // with the button down. The release after that lifts the button in the even rounds.
        if (i % 2) release();
        DestroyWindow(profile);
        release();
    }
    desktop::pump();
    EXPECT_EQ(desktop::gdi_object_count(), gdi_before);
    EXPECT_EQ(desktop::capture(host), before);
}

}  // namespace
}  // namespace qm::test
