// The control interface of the scripted source manager. Tests load the installed TWAIN_32.DLL themselves, so that it
// keeps its script and its record while the library loads and frees it, and find these functions by name.
#pragma once

#include <cstdint>

#include "support/scanner/protocol.hpp"

namespace scripted {

/// The states of a session as the standard counts them.
enum state : int32_t {
    manager_loaded = 2,
    manager_open = 3,
    source_open = 4,
    source_enabled = 5,
    transfer_ready = 6,
    transferring = 7,
};

/// Settings of the script, by key. reset() restores the defaults given here.
enum class key : int32_t {
    pages = 1,        // sheets in the feeder at each opening of a source (3)
    width,            // of every page, in pixels (40)
    height,           // (30)
    first_event,      // what the source posts once enabled: an event (4)
    quit_code,        // exit code of the quit message of event::quit (7)
    watchdog_ms,      // a source left enabled with nothing to do asks to close after this long (10000)
    default_source,   // index of the manager's default source (0); -1: there is none
    select_answer,    // index that the selection dialog returns and makes the default; -1 cancel, -2 failure (0)
    jam_page,         // the transfer of this page (from 1) fails with a paper jam (0: none)
    cancel_page,      // the transfer of this page is cancelled (0: none)
    length_unknown,   // non-zero: the image information gives -1 as the image length
    pending_unknown,  // non-zero: pending counts are given as 0xFFFF while pages remain
    min_buffer,       // answers of the memory set-up (256, 0xFFFFFFFF, 8192)
    max_buffer,
    preferred_buffer,
    excess_written,      // added to BytesWritten beyond what was written
    excess_rows,         // added to Rows beyond what was written
    null_native_handle,  // non-zero: a native transfer is done without a bitmap
    white_first,         // non-zero: 1-bit bitmaps and files carry white in entry 0 (1)
    reported_bits,       // non-zero: the image information gives this depth, whatever is sent
    reported_length,     // non-zero: the image information gives this length, whatever is sent
    empty_last_strip,    // non-zero: plain strips end with one that holds no rows, as some devices send
};

/// What a source posts once it is enabled.
enum class event : int32_t { ready = 0, close_request = 1, silence = 2, quit = 3 };

/// One call of DSM_Entry, with the values that tests look at.
struct call {
    uint32_t group;
    uint16_t data, message;
    int32_t state_before, state_after;
    uint16_t result, condition;
    int32_t to_source;  // index of the source addressed, -1 for the manager
    uint16_t cap, container, item_type;
    uint32_t value;   // a one value's item; a transfer's buffer length; a pending count; ShowUI
    uint32_t extra;   // a memory transfer's flags; ModalUI; a file format
    uint64_t handle;  // the window of the manager calls and of enabling
    char text[256];   // a product name (of the source opened, else of the one asked for) or a file name
};

/// A rule that makes a call fail: the nth call (from 1) that matches, and the `times - 1` after it (-1: all).
struct failure {
    uint32_t group;
    uint16_t data, message;
    uint16_t cap;  // 0: any
    int32_t nth, times;
    uint16_t result, condition;
};

/// A capability as the source holds it. An enumeration's values are its items; a range's are minimum, maximum and
/// step; an array's its items. Fixed-point values are given as their bit patterns (fix32_bits).
struct capability {
    uint16_t cap, container, item_type;
    uint16_t current_container;  // what MSG_GETCURRENT answers with: 0 a one value, else this container
    uint32_t count;
    uint32_t values[32];
    uint32_t current, fallback;  // index into values for an enumeration, else the value itself
    int32_t read_only;
};

/// The current value of a capability as the source holds it.
inline uint32_t current_value(const capability& c) {
    switch (c.container) {
        case TWON_ENUMERATION: return c.current < c.count ? c.values[c.current] : 0;
        case TWON_ARRAY: return c.count > 0 ? c.values[0] : 0;
        default: return c.current;
    }
}

extern "C" {
using reset_function = void (*)();
using set_function = void (*)(key, int64_t);
using source_add_function = int32_t (*)(const char* product_name);
using capability_function = void (*)(const capability*);
using capability_remove_function = void (*)(uint16_t cap);
using capability_get_function = int32_t (*)(uint16_t cap, capability*);
using failure_function = void (*)(const failure*);
using page_data_function = void (*)(int32_t page, const void* bytes, uint32_t size);
using call_count_function = int32_t (*)();
using call_get_function = int32_t (*)(int32_t index, call*);
using state_function = int32_t (*)();
using identity_function = void (*)(TW_IDENTITY*);
}

/// The exported names.
constexpr const char* reset_name = "scripted_reset";
constexpr const char* set_name = "scripted_set";
constexpr const char* source_add_name = "scripted_source_add";
constexpr const char* capability_name = "scripted_capability";
constexpr const char* capability_remove_name = "scripted_capability_remove";
constexpr const char* capability_get_name = "scripted_capability_get";
constexpr const char* failure_name = "scripted_failure";
constexpr const char* page_data_name = "scripted_page_data";
constexpr const char* call_count_name = "scripted_call_count";
constexpr const char* call_get_name = "scripted_call_get";
constexpr const char* state_name = "scripted_state";
constexpr const char* application_name = "scripted_application";

/// The pixels of every page, from the top: an index of 0 or 1 (0 black) at 1 bit, a grey level at 8, 0xRRGGBB at 24.
/// Each page differs from the one before.
inline uint32_t page_pixel(int32_t page, int32_t bits, int32_t x, int32_t y) {
    switch (bits) {
        case 1: return ((x / 4 + y / 3 + page) & 1) != 0 ? 1 : 0;
        case 8: return static_cast<uint32_t>(x * 5 + y * 3 + page * 40) & 0xff;
        default:
            return (static_cast<uint32_t>(x * 6 + page * 50) & 0xff) << 16 |
                   (static_cast<uint32_t>(y * 8) & 0xff) << 8 | (static_cast<uint32_t>(x + y + page * 20) & 0xff);
    }
}

/// The palette of the palette pixel type: entry i.
inline uint32_t palette_color(int32_t i) {
    return static_cast<uint32_t>(i) << 16 | static_cast<uint32_t>(255 - i) << 8 | static_cast<uint32_t>(i / 2);
}

}  // namespace scripted
