// The three transfers of one image: native bitmaps, strips in memory, plain or CCITT-coded, and files that the
// source writes.
#include "scan/session.hpp"

namespace qm::test {
namespace {

using namespace scripted;

// Adds to the shared fixture a way to change what the source has selected, and the log of strips
// requested since the last reset.
class Transfers : public ScanSession {
protected:
    /// Makes the source's current value of an enumerated capability `value`.
    void source_current(uint16_t cap, uint32_t value) {
        // Works on a copy of the capability and defines it anew. A value that is not in the
        // capability's list leaves the current one as it was, so tests have to name one that the
        // source offers.
        capability defined = scanner.capability(cap);
        for (uint32_t i = 0; i < defined.count; ++i)
            if (defined.values[i] == value) defined.current = i;
        scanner.define(defined);
    }
    std::vector<call> strips() const { return scanner.calls(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET); }
};

uint32_t x_resolution(HQUIL scanned, int32_t* unit) {
    uint32_t numerator = 0;
    uint32_t denominator = 0;
    EXPECT_OK(QM_image_resolution_get(scanned, &numerator, &denominator, nullptr, nullptr, unit));
    // A zero denominator gives 0, which no test expects, so a missing resolution fails the
    // comparison instead of dividing by zero.
    return denominator == 0 ? 0 : numerator / denominator;
}

/// The first scripted page, 1-bit, as headerless CCITT data coded by the library.
byte_vector coded_page(int32_t format, int32_t compression) {
    const image page = make_image(40, 30, 1, [](int32_t x, int32_t y) { return page_pixel(1, 1, x, y); });
    // The plain page takes 5 bytes in each of 30 rows, 150 in all, so there is ample room even for
    // a coding that makes it longer.
    byte_vector coded(4096);
    uint32_t size = 0;
    EXPECT_OK(QM_save_mem(page, coded.data(), 0, static_cast<uint32_t>(coded.size()), 1, 1,
                          QM_SAVE_FORMAT(format, compression), &size));
    // The unused rest has to go: the caller hands these bytes to the source and derives the number
    // of strips from their count.
    coded.resize(size);
    return coded;
}

TEST_F(Transfers, ANativeBitmapKeepsItsColoursWithTheDarkEntryFirst) {
    struct native_case {
        int32_t bits;
        int64_t white_first;
    };
    // Only the bitonal page is tried with both palette orders. Its colours have to be the same
    // either way.
    for (const native_case test : {native_case{1, 1}, native_case{1, 0}, native_case{8, 0}, native_case{24, 0}}) {
        scanner.reset();
        scanner.set(key::white_first, test.white_first);
        ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_BITS, test.bits));
        image scanned;
        ASSERT_OK(QM_scan_acquire(nullptr, 0, scanned.out()));
        ASSERT_EQ(scanned.bits(), test.bits);
        EXPECT_EQ(colors_of(scanned), page_colors(1, test.bits)) << test.bits << " " << test.white_first;
        if (test.bits == 1) {
            // Black has to be entry 0 even when the source put white first. As the colours above
            // still match, the pixels must have been turned along with the palette.
            EXPECT_EQ(pixels_of(scanned).palette.at(0), 0u);
        }
        int32_t unit = 0;
        EXPECT_EQ(x_resolution(scanned, &unit), 300u);
        EXPECT_EQ(unit, QM_UNIT_INCH);
        expect_closed();
    }
}

