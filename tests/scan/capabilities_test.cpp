// Asking a source for one capability, and the settings that enabling a source sends.
#include <algorithm>
#include <cstring>

#include "scan/session.hpp"

namespace qm::test {
namespace {

using namespace scripted;

// Runs capability questions and scans against the scripted source. A test first calls query, which
// leaves its result in last_result, and then reads the kept answer through next_values and
// current_value. The kept answer belongs to the library, not to the fixture, so a new query
// replaces what the getters return.
class Capabilities : public ScanSession {
protected:
    // The answer of a query is kept until the next one; an unknown id lets it go.
    void TearDown() override {
        // The unknown id is refused before the source is called, so this works whatever the test
        // has scripted.
        answer ignored = query(9999);
        static_cast<void>(ignored);
        ScanSession::TearDown();
    }

    struct answer {
        // -1 marks a field that the query left unwritten.
        int32_t container = -1, type = -1, count = -1;
    };
    answer query(int32_t id) {
        answer got;
        // Kept apart from the answer, so a test must check last_result before it relies on the
        // fields.
        last_result = QM_scan_cap_query(nullptr, id, &got.container, &got.type, &got.count);
        return got;
    }
    /// The next values of the last query as doubles, until the getter reports the end.
    std::vector<double> next_values(int32_t type) {
        std::vector<double> values;
        // The limit of 40 stops a getter that does not report its end. Reading uses the values up,
        // so a second call goes on from there and finds none.
        for (int i = 0; i < 40; ++i) {
            // Eight bytes hold the widest value, a double.
            uint8_t raw[8] = {};
            if (QM_scan_cap_get_next_value(nullptr, raw) != 0) break;
            values.push_back(value_of(type, raw));
        }
        return values;
    }
    // Reads as many bytes as the getter writes for a type: eight for a fixed-point value, which
    // arrives as a double, four for a bool, two for the 16-bit types and one for a byte. The type
    // matters for the sign: the bytes FF FF are -1 as INT16 but 65535 in the default case. memcpy
    // is used because raw need not be aligned for the wider types.
    static double value_of(int32_t type, const uint8_t* raw) {
        switch (type) {
            case QM_SCAN_VALUE_FIX32: {
                double value = 0;
                std::memcpy(&value, raw, 8);
                return value;
            }
            case QM_SCAN_VALUE_BOOL: {
                int32_t value = 0;
                std::memcpy(&value, raw, 4);
                return value;
            }
            case QM_SCAN_VALUE_INT16: {
                int16_t value = 0;
                std::memcpy(&value, raw, 2);
                return value;
            }
            case QM_SCAN_VALUE_UINT8: return raw[0];
            default: {
                uint16_t value = 0;
                std::memcpy(&value, raw, 2);
                return value;
            }
        }
    }
    double current_value(int32_t type) {
        uint8_t raw[8] = {};
        EXPECT_OK(QM_scan_cap_get_current_value(nullptr, raw));
        return value_of(type, raw);
    }

