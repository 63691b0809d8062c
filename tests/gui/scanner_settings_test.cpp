// What a scanner window hands to the scanning layer, and how its dialogs turn texts into settings.
#include <cmath>
#include <limits>

#include "core/error_stack.hpp"
#include "gui/scanner_settings.hpp"
#include "scan/state.hpp"
#include "support/checks.hpp"

namespace qm::test {
namespace {

// Refers straight into the shared state, so what one test writes stays there until TearDown resets
// it. SetUp checks the pointer before a test body gets here.
scan_settings& scanning() { return twain_state()->settings; }

class ScannerHandOver : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(twain_state(), nullptr); }
    void TearDown() override {
        scanning() = scan_settings{};
        iQM_error_clear();
    }
};

TEST_F(ScannerHandOver, EverySettingReachesTheScanningLayer) {
    // Contrast and brightness, the two resolutions and the four frame edges each get different
    // values, so a hand-over that crossed two of them would fail here.
    scanner_settings kept;
    kept.contrast = -20;
    kept.brightness = 30;
    kept.x_resolution = 150;
    kept.y_resolution = 200;
    kept.bits = 8;
    kept.pages = 4;
    kept.pixel_type = 1;
    kept.flavor = 1;
    // The order is left, top, right, bottom, as the four frame checks below show.
    kept.frame = {0.25, 0.5, 4.75, 6.5};
    ASSERT_OK(scanner_settings_hand_over(kept).code());
    const scan_settings& got = scanning();
    EXPECT_EQ(got.contrast, -20);
    EXPECT_EQ(got.brightness, 30);
    EXPECT_EQ(got.x_resolution, 150);
    EXPECT_EQ(got.y_resolution, 200);
    EXPECT_EQ(got.bits, 8);
    EXPECT_EQ(got.transfer_count, 4);
    EXPECT_EQ(got.pixel_type, 1);
    EXPECT_EQ(got.pixel_flavor, 1);
    EXPECT_EQ(got.frame_left, 0.25);
    EXPECT_EQ(got.frame_top, 0.5);
    EXPECT_EQ(got.frame_right, 4.75);
    EXPECT_EQ(got.frame_bottom, 6.5);
    // The test leaves transfer_mode alone, so native is what a fresh scanner_settings asks for.
    EXPECT_EQ(got.mechanism, QM_SCAN_NATIVE);
}

TEST_F(ScannerHandOver, TheBufferSizeGoesOnlyWithMemoryTransfers) {
    struct buffer_case {
        uint16_t mode;
        int32_t uses_default;
        int32_t expected;
    };
    // With memory transfers, -1 stands for the default size and replaces the 4096 that is stored
    // beside it.
    const buffer_case cases[] = {
        {QM_SCAN_NATIVE, 0, unset},  // left as the scanning layer had it
        {QM_SCAN_MEMORY, 1, -1},
        {QM_SCAN_MEMORY, 0, 4096},
    };
    for (const buffer_case& test : cases) {
        // The reset makes each row independent of the one before; otherwise the native row would
        // depend on being the first.
        scanning() = scan_settings{};
        scanner_settings kept;
        kept.transfer_mode = test.mode;
        kept.uses_default_buffer = test.uses_default;
        kept.buffer_size = 4096;
        ASSERT_OK(scanner_settings_hand_over(kept).code());
        EXPECT_EQ(scanning().buffer_size, test.expected) << test.mode << " " << test.uses_default;
        EXPECT_EQ(scanning().mechanism, test.mode);
    }
}

TEST_F(ScannerHandOver, ARefusedDepthStaysOnTheStackAndTheRestStillGoes) {
    // The check of the stack below must see just what this hand-over puts there.
    iQM_error_clear();
    scanner_settings kept;
    kept.bits = 0;
    kept.pixel_type = 2;
    kept.frame[3] = 14.0;
    EXPECT_EQ(scanner_settings_hand_over(kept).code(), QM_ERR_TW_BIT_DEPTH_VALUE);
    EXPECT_EQ(iQM_err_error_check(), 1);
    // The refused 0 is not written: the layer stays at 1 bit, while the pixel type and the bottom
    // edge of the same hand-over arrive.
    EXPECT_EQ(scanning().bits, 1);
    EXPECT_EQ(scanning().pixel_type, 2);
    EXPECT_EQ(scanning().frame_bottom, 14.0);
}