TEST_F(Transfers, TheSourcesUnitsTurnItsResolutionIntoTheImages) {
    struct unit_case {
        uint16_t units;
        uint32_t resolution;
        int32_t unit;
    };
    // The source reports 50 per unit throughout. An inch has 6 picas, 72 points or 1440 twips,
    // which gives 300, 3600 and 72000 per inch. Centimetres keep their own unit, and pixels carry
    // none.
    const unit_case cases[] = {{TWUN_INCHES, 50, QM_UNIT_INCH},   {TWUN_CENTIMETERS, 50, QM_UNIT_CENTIMETER},
                               {TWUN_PICAS, 300, QM_UNIT_INCH},   {TWUN_POINTS, 3600, QM_UNIT_INCH},
                               {TWUN_TWIPS, 72000, QM_UNIT_INCH}, {TWUN_PIXELS, 50, QM_UNIT_NONE}};
    for (const unit_case& test : cases) {
        scanner.reset();
        source_current(ICAP_UNITS, test.units);
        // Makes 50 the source's single value for the resolution, in TWAIN's fixed-point form.
        scanner.define({ICAP_XRESOLUTION, TWON_ONEVALUE, TWTY_FIX32, 0, 0, {}, fix32_bits(50), fix32_bits(50), 0});
        // Both mechanisms have to agree, although a native bitmap brings a header of its own and
        // memory strips do not.
        for (const int32_t mechanism : {QM_SCAN_NATIVE, QM_SCAN_MEMORY}) {
            ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_MECHANISM, mechanism));
            image scanned;
            ASSERT_OK(QM_scan_acquire(nullptr, 1, scanned.out()));
            int32_t unit = 0;
            EXPECT_EQ(x_resolution(scanned, &unit), test.resolution) << test.units << " " << mechanism;
            EXPECT_EQ(unit, test.unit) << test.units;
        }
    }
}

TEST_F(Transfers, MemoryStripsMakeTheImageInEveryPixelType) {
    struct memory_case {
        uint16_t pixel_type, flavor;
        int32_t bits;
    };
    // Chocolate means that 0 is the darkest value and vanilla that it is the lightest. The same
    // page is expected for both, so the library has to allow for the flavour.
    const memory_case cases[] = {{TWPT_BW, TWPF_CHOCOLATE, 1},   {TWPT_BW, TWPF_VANILLA, 1},
                                 {TWPT_GRAY, TWPF_CHOCOLATE, 8}, {TWPT_GRAY, TWPF_VANILLA, 8},
                                 {TWPT_RGB, TWPF_CHOCOLATE, 24}, {TWPT_PALETTE, TWPF_CHOCOLATE, 8}};
    for (const memory_case& test : cases) {
        scanner.reset();
        scanner.set(key::min_buffer, 64);
        // Less than the 150 bytes that even the 1-bit page needs at 5 bytes per row, so every case
        // takes more than one strip.
        scanner.set(key::preferred_buffer, 130);
        source_current(ICAP_PIXELTYPE, test.pixel_type);
        source_current(ICAP_PIXELFLAVOR, test.flavor);
        ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_MECHANISM, QM_SCAN_MEMORY));
        image scanned;
        // With 1 as the second argument, the source's current values decide the image: 8 and 24
        // bits come back although the library's own bit setting is not changed here.
        ASSERT_OK(QM_scan_acquire(nullptr, 1, scanned.out()));
        ASSERT_EQ(scanned.bits(), test.bits);
        pixel_grid expected = page_colors(1, test.bits);
        // For a palette page the 8-bit values are indexes, so the expected colours are looked up
        // and not read as greys.
        if (test.pixel_type == TWPT_PALETTE) {
            for (int32_t y = 0; y < 30; ++y)
                for (int32_t x = 0; x < 40; ++x)
                    expected.values[static_cast<size_t>(y * 40 + x)] =
                        palette_color(static_cast<int32_t>(page_pixel(1, 8, x, y)));
        }
        EXPECT_EQ(colors_of(scanned), expected) << test.pixel_type << " " << test.flavor;
        if (test.bits == 1) {
            EXPECT_EQ(pixels_of(scanned).palette.at(0), 0u);
        }
        for (const call& strip : strips()) {
            // The full buffer is offered every time, also for a last strip that needs less.
            EXPECT_EQ(strip.value, 130u);
            EXPECT_EQ(strip.extra, TWMF_POINTER);
        }
        EXPECT_GT(strips().size(), 1u);
        expect_closed();
    }
}