    int32_t last_result = 0;
};

TEST_F(Capabilities, AQueryKeepsTheAnswerOfEveryContainer) {
    answer got = query(QM_SCAN_X_RESOLUTION);
    ASSERT_OK(last_result);
    EXPECT_EQ(got.container, QM_SCAN_ENUMERATION);
    EXPECT_EQ(got.type, QM_SCAN_VALUE_FIX32);
    EXPECT_EQ(got.count, 7);
    EXPECT_EQ(next_values(got.type), (std::vector<double>{75, 100, 150, 200, 300, 400, 600}));
    // The seven values are used up, and asking again keeps failing.
    EXPECT_ERROR(QM_scan_cap_get_next_value(nullptr, &got), QM_ERR_TW_NO_MORE_VALUES);
    // The current value has its own getter and does not depend on how far the list was read.
    EXPECT_EQ(current_value(got.type), 200.0);
    expect_closed();
    // The source was opened for the question, never enabled.
    EXPECT_TRUE(scanner.calls(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS).empty());

    got = query(QM_SCAN_BRIGHTNESS);
    ASSERT_OK(last_result);
    EXPECT_EQ(got.container, QM_SCAN_RANGE);
    // A range is handed out as three values: its ends and its step. Current and default come from
    // their own getters.
    EXPECT_EQ(got.count, 3);
    EXPECT_EQ(next_values(got.type), (std::vector<double>{-1000, 1000, 1}));
    uint8_t raw[8] = {};
    ASSERT_OK(QM_scan_cap_get_default_value(nullptr, raw));
    EXPECT_EQ(value_of(got.type, raw), 0.0);

    // A one value is read through the current value alone; its width is that of its type.
    got = query(QM_SCAN_CAP_FEEDER_ENABLED);
    ASSERT_OK(last_result);
    EXPECT_EQ(got.container, QM_SCAN_ONE_VALUE);
    EXPECT_EQ(got.type, QM_SCAN_VALUE_BOOL);
    EXPECT_EQ(got.count, 1);
    int32_t words[2] = {-1, -1};
    ASSERT_OK(QM_scan_cap_get_current_value(nullptr, words));
    EXPECT_EQ(words[0], 0);
    // The -1 still stands, so the getter wrote no more than four bytes. halves below shows the
    // same for two.
    EXPECT_EQ(words[1], -1);
    EXPECT_ERROR(QM_scan_cap_get_default_value(nullptr, words), QM_ERR_TW_NO_DEFAULT_VALUE);

    got = query(QM_SCAN_PIXEL_TYPE);
    ASSERT_OK(last_result);
    EXPECT_EQ(got.type, QM_SCAN_VALUE_UINT16);
    uint16_t halves[2] = {0xffff, 0xffff};
    ASSERT_OK(QM_scan_cap_get_current_value(nullptr, halves));
    EXPECT_EQ(halves[0], TWPT_RGB);
    EXPECT_EQ(halves[1], 0xffff);
}

TEST_F(Capabilities, AnArrayOfSupportedCapabilitiesNamesThemByTheLibrarysIds) {
    // The library has no id for this one in the list, so it is taken out for the first half and
    // put back for the second.
    scanner.remove(CAP_DUPLEXENABLED);
    answer got = query(QM_SCAN_CAP_SUPPORTED_CAPS);
    ASSERT_OK(last_result);
    EXPECT_EQ(got.container, QM_SCAN_ARRAY);
    EXPECT_EQ(got.count, 24);
    const std::vector<double> ids = next_values(got.type);
    for (const double id : {0.0, 1.0, 5.0, 7.0, 65.0, 66.0, 114.0, 115.0, 117.0}) {
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
    }

    // A capability that the library has no id for is reported and listed as -1.
    scanner.define({CAP_DUPLEXENABLED, TWON_ONEVALUE, TWTY_BOOL, 0, 0, {}, 0, 0, 0});
    got = query(QM_SCAN_CAP_SUPPORTED_CAPS);
    EXPECT_TRUE(has_error(QM_ERR_TW_CAP_ID));
    // The list is read as signed here, since -1 would come out as 65535 from an unsigned 16-bit
    // type.
    const std::vector<double> with_unknown = next_values(QM_SCAN_VALUE_INT16);
    EXPECT_NE(std::find(with_unknown.begin(), with_unknown.end(), -1.0), with_unknown.end());
    expect_closed();

    // An array of one item gives its value as the current one.
    scanner.define({ICAP_BITDEPTH, TWON_ARRAY, TWTY_UINT16, 0, 1, {8}, 0, 0, 0});
    got = query(QM_SCAN_BITS);
    ASSERT_OK(last_result);
    EXPECT_EQ(got.container, QM_SCAN_ARRAY);
    EXPECT_EQ(current_value(got.type), 8.0);
}

TEST_F(Capabilities, QueriesThatCannotBeAnsweredFailCleanly) {
    answer got = query(9999);
    EXPECT_ERROR(last_result, QM_ERR_TW_CAP_ID);
    // An id unknown to the library is refused before the source manager is even opened.
    EXPECT_TRUE(scanner.calls().empty());

    // The source refuses, or answers with 32-bit items that the store does not hold.
    scanner.fail({DG_CONTROL, DAT_CAPABILITY, MSG_GET, ICAP_UNITS, 1, 1, TWRC_FAILURE, TWCC_BADCAP});
    got = query(QM_SCAN_UNITS);
    EXPECT_ERROR(last_result, QM_ERR_TW_BAD_CAP);
    expect_closed();
    scanner.define({ICAP_UNITS, TWON_ONEVALUE, TWTY_INT32, 0, 0, {}, 7, 7, 0});
    got = query(QM_SCAN_UNITS);
    EXPECT_ERROR(last_result, QM_ERR_TW_CONTAINER_UNSUPPORTED);
    expect_closed();
}

TEST_F(Capabilities, TheFeederIsSwitchedOnForQuestionsAboutItAndOffAgain) {
    const answer got = query(QM_SCAN_CAP_FEEDER_LOADED);
    ASSERT_OK(last_result);
    EXPECT_EQ(got.type, QM_SCAN_VALUE_BOOL);
    // The feeder was off, so it is set to 1 for the question and back to 0 afterwards; without the
    // second call the source would be left in another state.
    EXPECT_EQ(values_set(CAP_FEEDERENABLED), (std::vector<uint32_t>{1, 0}));
    expect_closed();
}

TEST_F(Capabilities, EnablingWithoutTheSourcesInterfaceSendsTheSettingsInOrder) {
    image scanned;
    // The 0 asks for a scan without the source's interface, which is why the library itself must
    // send the settings.
    ASSERT_OK(QM_scan_acquire(nullptr, 0, scanned.out()));
    EXPECT_EQ(caps_set(), (std::vector<uint16_t>{CAP_XFERCOUNT, ICAP_PIXELTYPE, ICAP_BITDEPTH, ICAP_XRESOLUTION,
                                                 ICAP_YRESOLUTION, ICAP_BRIGHTNESS, ICAP_CONTRAST}));
    EXPECT_EQ(values_set(CAP_XFERCOUNT), (std::vector<uint32_t>{1}));
    EXPECT_EQ(scanner.calls(DG_CONTROL, DAT_CAPABILITY, MSG_SET).at(0).item_type, TWTY_UINT16);
    EXPECT_EQ(values_set(ICAP_PIXELTYPE), (std::vector<uint32_t>{TWPT_BW}));
    EXPECT_EQ(values_set(ICAP_XRESOLUTION), (std::vector<uint32_t>{fix32_bits(300)}));
    EXPECT_EQ(scanner.calls(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET).size(), 1u);
    EXPECT_EQ(scanner.calls(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS).at(0).value, 0u);
    EXPECT_EQ(scanned.bits(), 1);
    // Forgets the recorded calls, so that the lists below hold those of the next scan alone.
    scanner.reset();

    // Corrected values are sent and kept; set further settings follow, units before the resolutions.
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_BRIGHTNESS, 5000));
    // The source allows a brightness from -1000 to 1000 and resolutions from 75 up, so 5000 is
    // sent as 1000 and 0 as 75. The order of these calls does not matter: units are stored after
    // the resolution but sent before it, for the resolution is counted in them.
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_X_RESOLUTION, 0));
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_BITS, 8));
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_UNITS, TWUN_CENTIMETERS));
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_PIXEL_FLAVOR, TWPF_VANILLA));
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_COMPRESSION, QM_COMPRESSION_NONE));
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_DUPLEX_ON, 1));
    ASSERT_OK(QM_scan_acquire(nullptr, 0, scanned.out()));
    EXPECT_EQ(caps_set(), (std::vector<uint16_t>{CAP_XFERCOUNT, ICAP_PIXELTYPE, ICAP_BITDEPTH, ICAP_UNITS,
                                                 ICAP_XRESOLUTION, ICAP_YRESOLUTION, ICAP_BRIGHTNESS, ICAP_CONTRAST,
                                                 ICAP_PIXELFLAVOR, ICAP_COMPRESSION, CAP_DUPLEXENABLED}));
    // Follows from the 8 bits set above; the default of one bit gave TWPT_BW.
    EXPECT_EQ(values_set(ICAP_PIXELTYPE), (std::vector<uint32_t>{TWPT_GRAY}));
    EXPECT_EQ(values_set(ICAP_BRIGHTNESS), (std::vector<uint32_t>{fix32_bits(1000)}));
    EXPECT_EQ(values_set(ICAP_XRESOLUTION), (std::vector<uint32_t>{fix32_bits(75)}));
    EXPECT_EQ(values_set(CAP_DUPLEXENABLED), (std::vector<uint32_t>{1}));
    EXPECT_EQ(scanned.bits(), 8);
    scanner.reset();
    // Nothing is set before this scan, so the corrected values must have been kept from the last
    // one.
    ASSERT_OK(QM_scan_acquire(nullptr, 0, scanned.out()));
    EXPECT_EQ(values_set(ICAP_BRIGHTNESS), (std::vector<uint32_t>{fix32_bits(1000)}));
    EXPECT_EQ(values_set(ICAP_XRESOLUTION), (std::vector<uint32_t>{fix32_bits(75)}));
}

