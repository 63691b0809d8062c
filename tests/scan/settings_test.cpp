/*
 * Checks how the setters store scan settings and callbacks, by calling the public functions and
 * then reading the library's own state through twain_state(). No scanner takes part: values are
 * stored as given, and the functions ending in _to_send correct them later. The tests share that
 * one state and do not put it back, so each sets what it goes on to check or compares with a copy
 * taken first.
 */
#include <string>

#include "scan/state.hpp"
#include "support/checks.hpp"

namespace qm::test {
namespace {

// Refers to the live settings, so a before-and-after comparison needs a copy.
scan_settings& stored() { return twain_state()->settings; }

TEST(ScanSettings, IntegerCodesStoreWhatIsGivenUntilItIsSent) {
    ASSERT_NE(twain_state(), nullptr);
    // Read before any test in this file stores another name.
    EXPECT_TRUE(stored().transfer_file.ends_with("diskfile.qm7"));
    EXPECT_OK(QM_scan_cap_set_int(QM_SCAN_BRIGHTNESS, 5000));
    EXPECT_OK(QM_scan_cap_set_int(QM_SCAN_X_RESOLUTION, 0));
    EXPECT_EQ(stored().brightness, 5000);
    EXPECT_EQ(stored().x_resolution, 0);

    // Sending corrects them, and the corrected values stay.
    EXPECT_EQ(tone_to_send(stored().brightness), 1000);
    // A resolution of 0 becomes 75, yet 1 is kept below, so 75 stands in for a missing value and
    // is not a lower limit.
    EXPECT_EQ(resolution_to_send(stored().x_resolution), 75);
    EXPECT_EQ(stored().brightness, 1000);
    EXPECT_EQ(stored().x_resolution, 75);
    // The assignment yields the field itself, so the function can correct it in place; -1001 is
    // cut to -1000.
    EXPECT_EQ(tone_to_send(stored().contrast = -1001), -1000);
    EXPECT_EQ(resolution_to_send(stored().y_resolution = 1), 1);
}

TEST(ScanSettings, CodesOfTheOtherSetterAndUnknownCodesChangeNothing) {
    const scan_settings before = stored();
    EXPECT_OK(QM_scan_cap_set_int(QM_SCAN_FRAME_LEFT, 3));
    // An unknown code is no error for either setter.
    EXPECT_OK(QM_scan_cap_set_int(64, 3));
    EXPECT_OK(QM_scan_cap_set_float(QM_SCAN_X_RESOLUTION, 600.0));
    EXPECT_OK(QM_scan_cap_set_float(99, 1.0));
    EXPECT_EQ(stored().frame_left, before.frame_left);
    EXPECT_EQ(stored().x_resolution, before.x_resolution);

    EXPECT_OK(QM_scan_cap_set_float(QM_SCAN_FRAME_BOTTOM, 14.0));
    EXPECT_EQ(stored().frame_bottom, 14.0);
}

TEST(ScanSettings, BitsPerPixelMustBePositive) {
    EXPECT_OK(QM_scan_cap_set_int(QM_SCAN_BITS, 8));
    EXPECT_ERROR(QM_scan_cap_set_int(QM_SCAN_BITS, 0), QM_ERR_TW_BIT_DEPTH_VALUE);
    // The record's first value is the refused number, and the 8 stored before stays.
    EXPECT_EQ(stack_records().at(0).first, 0);
    EXPECT_EQ(stored().bits, 8);

    // The other settings are stored all the same.
    const double frame[] = {1.0, 2.0, 3.0, 4.0};
    // The frame runs left, top, right, bottom, so 2.0 is the top and 3.0 the right edge. The
    // numbers after it end with the y resolution, 200, and the contrast, 20, after the values for
    // x and brightness.
    QM_scan_capabilities_set(-2, frame, 150, 200, 10, 20);
    EXPECT_EQ(errors(), codes{QM_ERR_TW_BIT_DEPTH_VALUE});
    EXPECT_EQ(stack_records().at(0).first, -2);
    EXPECT_EQ(stored().bits, 8);
    EXPECT_EQ(stored().frame_top, 2.0);
    EXPECT_EQ(stored().frame_right, 3.0);
    EXPECT_EQ(stored().y_resolution, 200);
    EXPECT_EQ(stored().contrast, 20);
}

TEST(ScanSettings, TextsAreCutToTheirRoomAndNullIsIgnored) {
    const std::string forty(40, 'n');
    EXPECT_OK(QM_scan_cap_set_int(QM_SCAN_PRODUCT_NAME, reinterpret_cast<intptr_t>(forty.c_str())));
    // Of 40 characters 33 are kept, the room that a TWAIN identity has for a product name beside
    // its terminator.
    EXPECT_EQ(stored().product_name, std::string(33, 'n'));
    EXPECT_OK(QM_scan_cap_set_int(QM_SCAN_PREFERRED_SOURCE, reinterpret_cast<intptr_t>("Flatbed")));
    EXPECT_OK(QM_scan_cap_set_int(QM_SCAN_PREFERRED_SOURCE, 0));
    EXPECT_EQ(stored().preferred_source, "Flatbed");
    const std::string long_file(300, 'f');
    EXPECT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_FILE, reinterpret_cast<intptr_t>(long_file.c_str())));
    EXPECT_EQ(stored().transfer_file.size(), 256U);  // refused when used
    EXPECT_OK(QM_scan_cap_set_int(QM_SCAN_PREFERRED_SOURCE, reinterpret_cast<intptr_t>("")));
}