// What the library asks for as the strip buffer, from its setting and the source's limits; the source may not care.
TEST_F(Transfers, TheStripBufferKeepsWithinTheSourcesLimits) {
    struct buffer_case {
        int32_t setting;
        int64_t minimum, maximum, preferred;
        uint32_t used;
    };
    // The same rules as in the test of strip_buffer_size, here seen in what a whole scan asks for.
    // A setting of 1000 rises to the minimum of 4096, 100000 falls to 16384, and -1 takes the
    // preferred 8192. Without a preference it is 65536, or the maximum where that is smaller.
    const buffer_case cases[] = {
        {-1, 256, TWON_DONTCARE32, 8192, 8192},
        {1000, 4096, TWON_DONTCARE32, 8192, 4096},
        {100000, 256, 16384, 8192, 16384},
        {-1, 256, TWON_DONTCARE32, TWON_DONTCARE32, 65536},
        {-1, 256, 16384, TWON_DONTCARE32, 16384},
        {1000, TWON_DONTCARE32, TWON_DONTCARE32, 8192, 1000},
        {-1, TWON_DONTCARE32, TWON_DONTCARE32, TWON_DONTCARE32, 65536},
    };
    for (const buffer_case& test : cases) {
        scanner.reset();
        scanner.set(key::min_buffer, test.minimum);
        scanner.set(key::max_buffer, test.maximum);
        scanner.set(key::preferred_buffer, test.preferred);
        ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_MECHANISM, QM_SCAN_MEMORY));
        ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_BUFFER_SIZE, test.setting));
        image scanned;
        ASSERT_OK(QM_scan_acquire(nullptr, 1, scanned.out()));
        // Has to stop the test when there are no strips, because the next line reads the first
        // one.
        ASSERT_FALSE(strips().empty());
        EXPECT_EQ(strips().front().value, test.used) << test.setting << " " << test.minimum << " " << test.preferred;
        EXPECT_EQ(colors_of(scanned), page_colors(1, 24));
    }
}

TEST_F(Transfers, CcittStripsAreCollectedAndDecodedOnce) {
    struct coded_case {
        int32_t compression;
        uint16_t sent;
        int32_t format;
    };
    const coded_case cases[] = {{QM_COMPRESSION_G4, TWCP_GROUP4, QM_FORMAT_G4},
                                {QM_COMPRESSION_G3_2D, TWCP_GROUP32D, QM_FORMAT_G3_2D},
                                {QM_COMPRESSION_G3, TWCP_GROUP31DEOL, QM_FORMAT_G3}};
    for (const coded_case& test : cases) {
        const byte_vector coded = coded_page(test.format, test.compression);
        const auto size = static_cast<uint32_t>(coded.size());
        // The page is coded before the source is prepared, since reset() would drop page data set
        // earlier.
        scanner.reset();
        scanner.page_data(-1, coded);
        scanner.set(key::min_buffer, 8);
        // Buffers of 16 bytes split the code at arbitrary places, so decoding strip by strip would
        // not give the page.
        scanner.set(key::preferred_buffer, 16);
        ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_MECHANISM, QM_SCAN_MEMORY));
        ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_COMPRESSION, test.compression));
        // CCITT coding takes 0 as white, which is the vanilla flavour.
        ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_PIXEL_FLAVOR, TWPF_VANILLA));
        image scanned;
        ASSERT_OK(QM_scan_acquire(nullptr, 0, scanned.out()));
        // One value in the list means that the compression was negotiated once, and not tried in
        // several variants.
        EXPECT_EQ(values_set(ICAP_COMPRESSION), (std::vector<uint32_t>{test.sent}));
        // Rounds up: 40 bytes need (40 + 15) / 16 = 3 strips, and 48 bytes also need 3.
        EXPECT_EQ(strips().size(), (size + 15) / 16);
        EXPECT_EQ(colors_of(scanned), page_colors(1, 1)) << test.compression;
        expect_closed();
    }
}