TEST_F(Capabilities, AWrongFurtherSettingFailsTheScanButTheOthersAreStillSent) {
    ASSERT_OK(QM_scan_cap_set_float(QM_SCAN_HIGHLIGHT, 300.0));
    ASSERT_OK(QM_scan_cap_set_float(QM_SCAN_SHADOW, 10.0));
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_COMPRESSION, 7));
    image scanned;
    // The scan is given up after the settings have been gone through, which is why the valid
    // shadow still reaches the source.
    EXPECT_NE(QM_scan_acquire(nullptr, 0, scanned.out()), 0);
    EXPECT_TRUE(has_error(QM_ERR_TW_HIGHLIGHT_VALUE));
    EXPECT_EQ(error_record(QM_ERR_TW_COMPRESSION_SET).second, 2);
    EXPECT_TRUE(has_error(QM_ERR_TW_PARAMETERS_SET));
    EXPECT_EQ(values_set(ICAP_SHADOW), (std::vector<uint32_t>{fix32_bits(10)}));
    EXPECT_TRUE(values_set(ICAP_HIGHLIGHT).empty());
    EXPECT_TRUE(values_set(ICAP_COMPRESSION).empty());
    EXPECT_EQ(static_cast<HQUIL>(scanned), nullptr);
    expect_closed();
    expect_next_scan_works();
}

