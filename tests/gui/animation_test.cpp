#include "gui/animation.hpp"

#include <gtest/gtest.h>

#include "core/error_stack.hpp"
#include "core/memory.hpp"
#include "formats/bmp/movie.hpp"
#include "gui/image_window.hpp"
#include "gui/subclass.hpp"
#include "support/checks.hpp"
#include "support/desktop.hpp"
#include "support/images.hpp"

namespace qm {
namespace {

using namespace test;
using namespace std::chrono_literals;

TEST(Animation, DueTimesAreComparedAcrossTheWrapOfTheTickCount) {
    struct due_case {
        uint32_t due, now;
        bool is_due;
    };
    const due_case cases[] = {
        {100, 101, true},
        {101, 101, false},
        {102, 101, false},
        {0xFFFFFFF0u, 0x10u, true},   // the count wrapped after the frame was due
        {0x10u, 0xFFFFFFF0u, false},  // due just after the wrap, and not yet
    };
    for (const due_case& test : cases) EXPECT_EQ(is_due(test.due, test.now), test.is_due) << test.due;
}

TEST(Animation, AFrameKeepsItsPlaceOnTheMainImageWhenThatIsZoomedOrMoved) {
    // Added while the main image lay at (0, 0) at 100 x 100, over the image's pixels 10 to 29.
    const rect_xywh device{10, 10, 20, 20};
    const animation_frame frame{.horizontal_scale = 5, .vertical_scale = 5, .x_offset = 10, .y_offset = 10};
    EXPECT_EQ(frame_rect(frame, device, {0, 0, 100, 100}), (rect_xywh{10, 10, 20, 20}));
    // Twice as large and scrolled by (50, 30): the same image pixels lie at -30 and -10.
    EXPECT_EQ(frame_rect(frame, device, {-50, -30, 200, 200}), (rect_xywh{-30, -10, 40, 40}));
    // Moved only.
    EXPECT_EQ(frame_rect(frame, device, {7, 9, 100, 100}), (rect_xywh{17, 19, 20, 20}));
    // A frame that began left of and above the main image stays there to the pixel.
    const animation_frame outside{.horizontal_scale = 2, .vertical_scale = 2, .x_offset = -20, .y_offset = -7};
    EXPECT_EQ(frame_rect(outside, device, {30, 30, 40, 40}), (rect_xywh{10, 23, 20, 20}));
    // No scale, no place.
    const animation_frame flat{.horizontal_scale = 0, .vertical_scale = 0};
    EXPECT_EQ(frame_rect(flat, device, {0, 0, 100, 100}), (rect_xywh{}));
}

class Frames : public testing::Test {
protected:
    void SetUp() override {
        iQM_error_clear();
        for (const HQUIL frame : {static_cast<HQUIL>(red), static_cast<HQUIL>(blue)}) {
            QM_dspl_layout_set(frame, 11, QM_LAYOUT_DEVICE_RECT, nullptr, &place, nullptr, 0, 0, 0, 1);
            QM_display_animation_delay_set(frame, 30);
        }
        QM_dspl_layout_set(blue, 12, QM_LAYOUT_DEVICE_RECT, nullptr, &place, nullptr, 0, 0, 0, 1);
        ASSERT_TRUE(iQM_GUI_window_associate(main_image, 0, host, 1).ok());
        record = find_window_record(host);
        ASSERT_NE(record, nullptr);
        record->painting_on = 1;
    }
    void TearDown() override {
        iQM_GUI_window_associate(main_image, 0, host, 0).ignore();
        iQM_error_clear();
    }

    uint32_t shown_at_frame() {
        InvalidateRect(host, nullptr, FALSE);
        return desktop::capture(host).at(place.x + 5, place.y + 5);
    }