// A source that lies or fails in a transfer: no image, everything closed, and the next scan works.
TEST_F(Transfers, FailedTransfersLeaveNoImageAndCloseTheSession) {
    struct transfer_failure {
        const char* what;
        int32_t mechanism, compression;
        key lie;
        int64_t value;
        int32_t error;
    };
    // An error of 0 means that only the failed scan and the delivery error are checked. Two bytes
    // are too few for a row of 40 bitonal pixels, which takes 5. In the row with coded strips the
    // number of pages is not the cause: the source was given no coded data, so it sends plain
    // strips although compression was asked for.
    const transfer_failure cases[] = {
        {"jam", QM_SCAN_NATIVE, -1, key::jam_page, 1, QM_ERR_TW_TRANSFER},
        {"cancel", QM_SCAN_NATIVE, -1, key::cancel_page, 1, QM_ERR_TW_TRANSFER_CANCELED},
        {"no bitmap", QM_SCAN_NATIVE, -1, key::null_native_handle, 1, QM_ERR_TW_DIB_HANDLE},
        {"memory jam", QM_SCAN_MEMORY, -1, key::jam_page, 1, QM_ERR_TW_TRANSFER},
        {"memory cancel", QM_SCAN_MEMORY, -1, key::cancel_page, 1, QM_ERR_TW_TRANSFER_CANCELED},
        {"length unknown", QM_SCAN_MEMORY, -1, key::length_unknown, 1, QM_ERR_TW_IMAGE_PARAMETERS},
        {"impossible depth", QM_SCAN_MEMORY, -1, key::reported_bits, 7, 0},
        {"too large to hold", QM_SCAN_MEMORY, -1, key::height, 2000000000, 0},
        {"buffer shorter than a row", QM_SCAN_MEMORY, -1, key::max_buffer, 2, QM_ERR_TW_TRANSFER},
        {"plain strips when coded ones are due", QM_SCAN_MEMORY, QM_COMPRESSION_G4, key::pages, 3,
         QM_ERR_TW_COMPRESSION_UNSUPPORTED},
        {"file jam", QM_SCAN_FILE, -1, key::jam_page, 1, QM_ERR_TW_TRANSFER},
    };
    for (const transfer_failure& test : cases) {
        scanner.reset();
        scanner.set(test.lie, test.value);
        ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_MECHANISM, test.mechanism));
        // Set in every round, because scanner.reset() does not touch the library's settings and
        // the G4 of one case would carry over into the next.
        ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_COMPRESSION, test.compression));
        // Given in every case but used by the file mechanism; it keeps the source from writing
        // outside the test's folder.
        const std::string file = folder / "transfer.bmp";
        ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_FILE, reinterpret_cast<intptr_t>(file.c_str())));
        image scanned;
        EXPECT_NE(QM_scan_acquire(nullptr, 0, scanned.out()), 0) << test.what;
        if (test.error != 0) {
            EXPECT_TRUE(has_error(test.error)) << test.what;
        }
        // The failed delivery is reported in addition to the transfer's own error, whatever the
        // mechanism.
        EXPECT_TRUE(has_error(QM_ERR_TW_DELIVERY)) << test.what;
        EXPECT_EQ(static_cast<HQUIL>(scanned), nullptr) << test.what;
        expect_closed();
    }
    expect_next_scan_works();
}

// A device whose name says it counts its rows itself: the image has the rows that came, not the length it claimed.
TEST_F(Transfers, AVidarDeviceIsCroppedToTheRowsItSent) {
    scanner.add_source("VIDAR scanner 7");
    // The page has 30 rows, so 70 of the claimed 100 do not come.
    scanner.set(key::reported_length, 100);
    scanner.set(key::empty_last_strip, 1);
    scanner.set(key::min_buffer, 64);
    scanner.set(key::preferred_buffer, 1200);
    // The added source is not the default, so it has to be asked for by name.
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_PREFERRED_SOURCE, reinterpret_cast<intptr_t>("VIDAR scanner 7")));
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_MECHANISM, QM_SCAN_MEMORY));
    image scanned;
    ASSERT_OK(QM_scan_acquire(nullptr, 1, scanned.out()));
    EXPECT_EQ(colors_of(scanned), page_colors(1, 24));
    // A row of 40 pixels at 24 bits takes 120 bytes, so 1200 bytes carry 10 rows. Three strips
    // bring the 30 rows, and the empty one makes four.
    EXPECT_EQ(strips().size(), 4u);
}