TEST_F(Capabilities, EachFurtherSettingTellsAWrongValueFromARefusal) {
    // Callers tell the two apart by the records' values: a wrong integer comes with itself, a fixed-point one with 0.
    const struct {
        // wrong and right are stored in turn. A wrong value leaves a record value_error with the
        // values first and value_step; a refused right one leaves set_error with the source's
        // return code and refused_step. A value_error of 0 means that no record is checked for the
        // wrong value, though it must not be sent either. Compression and tiles use one error code
        // for both cases, so the second number tells them apart: for compression 2 is a wrong
        // value and 1 a refusal, for tiles the reverse.
        int32_t code;
        bool is_fixed;
        double wrong, right;
        uint16_t cap;
        int32_t value_error, first, value_step, set_error, refused_step;
    } settings[] = {
        {QM_SCAN_COMPRESSION, false, 7, QM_COMPRESSION_G4, ICAP_COMPRESSION, QM_ERR_TW_COMPRESSION_SET, 7, 2,
         QM_ERR_TW_COMPRESSION_SET, 1},
        {QM_SCAN_HIGHLIGHT, true, 255.5, 200, ICAP_HIGHLIGHT, QM_ERR_TW_HIGHLIGHT_VALUE, 0, 1, QM_ERR_TW_HIGHLIGHT_SET,
         1},
        {QM_SCAN_SHADOW, true, -0.5, 0, ICAP_SHADOW, QM_ERR_TW_SHADOW_VALUE, 0, 1, QM_ERR_TW_SHADOW_SET, 1},
        {QM_SCAN_X_SCALING, true, 0, 0.5, ICAP_XSCALING, QM_ERR_TW_X_SCALING_VALUE, 0, 1, QM_ERR_TW_X_SCALING_SET, 1},
        {QM_SCAN_Y_SCALING, true, -2, 2, ICAP_YSCALING, QM_ERR_TW_Y_SCALING_VALUE, 0, 1, QM_ERR_TW_Y_SCALING_SET, 1},
        {QM_SCAN_TILES, false, 2, 1, ICAP_TILES, QM_ERR_TW_TILES_SET, 2, 1, QM_ERR_TW_TILES_SET, 2},
        {QM_SCAN_JPEG_PIXEL_TYPE, false, -1, 2, ICAP_JPEGPIXELTYPE, 0, 0, 0, QM_ERR_TW_JPEG_PIXEL_TYPE_SET, 1},
        {QM_SCAN_K_FACTOR, false, 65536, 65535, ICAP_CCITTKFACTOR, QM_ERR_TW_K_FACTOR_VALUE, 65536, 1,
         QM_ERR_TW_K_FACTOR_SET, 1},
        {QM_SCAN_PHOTOMETRIC, false, 2, 0, ICAP_PIXELFLAVORCODES, QM_ERR_TW_PMI_VALUE, 2, 1, QM_ERR_TW_PMI_SET, 1},
        {QM_SCAN_DUPLEX_ON, false, 0, 1, CAP_DUPLEXENABLED, 0, 0, 0, QM_ERR_TW_DUPLEX_SET, 2},
    };
    const auto store = [](const auto& setting, double value) {
        if (setting.is_fixed) return QM_scan_cap_set_float(setting.code, value);
        return QM_scan_cap_set_int(setting.code, static_cast<int32_t>(value));
    };
    image scanned;

    // One scan is enough for the whole table, because a wrong setting does not keep the later ones
    // from being tried.
    for (const auto& setting : settings) ASSERT_OK(store(setting, setting.wrong));
    EXPECT_NE(QM_scan_acquire(nullptr, 0, scanned.out()), 0);
    for (const auto& setting : settings) {
        EXPECT_TRUE(values_set(setting.cap).empty()) << setting.code;
        if (setting.value_error == 0) continue;
        const stack_record wrong = error_record(setting.value_error);
        EXPECT_EQ(std::pair(wrong.first, wrong.second), std::pair(setting.first, setting.value_step)) << setting.code;
    }
    expect_closed();
    // The second half needs both the library's settings and the scripted source to start afresh.
    restore_scan_settings();
    scanner.reset();

    for (const auto& setting : settings) {
        ASSERT_OK(store(setting, setting.right));
        // The value itself is right now, so the failure can come just from the source.
        scanner.fail({DG_CONTROL, DAT_CAPABILITY, MSG_SET, setting.cap, 1, 1, TWRC_FAILURE, TWCC_BADVALUE});
    }
    EXPECT_NE(QM_scan_acquire(nullptr, 0, scanned.out()), 0);
    for (const auto& setting : settings) {
        const stack_record refused = error_record(setting.set_error);
        EXPECT_EQ(std::pair(refused.first, refused.second), std::pair(int32_t{TWRC_FAILURE}, setting.refused_step))
            << setting.code;
    }
    expect_closed();
}

