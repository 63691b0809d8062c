/*
 * Gives the scanning tests a known starting point and a way to tell that a scan left nothing
 * behind. The library's settings and callbacks outlive a test, so restore_scan_settings writes a
 * default over them, while the scripted scanner keeps a log of calls that scanner.reset() clears.
 * The fixture's checks read that log and the scanner's state, so they judge what happened since
 * the last reset. TearDown runs after each test: it checks, restores, empties the message queue
 * and last releases the manager.
 */
#include "scan/session.hpp"

#include <algorithm>

namespace qm::test {
namespace {

struct int_setting {
    int32_t code;
    intptr_t value;
};

// Text settings are missing here because their value is a pointer; restore_scan_settings sets them
// separately.
constexpr int_setting int_defaults[] = {
    {QM_SCAN_PIXEL_TYPE, -1},
    {QM_SCAN_TRANSFER_COUNT, -1},
    {QM_SCAN_PIXEL_FLAVOR, -1},
    {QM_SCAN_CONTRAST, 0},
    {QM_SCAN_BRIGHTNESS, 0},
    {QM_SCAN_X_RESOLUTION, 300},
    {QM_SCAN_Y_RESOLUTION, 300},
    {QM_SCAN_BITS, 1},
    {QM_SCAN_FEEDER_MODE, QM_SCAN_FEEDER_AUTO},
    {QM_SCAN_APPEND, 0},
    {QM_SCAN_NO_DISPLAY, 0},
    {QM_SCAN_FILE_PER_PAGE, 0},
    {QM_SCAN_EARLY_RETURN, 0},
    {QM_SCAN_TRANSFER_MECHANISM, QM_SCAN_NATIVE},
    {QM_SCAN_FILE_FORMAT, QM_FORMAT_BMP},
    {QM_SCAN_BUFFER_SIZE, -1},
    {QM_SCAN_COMPRESSION, -1},
    {QM_SCAN_FILL_ORDER, 1},
    {QM_SCAN_K_FACTOR, -1},
    {QM_SCAN_PHOTOMETRIC, -1},
    {QM_SCAN_TILES, -1},
    {QM_SCAN_JPEG_PIXEL_TYPE, -1},
    {QM_SCAN_UNITS, -1},
    {QM_SCAN_DUPLEX_ON, 0},
    {QM_SCAN_DUPLEX_OFF, 0},
};

struct float_setting {
    int32_t code;
    double value;
};

// These codes need the double setter. A code given to the wrong setter is accepted and changes
// nothing, so an entry in the wrong table would restore nothing without any error.
constexpr float_setting float_defaults[] = {
    {QM_SCAN_FRAME_LEFT, 0.0},    {QM_SCAN_FRAME_RIGHT, 8.5}, {QM_SCAN_FRAME_TOP, 0.0},  {QM_SCAN_FRAME_BOTTOM, 11.0},
    {QM_SCAN_HIGHLIGHT, -1000.0}, {QM_SCAN_SHADOW, -1000.0},  {QM_SCAN_X_SCALING, -1.0}, {QM_SCAN_Y_SCALING, -1.0},
};

std::string default_transfer_file() {
    char folder[MAX_PATH + 1] = "";
    // The returned length excludes the terminator and is 0 on failure, which leaves the bare file
    // name, relative to the current folder.
    const DWORD length = GetTempPathA(sizeof folder, folder);
    std::string name(folder, length);
    if (!name.empty() && name.back() != '\\') name += '\\';
    return name + "diskfile.qm7";
}

}  // namespace

void restore_scan_settings() {
    for (const int_setting& setting : int_defaults) QM_scan_cap_set_int(setting.code, setting.value);
    for (const float_setting& setting : float_defaults) QM_scan_cap_set_float(setting.code, setting.value);
    QM_scan_cap_set_int(QM_SCAN_PRODUCT_NAME, reinterpret_cast<intptr_t>("Quillmark application"));
    // The setter ignores a null text, so passing 0 would leave the previous test's source name in
    // place.
    QM_scan_cap_set_int(QM_SCAN_PREFERRED_SOURCE, reinterpret_cast<intptr_t>(""));
    // The named string keeps the pointer valid for the whole of the next call.
    const std::string transfer_file = default_transfer_file();
    QM_scan_cap_set_int(QM_SCAN_TRANSFER_FILE, reinterpret_cast<intptr_t>(transfer_file.c_str()));
    const int32_t files = QM_SCAN_PAGE_FILES;
    const int32_t no_buffer = 0;
    // Relies on the callback types being consecutive numbers from the first to the last named
    // here.
    for (int32_t type = QM_SCAN_CB_LAYOUT; type <= QM_SCAN_CB_CAPABILITIES; ++type) {
        // The page callback's extra value is its mode, which is stored only when the count
        // argument says one is given. Passing it with a count of 1 undoes a test's
        // QM_SCAN_PAGE_NO_FILES.
        const int32_t* extra = type == QM_SCAN_CB_PAGE ? &files : &no_buffer;
        QM_scan_CB_register(nullptr, type, 0, extra, 1, nullptr);
    }
}

pixel_grid page_colors(int32_t page, int32_t bits, int32_t width, int32_t height) {
    pixel_grid grid{width, height, 24, {}, {}};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t value = scripted::page_pixel(page, bits, x, y);
            if (bits == 1) {
                grid.values.push_back(value != 0 ? 0xffffff : 0);
            } else if (bits == 8) {
                // Repeats the grey byte in all three channels: 0x80 becomes 0x808080.
                grid.values.push_back(value * 0x010101);
            } else {
                grid.values.push_back(value);
            }
        }
    }
    return grid;
}