// A refused transfer is reported with what the manager says the condition is.
TEST_F(Transfers, ConditionCodesBecomeTheirOwnErrors) {
    struct condition_case {
        uint16_t condition;
        int32_t error;
    };
    // Conditions without an error of their own, such as 7, 8 and a paper jam, become the general
    // failure. TWCC_SUCCESS and TWCC_OPERATIONERROR share one error, which is put on the stack
    // although its name says success.
    const condition_case cases[] = {
        {TWCC_SUCCESS, QM_ERR_TW_SUCCESS},
        {TWCC_OPERATIONERROR, QM_ERR_TW_SUCCESS},
        {TWCC_LOWMEMORY, QM_ERR_TW_LOW_MEMORY},
        {TWCC_NODS, QM_ERR_TW_NO_SOURCE},
        {TWCC_MAXCONNECTIONS, QM_ERR_TW_MAX_CONNECTIONS},
        {TWCC_BADCAP, QM_ERR_TW_BAD_CAP},
        {TWCC_BADPROTOCOL, QM_ERR_TW_BAD_PROTOCOL},
        {TWCC_BADVALUE, QM_ERR_TW_BAD_VALUE},
        {TWCC_SEQERROR, QM_ERR_TW_SEQUENCE},
        {TWCC_BADDEST, QM_ERR_TW_BAD_DESTINATION},
        {7, QM_ERR_TW_FAILURE},
        {8, QM_ERR_TW_FAILURE},
        {TWCC_PAPERJAM, QM_ERR_TW_FAILURE},
    };
    for (const condition_case& test : cases) {
        scanner.reset();
        scanner.fail({DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, 0, 1, 1, TWRC_FAILURE, test.condition});
        image scanned;
        EXPECT_NE(QM_scan_acquire(nullptr, 0, scanned.out()), 0);
        const codes found = errors();
        // Stops the test before the two fixed positions are read from a shorter list.
        ASSERT_GE(found.size(), 2u);
        // The order matters: first comes the transfer that failed, then the reason given for it.
        EXPECT_EQ(found[0], QM_ERR_TW_TRANSFER) << test.condition;
        EXPECT_EQ(found[1], test.error) << test.condition;
        expect_closed();
    }
    // The condition is asked of the manager, not of the source.
    for (const call& asked : scanner.calls(DG_CONTROL, DAT_STATUS, MSG_GET)) EXPECT_EQ(asked.to_source, -1);
}

// Strips that claim more than the buffer or the image holds must not take the library outside either.
TEST_F(Transfers, StripsThatClaimTooMuchStayWithinTheImage) {
    scanner.set(key::excess_rows, 25);
    // At 40 bytes per row this is 15 rows, so the page comes in two strips. With 25 rows too many,
    // a strip claims 40, more than the buffer and the image have.
    scanner.set(key::preferred_buffer, 600);
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_MECHANISM, QM_SCAN_MEMORY));
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_BITS, 8));
    image scanned;
    ASSERT_OK(QM_scan_acquire(nullptr, 0, scanned.out()));
    EXPECT_EQ(colors_of(scanned), page_colors(1, 8));
    expect_closed();

    // This clears the script but not the library's settings, so the memory mechanism chosen above
    // still applies.
    scanner.reset();
    scanner.page_data(-1, coded_page(QM_FORMAT_G4, QM_COMPRESSION_G4));
    scanner.set(key::min_buffer, 8);
    scanner.set(key::preferred_buffer, 16);
    // Far beyond the 16 bytes of the buffer, so trusting the count would read past its end.
    scanner.set(key::excess_written, 100000);
    // The first half left 8 bits set, and CCITT coding needs a bitonal page.
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_BITS, 1));
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_COMPRESSION, QM_COMPRESSION_G4));
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_PIXEL_FLAVOR, TWPF_VANILLA));
    // Either the false counts are refused, or only what fits the buffer is taken, which still is the page.
    if (QM_scan_acquire(nullptr, 0, scanned.out()) == 0) {
        EXPECT_EQ(colors_of(scanned), page_colors(1, 1));
    } else {
        // The handle held the first half's page, so null also shows that no old image is left in
        // it.
        EXPECT_EQ(static_cast<HQUIL>(scanned), nullptr);
    }
    expect_closed();
    expect_next_scan_works();
}