TEST_F(Capabilities, WithTheSourcesInterfaceOnlyTheTransferIsNegotiated) {
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_BITS, 8));
    image scanned;
    ASSERT_OK(QM_scan_acquire(nullptr, 1, scanned.out()));
    EXPECT_EQ(caps_set(), (std::vector<uint16_t>{CAP_XFERCOUNT}));
    EXPECT_EQ(scanner.calls(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS).at(0).value, 1u);
    // The 8 bits were not sent, so the source scans in its own mode, 24-bit color.
    EXPECT_EQ(scanned.bits(), 24);
}

// Offers a container that the library does not set, then two one values, then ends.
int32_t QM_CALL set_two_then_stop(int32_t previous, int32_t* cap, int32_t* item_type, int32_t* container,
                                  int32_t* values, int32_t capacity, int32_t* /*further*/, void* user) {
    // The answer is noted before the size is tested, so size() is the number of this call: 1
    // offers the enumeration, 2 the scaling, 3 the contrast, and 4 returns 1 to end. A capacity
    // below 1 ends it too, before values[0] is written.
    auto& seen = *static_cast<std::vector<int32_t>*>(user);
    seen.push_back(previous);
    if (capacity < 1 || seen.size() > 3) return 1;
    *cap = seen.size() == 3 ? ICAP_CONTRAST : ICAP_XSCALING;
    *item_type = TWTY_FIX32;
    *container = seen.size() == 1 ? TWON_ENUMERATION : TWON_ONEVALUE;
    values[0] = static_cast<int32_t>(fix32_bits(seen.size() == 3 ? 5000.0 : 1.0));
    return 0;
}

