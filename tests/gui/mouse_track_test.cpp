/*
 * Runs mouse tracks on a real window with simulated buttons, then checks by pixels and numbers how
 * marks are inverted and placed. For a track, the fixture presses a button, pumps messages, asks
 * which logical button is down and passes it to track_start. A test subclass writes the hooks it
 * receives to an event list, and the tests compare that list's order. Input arrives as window
 * messages, so a test pumps before it looks at the result of a simulated press or release. After a
 * MouseTracks test neither a subclass nor the window property may be left.
 */
#include "gui/mouse_track.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_stack.hpp"
#include "display/win32/gdi.hpp"
#include "support/checks.hpp"
#include "support/desktop.hpp"

namespace qm {
namespace {

using namespace test;
using namespace std::chrono_literals;

constexpr char property[] = "TEST1";
using event_list = std::vector<std::string>;

/// How the last step of a track's start goes. A start that destroys the window succeeds itself, and leaves the track
/// nothing to hold.
enum class start_step { succeeds, refuses, destroys_window };

class recording_track : public mouse_track {
public:
    recording_track(mem_tag tag, HWND window, const char* name, track_button button, event_list& events,
                    start_step step = start_step::succeeds)
        : mouse_track(tag, window, name, button), events_(events), step_(step) {}

    // Run at the end of on_ended, for a reported end alone. track_start builds the object itself,
    // so a test sets this afterwards through running_track.
    std::function<void()> after_report;

private:
    Status on_starting() override {
        if (step_ == start_step::refuses) return fail(QM_ERR_WINDOW_CREATE);
        // The start still returns success, so the failure comes later, when the track tries to
        // hold a window that has gone.
        if (step_ == start_step::destroys_window) DestroyWindow(window());
        return {};
    }

    LRESULT on_track_message(HWND, UINT message, WPARAM, LPARAM, const pass_on& next) override {
        // A release of another button goes on to next(), so the window still gets it and the track
        // keeps running.
        if (is_release_of(message, button())) {
            // end runs on_stopping and on_ended before it returns, which is why "released" comes
            // last in the expected lists. The push after it uses a member, so the object must
            // outlive its own end.
            end(true);
            events_.push_back("released");  // the track is still there to finish the message
            return 0;
        }
        return next();
    }
    void on_stopping() override { events_.push_back("stop"); }
    void on_ended(bool report) override {
        events_.push_back(report ? "report" : "quiet");
        if (report && after_report) after_report();
    }

    // The list is a local of the test body, so a track has to end before that body returns.
    event_list& events_;
    start_step step_;
};

class MouseTracks : public testing::Test {
protected:
    void SetUp() override {
        iQM_error_clear();
        // Puts the pointer over the window, so that the simulated presses go to it.
        desktop::move_mouse(window, {100, 100});
        desktop::pump();
    }
    void TearDown() override {
        EXPECT_EQ(subclass_chain_count(), 0);
        EXPECT_EQ(GetPropA(window, property), nullptr);
        iQM_error_clear();
    }

    /// Presses the button and starts a track for it, as an application does on the button-down message.
    Status press_and_start(desktop::button which, event_list& events, start_step step = start_step::succeeds) {
        desktop::press(which);
        // The press has to be processed before single_button_down reads the button state.
        desktop::pump_for(30ms);
        const std::optional<track_button> button = single_button_down();
        if (!button) return fail(QM_ERR_FAILURE);
        // Kept so that a test can compare the logical button with the physical one that it
        // pressed.
        pressed = *button;
        return track_start<recording_track>(window, property, *button, track_cursor::system(IDC_CROSS), events, step);
    }

    // Also usable with the handle of a destroyed window, for which GetPropA returns null.
    static bool holds_nothing(HWND target) {
        return GetCapture() != target && GetPropA(target, property) == nullptr && subclass_chain_count() == 0;
    }

    desktop::app_window window{300, 200};
    track_button pressed{};
};

TEST_F(MouseTracks, ARunEndsAtTheReleaseOfItsButtonAndLeavesNothingBehind) {
    event_list events;
    const HCURSOR before = GetCursor();
    ASSERT_TRUE(press_and_start(desktop::button::left, events).ok());
    EXPECT_EQ(pressed, track_button::left);
    EXPECT_EQ(GetCapture(), window);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_CROSS));
    EXPECT_NE(running_track(window, property), nullptr);

    desktop::press(desktop::button::right);
    desktop::release(desktop::button::right);
    desktop::pump_for(30ms);
    EXPECT_TRUE(events.empty()) << "another button does not end the track";

    desktop::release(desktop::button::left);
    desktop::pump_for(30ms);
    // A true report gives "report"; an end from outside gives "quiet" in its place.
    EXPECT_EQ(events, (event_list{"stop", "report", "released"}));
    EXPECT_TRUE(holds_nothing(window));
    EXPECT_EQ(GetCursor(), before);
}