bool has_error(int32_t code) {
    const codes found = errors();
    return std::find(found.begin(), found.end(), code) != found.end();
}

// Gives the first match, or a default record when the code is not on the stack.
stack_record error_record(int32_t code) {
    for (const stack_record& record : stack_records())
        if (record.code == code) return record;
    return {};
}

void ScanSession::TearDown() {
    expect_closed();
    restore_scan_settings();
    MSG ignored;
    // A null window takes messages for any window of this thread, so leftovers do not reach the
    // next test.
    while (PeekMessageA(&ignored, nullptr, 0, 0, PM_REMOVE)) {
    }
    EXPECT_TRUE(scanner.release()) << "the library still holds the source manager";
}

void ScanSession::expect_closed() {
    EXPECT_EQ(scanner.state(), scripted::manager_loaded) << "the session was left open";
    for (const scripted::call& made :
         scanner.calls(scripted::DG_CONTROL, scripted::DAT_EVENT, scripted::MSG_PROCESSEVENT))
        EXPECT_EQ(made.extra, 0u) << "the source had to ask to close";
}

// Both resets are needed: one drops the scripted faults and the log, the other the library's
// settings, which scanner.reset() leaves alone.
void ScanSession::expect_next_scan_works() {
    scanner.reset();
    restore_scan_settings();
    image next;
    EXPECT_OK(QM_scan_acquire(nullptr, 0, next.out()));
    EXPECT_NE(static_cast<HQUIL>(next), nullptr);
    expect_closed();
}

// Repeated sets give repeated values, so comparing with a one-element vector also proves that the
// capability was set once.
std::vector<uint32_t> ScanSession::values_set(uint16_t cap) const {
    std::vector<uint32_t> values;
    for (const scripted::call& made : scanner.calls(scripted::DG_CONTROL, scripted::DAT_CAPABILITY, scripted::MSG_SET))
        if (made.cap == cap) values.push_back(made.value);
    return values;
}

std::vector<uint16_t> ScanSession::caps_set() const {
    std::vector<uint16_t> caps;
    for (const scripted::call& made : scanner.calls(scripted::DG_CONTROL, scripted::DAT_CAPABILITY, scripted::MSG_SET))
        caps.push_back(made.cap);
    return caps;
}

int32_t ScanSession::pump_until_closed() {
    int32_t taken = 0;
    const DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xfffffff0 to 0x10 is
    // 0x20. After 20 seconds the loop gives up, and expect_closed reports the open session.
    while (scanner.state() != scripted::manager_loaded && GetTickCount() - start < 20000) {
        MSG message{};
        if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            // Waits at most 50 ms, so the state and the time limit are checked again even when no
            // message comes.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            continue;
        }
        // A message that the source took must not be dispatched a second time.
        if (QM_scan_processTWmessage(&message, 0) != 0) {
            ++taken;
        } else {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return taken;
}

}  // namespace qm::test