TEST(ScanSettings, TheDefaultTransferFileLiesInTheTemporaryFolder) {
    EXPECT_EQ(default_transfer_file("C:\\Temp\\", '\\'), "C:\\Temp\\diskfile.qm7");
    EXPECT_EQ(default_transfer_file("C:\\Temp", '\\'), "C:\\Temp\\diskfile.qm7");
    EXPECT_EQ(default_transfer_file("", '\\'), "diskfile.qm7");
    // A name that would not fit is not cut into another one.
    EXPECT_EQ(default_transfer_file(std::string(250, 'd'), '\\'), "diskfile.qm7");
}

// Serves as a non-null function to register; nothing in this file makes the library call it.
int32_t QM_CALL page_seen(int32_t, HQUIL, int32_t, const char*, void*) { return 1; }

TEST(ScanSettings, CallbacksKeepTheirExtraValueOnlyWhenOneIsGiven) {
    const scan_callbacks& callbacks = twain_state()->callbacks;
    const int32_t no_files = QM_SCAN_PAGE_NO_FILES;
    const auto page = reinterpret_cast<QM_function>(page_seen);
    EXPECT_OK(QM_scan_CB_register(page, QM_SCAN_CB_PAGE, 0, &no_files, 1, nullptr));
    EXPECT_EQ(callbacks.page_mode, QM_SCAN_PAGE_NO_FILES);
    const int32_t files = QM_SCAN_PAGE_FILES;
    // The count of 0 makes the library ignore the value although the pointer is valid, so the
    // earlier mode stays.
    EXPECT_OK(QM_scan_CB_register(page, QM_SCAN_CB_PAGE, 0, &files, 0, nullptr));
    EXPECT_EQ(callbacks.page_mode, QM_SCAN_PAGE_NO_FILES);
    EXPECT_OK(QM_scan_CB_register(page, QM_SCAN_CB_PAGE, 0, &files, 1, nullptr));
    EXPECT_EQ(callbacks.page_mode, QM_SCAN_PAGE_FILES);
    EXPECT_OK(QM_scan_CB_register(nullptr, QM_SCAN_CB_PAGE, 0, nullptr, 0, nullptr));
    EXPECT_EQ(callbacks.page, nullptr);

    // A type that is not a callback is refused, with the type as the record's first value.
    EXPECT_ERROR(QM_scan_CB_register(page, 5, 0, nullptr, 0, nullptr), QM_ERR_TW_CALLBACK_TYPE);
    EXPECT_EQ(stack_records().at(0).first, 5);
}

}  // namespace
}  // namespace qm::test