    image main_image = make_image(100, 100, 24, [](int32_t, int32_t) { return 0x808080u; });
    image red = make_image(8, 8, 24, [](int32_t, int32_t) { return 0xFF0000u; });
    image blue = make_image(8, 8, 24, [](int32_t, int32_t) { return 0x0000FFu; });
    const rect_xywh place{10, 10, 20, 20};
    desktop::app_window host{100, 100};
    GUI_window_record* record = nullptr;
};

TEST_F(Frames, TheSecondFrameAtAPlaceStartsTheAnimationAndTheLastButOneStopsIt) {
    ASSERT_TRUE(animation_frame_add(*record, host, red, 11).ok());
    EXPECT_FALSE(record->timer_running);
    EXPECT_EQ(shown_at_frame(), 0xFF0000u);
    EXPECT_EQ(desktop::capture(host).at(50, 50), 0x808080u);

    ASSERT_TRUE(animation_frame_add(*record, host, blue, 12).ok());
    EXPECT_TRUE(record->timer_running);
    ASSERT_EQ(record->frame_groups.size(), 1u);
    const auto pixel = [&] { return desktop::capture(host).at(place.x + 5, place.y + 5); };
    EXPECT_TRUE(desktop::pump_until([&] { return pixel() == 0x0000FFu; }, 1s)) << "the blue frame's turn";
    EXPECT_TRUE(desktop::pump_until([&] { return pixel() == 0xFF0000u; }, 1s)) << "and the red one's again";

    // While an error is on the stack the frames stand still.
    fail(QM_ERR_FAILURE).ignore();
    const uint32_t standing = pixel();
    desktop::pump_for(150ms);
    EXPECT_EQ(pixel(), standing);
    iQM_error_clear();

    animation_frame_remove(*record, host, red);
    EXPECT_FALSE(record->timer_running);
    EXPECT_EQ(shown_at_frame(), 0x0000FFu);
    animation_frame_remove(*record, host, blue);
    EXPECT_TRUE(record->frame_groups.empty());
    EXPECT_EQ(shown_at_frame(), 0x808080u);
}

TEST_F(Frames, AFrameOfAMovieIsShownForAsLongAsTheMovieShowsIt) {
    // 25 frames a second: 40 ms each.
    const byte_vector file = avi({.scale = 1, .rate = 25});
    image frame;
    ASSERT_OK(QM_load_mem(file.data(), static_cast<uint32_t>(file.size()), 2, 1, frame.out()));
    QM_dspl_layout_set(frame, 12, QM_LAYOUT_DEVICE_RECT, nullptr, &place, nullptr, 0, 0, 0, 1);
    ASSERT_TRUE(animation_frame_add(*record, host, red, 11).ok());
    ASSERT_TRUE(animation_frame_add(*record, host, frame, 12).ok());

    frame_group& frames = record->frame_groups.front();
    frames.frames[0].due = GetTickCount() - 1;
    const uint32_t before = GetTickCount();
    animation_step(*record, host);
    const uint32_t after = GetTickCount();
    ASSERT_EQ(frames.current, 1u);
    EXPECT_GE(frames.frames[1].due - before, 40u);
    EXPECT_LE(frames.frames[1].due - after, 40u);
}

TEST_F(Frames, FramesAtOtherPlacesMakeGroupsOfTheirOwn) {
    const rect_xywh elsewhere{50, 50, 20, 20};
    QM_dspl_layout_set(blue, 13, QM_LAYOUT_DEVICE_RECT, nullptr, &elsewhere, nullptr, 0, 0, 0, 1);
    ASSERT_TRUE(animation_frame_add(*record, host, red, 11).ok());
    ASSERT_TRUE(animation_frame_add(*record, host, blue, 13).ok());
    EXPECT_EQ(record->frame_groups.size(), 2u);
    EXPECT_FALSE(record->timer_running);
    InvalidateRect(host, nullptr, FALSE);
    const desktop::capture_result shown = desktop::capture(host);
    EXPECT_EQ(shown.at(15, 15), 0xFF0000u);
    EXPECT_EQ(shown.at(55, 55), 0x0000FFu);
    EXPECT_TRUE(animation_frame_add(*record, host, nullptr, 14).failed());
    iQM_error_clear();
}

TEST_F(Frames, TheAreaAroundTheImageIsPaintedWithFramesToo) {
    // A wide image leaves bands of background above and below it.
    image wide = make_image(100, 40, 24, [](int32_t, int32_t) { return 0x00C000u; });
    ASSERT_TRUE(iQM_GUI_window_associate(wide, 0, host, 1).ok());
    ASSERT_TRUE(animation_frame_add(*record, host, red, 11).ok());
    HDC screen = GetDC(host);
    const RECT all{0, 0, 100, 100};
    FillRect(screen, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(host, screen);
    InvalidateRect(host, nullptr, FALSE);
    const desktop::capture_result shown = desktop::capture(host);
    shown.save("image_window_frames");
    const desktop::capture_result direct =
        desktop::capture_drawing(100, 100, [&](HDC context) { QM_dspl_image_draw(wide, 0, host, context, nullptr); });
    EXPECT_EQ(shown.at(50, 2), direct.at(50, 2)) << "stale pixels above the image";
    EXPECT_EQ(shown.at(50, 97), direct.at(50, 97)) << "and below it";
    EXPECT_EQ(shown.at(50, 50), 0x00C000u);
    iQM_error_clear();
}

TEST_F(Frames, LettingGoOfTheWindowFreesItsRecordWithTheFramesAndTheSubclass) {
    ASSERT_TRUE(animation_frame_add(*record, host, red, 11).ok());
    ASSERT_TRUE(animation_frame_add(*record, host, blue, 12).ok());
    const mem_tag bound = record->tag;
    ASSERT_TRUE(iQM_GUI_window_associate(main_image, 0, host, 0).ok());
    EXPECT_EQ(mem_free_all(bound), -1) << "the record outlived its window";
    EXPECT_EQ(subclass_chain_count(), 0);

    HWND own = nullptr;
    ASSERT_EQ(QM_GUI_window_create(main_image, 0, nullptr, "own", 0, 0, 60, 60, &own), 0);
    GUI_window_record* made = find_window_record(own);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(animation_frame_add(*made, own, red, 11).ok());
    ASSERT_TRUE(animation_frame_add(*made, own, blue, 12).ok());
    const mem_tag created = made->tag;
    DestroyWindow(own);
    EXPECT_EQ(mem_free_all(created), -1);
    ASSERT_TRUE(iQM_GUI_window_associate(main_image, 0, host, 1).ok());  // for the tear-down
}

TEST(ImageWindowRecords, AnAttachWithoutMemoryForItsRecordLeavesNothingAttached) {
    const image picture = make_image(8, 8, 24, [](int32_t, int32_t) { return 0x808080u; });
    const desktop::app_window window(40, 40);
    iQM_error_clear();
    mem_refuse_allocation(1);
    const Status attached = iQM_GUI_window_associate(picture, 0, window, 1);
    mem_refuse_allocation(0);
    EXPECT_TRUE(attached.failed());
    ASSERT_EQ(stack_records().size(), 1u);
    EXPECT_EQ(stack_records()[0].code, QM_ERR_ALLOC_FAILED);
    EXPECT_EQ(stack_records()[0].first, int32_t{sizeof(GUI_window_record)});
    EXPECT_EQ(find_window_record(window), nullptr);
    EXPECT_EQ(GetPropA(window, "QUIL1"), nullptr);
    EXPECT_EQ(subclass_chain_count(), 0);
    iQM_error_clear();
}

}  // namespace
}  // namespace qm