TEST_F(MouseTracks, SwappedButtonsAreFollowedByTheirLogicalName) {
    // The key state names the physical button. The system then sends the right button's messages for it, which is
    // what the track must wait for (sent here by hand, since the test display does not swap the messages).
    const desktop::swapped_buttons swapped;
    event_list events;
    ASSERT_TRUE(press_and_start(desktop::button::left, events).ok());
    // With the buttons swapped, a press of the physical left button counts as the right one.
    EXPECT_EQ(pressed, track_button::right);
    SendMessageA(window, WM_LBUTTONUP, 0, 0);
    EXPECT_TRUE(events.empty());
    SendMessageA(window, WM_RBUTTONUP, 0, 0);
    EXPECT_EQ(events, (event_list{"stop", "report", "released"}));
    EXPECT_TRUE(holds_nothing(window));
    // The messages above were sent by hand, so the physical button is still down and must go up
    // before the next test.
    desktop::release(desktop::button::left);
    desktop::pump_for(30ms);
}

TEST_F(MouseTracks, NoButtonOrTwoButtonsStartNothing) {
    desktop::pump();
    EXPECT_EQ(single_button_down(), std::nullopt);
    desktop::press(desktop::button::left);
    desktop::press(desktop::button::middle);
    desktop::pump_for(30ms);
    EXPECT_EQ(single_button_down(), std::nullopt);
    desktop::release(desktop::button::left);
    desktop::release(desktop::button::middle);
    desktop::pump_for(30ms);
}

TEST_F(MouseTracks, WithAnErrorOnTheStackNoTrackStartsAndNothingChanges) {
    event_list events;
    // Ignoring the returned status leaves the error on the stack, which is the state under test.
    fail(QM_ERR_FAILURE).ignore();
    const HCURSOR before = GetCursor();
    // The call reports success although no track starts, so the checks below have to look at the
    // capture, property, cursor and events.
    EXPECT_TRUE(press_and_start(desktop::button::left, events).ok());
    EXPECT_TRUE(holds_nothing(window));
    EXPECT_EQ(GetCursor(), before);
    desktop::release(desktop::button::left);
    desktop::pump_for(30ms);
    EXPECT_TRUE(events.empty());
}

TEST_F(MouseTracks, AStartThatFailsLeavesNothingBehind) {
    event_list events;
    EXPECT_TRUE(press_and_start(desktop::button::left, events, start_step::refuses).failed());
    EXPECT_TRUE(holds_nothing(window));
    desktop::release(desktop::button::left);
    desktop::pump_for(30ms);
    EXPECT_TRUE(events.empty());
}

TEST_F(MouseTracks, AHoldThatFailsAfterTheStartUndoesTheStartQuietly) {
    event_list events;
    const HWND tracked = window.release();
    EXPECT_TRUE(press_and_start(desktop::button::left, events, start_step::destroys_window).failed());
    // The start itself had succeeded, so both closing hooks run, unlike after a refused start,
    // where the list stays empty.
    EXPECT_EQ(events, (event_list{"stop", "quiet"}));
    EXPECT_TRUE(holds_nothing(tracked));
    desktop::release(desktop::button::left);
    desktop::pump_for(30ms);
}

TEST_F(MouseTracks, AnotherTrackOfTheSameKindEndsTheRunningOneQuietly) {
    event_list first, second;
    ASSERT_TRUE(press_and_start(desktop::button::left, first).ok());
    // Called directly because the left button is still down from the first start. The same
    // property name makes this a track of the same kind.
    ASSERT_TRUE(
        track_start<recording_track>(window, property, track_button::left, track_cursor::system(IDC_CROSS), second)
            .ok());
    EXPECT_EQ(first, (event_list{"stop", "quiet"}));
    EXPECT_EQ(GetCapture(), window);
    desktop::release(desktop::button::left);
    desktop::pump_for(30ms);
    EXPECT_EQ(second, (event_list{"stop", "report", "released"}));
    EXPECT_TRUE(holds_nothing(window));
}

TEST_F(MouseTracks, DestroyingTheTrackedWindowEndsTheTrackQuietly) {
    event_list events;
    ASSERT_TRUE(press_and_start(desktop::button::left, events).ok());
    const HWND tracked = window.release();
    DestroyWindow(tracked);
    // DestroyWindow sends its messages before it returns, so the events are there without pumping.
    EXPECT_EQ(events, (event_list{"stop", "quiet"}));
    EXPECT_EQ(subclass_chain_count(), 0);
    EXPECT_EQ(GetCapture(), nullptr);
    desktop::release(desktop::button::left);
    desktop::pump_for(30ms);
}