TEST(ScannerAttributes, CodesStoreTheirFieldsAndSayWhetherToHandOver) {
    scanner_settings kept;
    // The bits above the lower 16 are dropped: 0x10003 is stored as 3, which reads back as memory
    // transfer.
    EXPECT_EQ(scanner_attribute_store(kept, QM_SCAN_TRANSFER_MECHANISM, 0x10003), attribute_outcome::handed_over);
    EXPECT_EQ(scanner_attribute_read(kept, QM_SCAN_TRANSFER_MECHANISM), QM_SCAN_MEMORY);
    // The size alone changes; the box that says "default size" stays checked.
    EXPECT_EQ(scanner_attribute_store(kept, QM_SCAN_BUFFER_SIZE, 1000), attribute_outcome::handed_over);
    EXPECT_EQ(kept.buffer_size, 1000);
    EXPECT_EQ(kept.uses_default_buffer, 1);
    // Page removal concerns the window alone, so this outcome differs from that of the settings
    // the scanning layer uses.
    EXPECT_EQ(scanner_attribute_store(kept, QM_SCAN_WINDOW_REMOVE_PAGES, 0), attribute_outcome::stored);
    EXPECT_EQ(scanner_attribute_read(kept, QM_SCAN_WINDOW_REMOVE_PAGES), 0);
    EXPECT_EQ(scanner_attribute_store(kept, QM_SCAN_TRANSFER_COUNT, 5), attribute_outcome::handed_over);
    EXPECT_EQ(kept.pages, 5);
    // The frame and the page window are answered by the window's own attribute calls; at this
    // level their codes count as unknown.
    for (const int32_t code : {8, 64, 66, 67, 69, int32_t{QM_SCAN_WINDOW_FRAME}, int32_t{QM_SCAN_WINDOW_PAGE_WINDOW}}) {
        EXPECT_EQ(scanner_attribute_store(kept, code, 1), attribute_outcome::unknown) << code;
        EXPECT_FALSE(scanner_attribute_read(kept, code)) << code;
    }
}

TEST(ScannerDialogTexts, ACoordinateReadsBackAsItself) {
    // The comparison is exact, so the text must carry enough digits even for 1/3. With fewer,
    // opening the dialog and pressing OK would shift the frame.
    for (const double value : {0.0, 8.5, 11.0, -0.125, 1.0 / 3.0, 1e10}) {
        EXPECT_EQ(frame_field_value(frame_field_text(value)), value) << frame_field_text(value);
    }
    EXPECT_EQ(frame_field_text(8.5), "8.5");
    EXPECT_EQ(frame_field_text(11.0), "11");
}

TEST(ScannerDialogTexts, AFieldIsReadAsItsLeadingNumber) {
    struct text_case {
        const char* text;
        double value;
    };
    // An empty field means 1, but blanks or words mean 0. Reading stops at the first character
    // that cannot continue the number: "-0.75in" gives -0.75 and "7,5" gives 7.
    const text_case cases[] = {
        {"", 1.0},    {"  2.5", 2.5}, {"+3", 3.0},    {"-0.75in", -0.75}, {"abc", 0.0},
        {"   ", 0.0}, {"+-1", 0.0},   {"1e2", 100.0}, {".5", 0.5},        {"7,5", 7.0},
    };
    for (const text_case& test : cases) EXPECT_EQ(frame_field_value(test.text), test.value) << test.text;
    EXPECT_TRUE(std::isinf(frame_field_value("inf")));
}

TEST(ScannerDialogTexts, DepthsAndTheirButtons) {
    // Buttons are counted from 0, so 8 bits is the third one. In the parameters dialog that is
    // control 1015 + 2 = 1017. A depth of 2 has no button.
    EXPECT_EQ(depth_button(8), 2);
    EXPECT_FALSE(depth_button(2));
    EXPECT_EQ(depth_of_button(3), 24);
    // -1, no button chosen, falls back to 1 bit.
    EXPECT_EQ(depth_of_button(-1), 1);
}

}  // namespace
}  // namespace qm::test