// Coded strips of a page too large to hold: the failure to make the image is the scan's.
TEST_F(Transfers, CodedStripsThatMakeNoImageKeepTheirError) {
    scanner.page_data(-1, coded_page(QM_FORMAT_G4, QM_COMPRESSION_G4));
    // The coded data itself is sound; it is the claimed height that makes the image impossible.
    scanner.set(key::height, 2000000000);
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_MECHANISM, QM_SCAN_MEMORY));
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_COMPRESSION, QM_COMPRESSION_G4));
    image scanned;
    EXPECT_NE(QM_scan_acquire(nullptr, 0, scanned.out()), 0);
    EXPECT_TRUE(has_error(QM_ERR_TW_DELIVERY));
    // The first error on the stack has to be the cause. If delivery stood first, the caller would
    // learn that the scan failed but not why.
    EXPECT_NE(errors().front(), QM_ERR_TW_DELIVERY);
    EXPECT_EQ(static_cast<HQUIL>(scanned), nullptr);
    expect_closed();
    expect_next_scan_works();
}

TEST_F(Transfers, AFileTransferLeavesTheFileTheSourceWroteAndNoImage) {
    struct file_case {
        int32_t format;
        uint16_t sent;
        const char* name;
    };
    for (const file_case& test :
         {file_case{QM_FORMAT_BMP, TWFF_BMP, "scan.bmp"}, file_case{QM_FORMAT_TIFF, TWFF_TIFF, "scan.tif"}}) {
        scanner.reset();
        const std::string file = folder / test.name;
        ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_MECHANISM, QM_SCAN_FILE));
        ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_FILE_FORMAT, test.format));
        ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_FILE, reinterpret_cast<intptr_t>(file.c_str())));
        image scanned;
        ASSERT_OK(QM_scan_acquire(nullptr, 0, scanned.out()));
        // The scan succeeds without an image, so a caller has to judge a file transfer by the
        // return value and not by the handle.
        EXPECT_EQ(static_cast<HQUIL>(scanned), nullptr);
        const call setup = scanner.calls(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET).at(0);
        EXPECT_EQ(setup.text, file);
        EXPECT_EQ(setup.extra, test.sent);
        image written;
        // Reading the file back proves that the source really wrote the page under that name, in
        // the format asked for.
        ASSERT_OK(QM_load_file(file.c_str(), written.out()));
        EXPECT_EQ(colors_of(written), page_colors(1, 1));
    }

    // Without a name of the caller's, the file has the library's fixed name in the temporary folder.
    scanner.reset();
    // Needed besides the reset, as the last case's file name would otherwise still be set. It also
    // resets the mechanism, which is why that is chosen again.
    restore_scan_settings();
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_TRANSFER_MECHANISM, QM_SCAN_FILE));
    image none;
    ASSERT_OK(QM_scan_acquire(nullptr, 0, none.out()));
    char temporary[MAX_PATH + 1] = "";
    // The string copies from the buffer after both arguments are evaluated, so it sees the path
    // that the call wrote.
    std::string fixed(temporary, GetTempPathA(sizeof temporary, temporary));
    if (!fixed.empty() && fixed.back() != '\\') fixed += '\\';
    fixed += "diskfile.qm7";
    EXPECT_EQ(scanner.calls(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET).at(0).text, fixed);
    EXPECT_TRUE(file_exists(fixed));
    // This file lies outside the fixture's own folder, so the test removes it itself.
    DeleteFileA(fixed.c_str());

    // A format that the source does not offer is refused before anything is enabled.
    scanner.reset();
    // The file mechanism is still set from the scan before, since only the scanner was reset.
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_FILE_FORMAT, QM_FORMAT_JPEG));
    image scanned;
    EXPECT_NE(QM_scan_acquire(nullptr, 0, scanned.out()), 0);
    EXPECT_TRUE(has_error(QM_ERR_TW_FILE_FORMAT_UNSUPPORTED));
    // Shows that the format is settled before the source is enabled, so no page is fed for a scan
    // that cannot be stored.
    EXPECT_TRUE(scanner.calls(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS).empty());
    expect_closed();
}

}  // namespace
}  // namespace qm::test