// Returns 2, which gives up the scan, where 1 would just end the negotiation and 0 offer a value.
int32_t QM_CALL cancel_at_once(int32_t, int32_t*, int32_t*, int32_t*, int32_t*, int32_t, int32_t*, void*) { return 2; }

TEST_F(Capabilities, TheCapabilityCallbackSetsValuesAndHearsTheAnswers) {
    std::vector<int32_t> seen;
    const int32_t capacity = 4;
    ASSERT_OK(QM_scan_CB_register(reinterpret_cast<QM_function>(set_two_then_stop), QM_SCAN_CB_CAPABILITIES, 0,
                                  &capacity, 1, &seen));
    image scanned;
    ASSERT_OK(QM_scan_acquire(nullptr, 1, scanned.out()));
    // The enumeration is passed over; the contrast lies outside the source's range, which the next call hears.
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 0, TWRC_SUCCESS, TWRC_FAILURE}));
    EXPECT_EQ(values_set(ICAP_XSCALING), (std::vector<uint32_t>{fix32_bits(1.0)}));
    // Unlike the stored brightness, an offered value goes out as it is: 5000 is not brought into
    // range first.
    EXPECT_EQ(values_set(ICAP_CONTRAST), (std::vector<uint32_t>{fix32_bits(5000.0)}));
    const std::vector<call> all = scanner.calls();
    EXPECT_EQ(all.back().message, MSG_CLOSEDSM);

    ASSERT_OK(QM_scan_CB_register(reinterpret_cast<QM_function>(cancel_at_once), QM_SCAN_CB_CAPABILITIES, 0, &capacity,
                                  1, nullptr));
    EXPECT_NE(QM_scan_acquire(nullptr, 1, scanned.out()), 0);
    EXPECT_EQ(error_record(QM_ERR_TW_CALLBACK_CANCELED).second, 10);
    // The single call is from the first scan, so the canceled one stopped before the source was
    // enabled.
    EXPECT_TRUE(scanner.calls(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS).size() == 1);
    expect_closed();
}

