/*
 * Exercises the pixel dump window, which shows pixel values as a table, and the mouse track that
 * draws an inverted frame on the image window to choose them. Tests create the dump beside the
 * fixture's image window, start a track with the button held, and compare captures of the image
 * window from before, during and after it. The frame must vanish without a trace however the track
 * ends: by release, cancellation, a second track or the loss of either window. A property on the
 * image window shows that a track is running.
 */
#include <gtest/gtest.h>

#include "gui/pixel_dump.hpp"
#include "gui/subclass.hpp"
#include "quillmark/quillmark.h"
#include "support/checks.hpp"
#include "support/desktop.hpp"
#include "tool_windows.hpp"

namespace qm::test {
namespace {

using namespace std::chrono_literals;

constexpr char track_property[] = "DAMP1";
constexpr uint32_t popup_style = WS_POPUP | WS_VISIBLE;

class PixelDumps : public ToolWindows {
protected:
    /// A window over the image window; a parent of its own keeps it when the image window goes.
    HWND make_dump(HQUIL image, HWND parent = nullptr) {
        HWND dump = nullptr;
        // The cast gives both arms of the conditional the type HWND, since `host` is a wrapper
        // object. The image window stays `host` even when another parent is given.
        EXPECT_EQ(QM_GUI_pixdump_window_create(image, 0, parent ? parent : static_cast<HWND>(host), host, popup_style,
                                               "pixels", beside_x, beside_y, 360, 160, &dump),
                  0);
        desktop::pump_for(30ms);
        return dump;
    }
};

TEST_F(PixelDumps, AttributesAndWindowsThatAreNotOne) {
    const HWND dump = make_dump(picture);
    // The font is a pointer-sized handle, the others are 32 bits.
    word32 word;
    EXPECT_EQ(QM_GUI_pixdump_attribute_get(dump, QM_PIXDUMP_CHANNEL, &word.value), 0);
    EXPECT_EQ(word.value, QM_PIXDUMP_RGB_TRIPLE);
    EXPECT_EQ(QM_GUI_pixdump_attribute_get(dump, QM_PIXDUMP_FORMAT, &word.value), 0);
    EXPECT_EQ(word.value, 0);
    // Checks that the call wrote 32 bits and no more, which matters to callers who pass the
    // address of a plain 32-bit variable.
    EXPECT_TRUE(word.has_32_bits());
    intptr_t value = 0;
    EXPECT_EQ(QM_GUI_pixdump_attribute_get(dump, QM_PIXDUMP_FONT, &value), 0);
    EXPECT_NE(value, 0);

    // The window takes the font over and deletes the one it had.
    const HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Liberation Mono");
    EXPECT_EQ(QM_GUI_pixdump_attribute_set(dump, QM_PIXDUMP_FONT, reinterpret_cast<intptr_t>(font)), 0);
    EXPECT_EQ(QM_GUI_pixdump_attribute_set(dump, QM_PIXDUMP_FORMAT, QM_PIXDUMP_HEXADECIMAL), 0);
    EXPECT_EQ(QM_GUI_pixdump_attribute_get(dump, QM_PIXDUMP_FONT, &value), 0);
    EXPECT_EQ(value, reinterpret_cast<intptr_t>(font));

    // An unknown attribute or a window of another kind is answered with -1 alone; the error stack
    // stays empty, as checked below.
    EXPECT_EQ(QM_GUI_pixdump_attribute_set(dump, 103, 0), -1);
    EXPECT_EQ(QM_GUI_pixdump_attribute_get(host, QM_PIXDUMP_FORMAT, &value), -1);
    EXPECT_EQ(QM_GUI_pixdump_update(picture, 0, host), -1);
    EXPECT_EQ(QM_GUI_pixdump_track_mouse(picture, 0, host, 0, 0), -1);
    EXPECT_EQ(errors(), codes{});
    DestroyWindow(dump);
    EXPECT_EQ(QM_GUI_pixdump_attribute_get(dump, QM_PIXDUMP_FORMAT, &value), -1);
}

TEST_F(PixelDumps, TheFrameFollowsTheMouseAndGoesAtTheEnd) {
    const HWND dump = make_dump(picture);
    const desktop::capture_result before = desktop::capture(host);
    press_at({150, 100});
    ASSERT_EQ(QM_GUI_pixdump_track_mouse(picture, 0, dump, 150, 100), 0);
    EXPECT_NE(GetPropA(host, track_property), nullptr);
    // The frame inverts what lies under it, so the expected colour is the complement, masked to
    // the 24 colour bits.
    EXPECT_EQ(desktop::capture(host).at(150, 100), ~before.at(150, 100) & 0xFFFFFF);
    // The points go close to the lower right edge and into the upper left corner, where a frame
    // around the mouse could reach past the client area.
    for (const POINT point : {POINT{155, 104}, POINT{295, 195}, POINT{0, 0}, POINT{149, 99}}) move_to(point);
    desktop::capture(dump).save("pixel_dump_window");
    desktop::capture(host).save("pixel_dump_frame");
    release();
    EXPECT_TRUE(holds_no_track(track_property));
    // Inverting twice restores a pixel, so this only holds if each frame was taken away exactly
    // where it had been drawn.
    EXPECT_EQ(desktop::capture(host), before);
    DestroyWindow(dump);
}

TEST_F(PixelDumps, AbnormalEndsLeaveNothingBehind) {
    const desktop::capture_result before = desktop::capture(host);
    HWND dump = make_dump(picture);
    press_at({150, 100});
    QM_GUI_pixdump_track_mouse(picture, 0, dump, 150, 100);
    DestroyWindow(dump);
    EXPECT_TRUE(holds_no_track(track_property));
    // Destroying the dump window mid-track must also remove the frame from the image window,
    // though that is a different window.
    EXPECT_EQ(desktop::capture(host), before);
    release();

    dump = make_dump(picture);
    press_at({150, 100});
    QM_GUI_pixdump_track_mouse(picture, 0, dump, 150, 100);
    // Starting again without a release must end the first track, so one subclass remains and a
    // single cancellation clears everything.
    QM_GUI_pixdump_track_mouse(picture, 0, dump, 160, 100);
    EXPECT_EQ(subclass_chain_count(), 1);
    SendMessageA(host, WM_CANCELMODE, 0, 0);
    EXPECT_TRUE(holds_no_track(track_property));
    release();
    EXPECT_EQ(desktop::capture(host), before);

    QPb_error_clear_on_set(0);
    QM_GUI_pan_CB_register(nullptr, nullptr, nullptr);
    press_at({150, 100});
    // Unlike the pan drag, this track does not start while an earlier error is on the stack: the
    // call returns 1 and no property is set.
    EXPECT_EQ(QM_GUI_pixdump_track_mouse(picture, 0, dump, 150, 100), 1);
    EXPECT_TRUE(holds_no_track(track_property));
    // Painting leaves the caller's errors where they are.
    InvalidateRect(dump, nullptr, TRUE);
    UpdateWindow(dump);
    EXPECT_EQ(errors(), codes{QM_ERR_WINDOW_HANDLE});
    release();
    QPb_error_clear_on_set(1);
    DestroyWindow(dump);
}

TEST_F(PixelDumps, TheTableStartsAtTheFramedPixelsInEveryOrientation) {
    // Every pixel tells where it is: its red is its column, its green its row.
    const image coded =
        make_image(256, 256, 24, [](int32_t x, int32_t y) { return uint32_t(x) << 16 | uint32_t(y) << 8; });
    shown.image = coded;
    QM_dspl_layout_set(coded, 0, QM_LAYOUT_FIT, nullptr, nullptr, nullptr, QM_FIT_ACTUAL_SIZE, 0, 0, 0);
    const HWND dump = make_dump(coded);
    for (int32_t orientation = 1; orientation <= 8; ++orientation) {
        QM_dspl_orientation_set(coded, 0, orientation);
        // The new orientation has to be painted before the capture below, or the comparison would
        // also pick up pixels changed by the repaint.
        InvalidateRect(host, nullptr, FALSE);
        desktop::pump_for(30ms);
        const desktop::capture_result before = desktop::capture(host);
        press_at({120, 90});
        ASSERT_EQ(QM_GUI_pixdump_track_mouse(coded, 0, dump, 120, 90), 0);
        // The frame is moved away from its starting point, so the table is checked after a move
        // and not just at the start.
        move_to({100, 80});
        const desktop::capture_result framed = desktop::capture(host);
        release();

        // The frame is what the track inverted; the table starts at its least column and row.
        uint32_t column = 255, row = 255;
        int32_t inverted = 0;
        for (int32_t y = 0; y < before.height; ++y) {
            for (int32_t x = 0; x < before.width; ++x) {
                // The position is read from the capture without the frame, since the framed one
                // holds complements. Taking the least column and row works in every orientation,
                // as mirroring or turning changes where a pixel is shown but not its colour.
                const uint32_t pixel = before.at(x, y);
                if (framed.at(x, y) == pixel) continue;
                ++inverted;
                column = std::min(column, pixel >> 16 & 0xFF);
                row = std::min(row, pixel >> 8 & 0xFF);
            }
        }
        // With no frame at all both minima would stay at 255 and say nothing about the table.
        ASSERT_GT(inverted, 0) << "orientation " << orientation;
        const POINT first = pixel_dump_first_cell(dump);
        EXPECT_EQ(first.x, static_cast<LONG>(column)) << "orientation " << orientation;
        EXPECT_EQ(first.y, static_cast<LONG>(row)) << "orientation " << orientation;
    }
    DestroyWindow(dump);
}

TEST_F(PixelDumps, DestroyingTheImageWindowEndsTheTrack) {
    // With a parent of its own the dump window outlives the image window, which the update at the
    // end depends on.
    const desktop::app_window owner(20, 20);
    const HWND dump = make_dump(picture, owner);
    press_at({150, 100});
    ASSERT_EQ(QM_GUI_pixdump_track_mouse(picture, 0, dump, 150, 100), 0);
    // The wrapper gives up the handle first, so that it does not destroy the same window again
    // later.
    DestroyWindow(host.release());
    EXPECT_EQ(subclass_chain_count(), 0);
    EXPECT_EQ(GetCapture(), nullptr);
    release();
    EXPECT_EQ(QM_GUI_pixdump_update(picture, 0, dump), 0);
    DestroyWindow(dump);
}

TEST_F(PixelDumps, AnInvalidImageGivesAnEmptyTableUntilAnUpdate) {
    const HWND dump = make_dump(reinterpret_cast<HQUIL>(intptr_t{999}));
    ASSERT_NE(dump, nullptr);
    const desktop::capture_result empty = desktop::capture(dump);
    // A point in the table area has the same colour as one near the corner, so no cells are drawn
    // there.
    EXPECT_EQ(empty.at(200, 100), empty.at(5, 5));
    EXPECT_EQ(QM_GUI_pixdump_update(picture, 0, dump), 0);
    desktop::pump_for(30ms);
    EXPECT_NE(desktop::capture(dump), empty);
    DestroyWindow(dump);
}

TEST_F(PixelDumps, CreatingAndDestroyingManyTimesLeaksNothing) {
    for (int32_t i = 0; i < 30; ++i) {
        const HWND dump = make_dump(picture);
        press_at({150, 100});
        QM_GUI_pixdump_track_mouse(picture, 0, dump, 150, 100);
        move_to({170, 110});
        // Half of the rounds end the track normally, the others by destroying the window while the
        // frame is showing.
        if (i % 2) release();
        DestroyWindow(dump);
        release();
    }
    desktop::pump();
    EXPECT_EQ(desktop::gdi_object_count(), gdi_before);
    EXPECT_EQ(FindWindowA("QUILPixelDumpWindowClass", nullptr), nullptr);
}

}  // namespace
}  // namespace qm::test