TEST_F(MouseTracks, TheReportMayStartTheNextTrackOrDestroyTheWindow) {
    event_list events, next;
    ASSERT_TRUE(press_and_start(desktop::button::left, events).ok());
    // The cast holds because this fixture starts nothing but recording_track under this property.
    // The new track begins inside the old one's on_ended, before the old one has logged
    // "released".
    static_cast<recording_track*>(running_track(window, property))->after_report = [&] {
        // A failed ASSERT leaves the lambda alone, not the test, so the test checks again below
        // that a track is running.
        ASSERT_TRUE(
            track_start<recording_track>(window, property, track_button::right, track_cursor::system(IDC_CROSS), next)
                .ok());
    };
    desktop::release(desktop::button::left);
    desktop::pump_for(30ms);
    EXPECT_EQ(events, (event_list{"stop", "report", "released"}));
    ASSERT_NE(running_track(window, property), nullptr);

    static_cast<recording_track*>(running_track(window, property))->after_report = [&] {
        DestroyWindow(window.release());
    };
    // The second track was started for the right button without a press, so this pair supplies the
    // release it waits for.
    desktop::press(desktop::button::right);
    desktop::release(desktop::button::right);
    desktop::pump_for(30ms);
    EXPECT_EQ(next, (event_list{"stop", "report", "released"}));
}

/// Compares a context with the picture that it started from, inverted in one rectangle.
void expect_inverted_within(const desktop::capture_result& start, const desktop::capture_result& now,
                            const RECT& area) {
    for (int32_t y = 0; y < start.height; ++y) {
        for (int32_t x = 0; x < start.width; ++x) {
            // Right and bottom are exclusive, so the rectangle {0, 0, 0, 0} holds no pixel.
            const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
            // The mask drops the top byte that ~ sets: 0x102030 becomes 0xEFDFCF.
            const uint32_t expected = inside ? ~start.at(x, y) & 0xFFFFFF : start.at(x, y);
            ASSERT_EQ(now.at(x, y), expected) << "at " << x << ", " << y;
        }
    }
}

TEST(MarkInversion, MovingAMarkInvertsExactlyWhatChangedAndErasingItRestoresThePicture) {
    constexpr int32_t width = 64, height = 48;
    // clang-format off
    const RECT moves[] = {
        {10, 10, 30, 20}, {12, 14, 32, 24}, {40, 30, 60, 44}, {0, 0, 64, 48}, {20, 20, 21, 21},
        {5, 0, 15, 48},   {0, 5, 64, 15},   {0, 0, 0, 0},     {30, 10, 50, 40}, {25, 15, 55, 35},
    };
    // clang-format on
    HDC screen = GetDC(nullptr);
    memory_context picture(screen, width, height);
    ReleaseDC(nullptr, screen);
    for (int32_t y = 0; y < height; ++y) {
        // The largest parts are 63 * 4 = 252, 47 * 5 = 235 and 63 * 3 = 189, so no channel passes
        // 255 and wraps.
        for (int32_t x = 0; x < width; ++x) SetPixel(picture, x, y, RGB(x * 4, y * 5, (x ^ y) * 3));
    }
    const auto read = [&] {
        return desktop::capture_drawing(
            width, height, [&](HDC target) { BitBlt(target, 0, 0, width, height, picture, 0, 0, SRCCOPY); });
    };
    const desktop::capture_result start = read();

    RECT shown{};
    for (const RECT& next : moves) {
        // Inverting twice restores a pixel, so the part shared by the old and new mark must be
        // left alone. From the first rectangle to the second, the shared 18 by 6 pixels stay
        // inverted, while 92 are restored and 92 newly inverted.
        invert_difference(picture, shown, next);
        shown = next;
        expect_inverted_within(start, read(), shown);
    }
    invert_difference(picture, shown, RECT{});
    EXPECT_EQ(read(), start);
}

TEST(MarkPlacement, AnAreaIsMovedInsideItsBoundsAndCutWhereLarger) {
    struct placement_case {
        rect_xywh area, expected;
    };
    // Covers x from 10 to 110 and y from 20 to 70. An area at 105, 65 of 10 by 10 would end at
    // 115, 75, so it moves to 110 - 10 = 100 and 70 - 10 = 60.
    const rect_xywh bounds{10, 20, 100, 50};
    // clang-format off
    const placement_case cases[] = {
        {{30, 30, 10, 10},   {30, 30, 10, 10}},  // inside already
        {{0, 0, 10, 10},     {10, 20, 10, 10}},  // left and above
        {{105, 65, 10, 10},  {100, 60, 10, 10}}, // right and below
        {{50, 40, 200, 10},  {10, 40, 100, 10}}, // wider: cut to the bounds' width
        {{50, 40, 10, 80},   {50, 20, 10, 50}},  // higher
        {{-5, -5, 500, 500}, {10, 20, 100, 50}},
    };
    // clang-format on
    for (const placement_case& test : cases) {
        const rect_xywh moved = move_inside(test.area, bounds);
        EXPECT_EQ(moved.x, test.expected.x);
        EXPECT_EQ(moved.y, test.expected.y);
        EXPECT_EQ(moved.width, test.expected.width);
        EXPECT_EQ(moved.height, test.expected.height);
    }
}

}  // namespace
}  // namespace qm