// The feeder modes of a single scan, from what the feeder reads to what is set and reported.
TEST_F(Capabilities, FeederModesSwitchTheFeederAsAsked) {
    struct feeder_case {
        int32_t mode;
        uint32_t enabled;            // before the scan
        uint16_t failing_message;    // MSG_GET or MSG_SET of the feeder fails, or 0
        std::vector<uint32_t> sets;  // of CAP_FEEDERENABLED
        int32_t error, second;       // reported, or 0
    };
    // Enabling reads the feeder first and sets 1 even if it is on, so a failed MSG_GET leaves no
    // set call and the step 2, a failed MSG_SET the step 3. Disabling sends nothing to a feeder
    // that is off, while the quiet form sends 0 even then. Auto leaves a feeder with paper alone.
    const feeder_case cases[] = {
        {QM_SCAN_FEEDER_ENABLE, 0, 0, {1}, 0, 0},
        {QM_SCAN_FEEDER_ENABLE, 1, 0, {1}, 0, 0},
        {QM_SCAN_FEEDER_ENABLE, 0, MSG_GET, {}, QM_ERR_TW_FEEDER_ENABLE, 2},
        {QM_SCAN_FEEDER_ENABLE, 0, MSG_SET, {1}, QM_ERR_TW_FEEDER_ENABLE, 3},
        {QM_SCAN_FEEDER_DISABLE, 1, 0, {0}, 0, 0},
        {QM_SCAN_FEEDER_DISABLE, 0, 0, {}, 0, 0},
        {QM_SCAN_FEEDER_DISABLE, 1, MSG_SET, {0}, QM_ERR_TW_FEEDER_DISABLE, 1},
        {QM_SCAN_FEEDER_DISABLE_QUIET, 0, 0, {0}, 0, 0},
        {QM_SCAN_FEEDER_ENABLE_QUIET, 0, 0, {1}, 0, 0},
        {QM_SCAN_FEEDER_AUTO, 1, 0, {}, 0, 0},
    };
    for (const feeder_case& test : cases) {
        scanner.reset();
        scanner.define({CAP_FEEDERENABLED, TWON_ONEVALUE, TWTY_BOOL, 0, 0, {}, test.enabled, test.enabled, 0});
        if (test.failing_message != 0)
            scanner.fail({DG_CONTROL, DAT_CAPABILITY, test.failing_message, CAP_FEEDERENABLED, 1, 1, TWRC_FAILURE,
                          TWCC_BADVALUE});
        ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_FEEDER_MODE, test.mode));
        image scanned;
        const int32_t result = QM_scan_acquire(nullptr, 1, scanned.out());
        // The refused calls count too: a failing MSG_SET is still listed in sets.
        EXPECT_EQ(values_set(CAP_FEEDERENABLED), test.sets) << test.mode << " " << test.enabled;
        if (test.error == 0) {
            EXPECT_OK(result);
        } else {
            EXPECT_NE(result, 0);
            EXPECT_EQ(error_record(test.error).second, test.second) << test.mode << " " << test.failing_message;
            EXPECT_EQ(static_cast<HQUIL>(scanned), nullptr);
        }
        expect_closed();
    }

    // Automatic: an enabled feeder without paper gives way to the flatbed.
    scanner.reset();
    scanner.set(key::pages, 0);
    scanner.define({CAP_FEEDERENABLED, TWON_ONEVALUE, TWTY_BOOL, 0, 0, {}, 1, 1, 0});
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_FEEDER_MODE, QM_SCAN_FEEDER_AUTO));
    image scanned;
    EXPECT_OK(QM_scan_acquire(nullptr, 1, scanned.out()));
    EXPECT_EQ(values_set(CAP_FEEDERENABLED), (std::vector<uint32_t>{0}));
}

TEST_F(Capabilities, AnAnswerInAContainerOfNoKnownTypeIsReported) {
    // 0x77 is none of the four TWAIN containers. The feeder is read before it is switched on, so
    // the unreadable answer fails the enabling at step 2, as a failed MSG_GET does.
    scanner.define({CAP_FEEDERENABLED, 0x77, TWTY_BOOL, 0, 0, {}, 1, 1, 0});
    ASSERT_OK(QM_scan_cap_set_int(QM_SCAN_FEEDER_MODE, QM_SCAN_FEEDER_ENABLE));
    image scanned;
    EXPECT_NE(QM_scan_acquire(nullptr, 1, scanned.out()), 0);
    EXPECT_TRUE(has_error(QM_ERR_TW_CONTAINER_TYPE));
    EXPECT_EQ(error_record(QM_ERR_TW_FEEDER_ENABLE).second, 2);
    EXPECT_EQ(static_cast<HQUIL>(scanned), nullptr);
    expect_closed();
    expect_next_scan_works();
}

}  // namespace
}  // namespace qm::test
