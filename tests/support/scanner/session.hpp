// What the scripted source manager keeps between calls: the script, the sources, the session's state and the record
// of calls. One per process, as a real manager keeps it.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "support/scanner/script.hpp"

namespace scripted {

/// The answer of one triplet.
struct answer {
    TW_UINT16 result = TWRC_SUCCESS;
    TW_UINT16 condition = TWCC_SUCCESS;
};

inline answer failed(TW_UINT16 condition) { return {TWRC_FAILURE, condition}; }

struct source {
    TW_IDENTITY identity{};
};

struct session {
    // The script.
    std::map<key, int64_t> settings;
    std::vector<source> sources;
    std::map<TW_UINT16, capability> capabilities;
    std::vector<failure> failures;
    std::vector<int32_t> failure_matches;
    std::map<int32_t, std::vector<uint8_t>> page_data;  // compressed strips by page, -1 for every page

    // The session.
    int32_t state = manager_loaded;
    TW_IDENTITY application{};
    TW_UINT32 next_id = 1;
    int32_t open_source = -1;
    size_t listed = 0;  // next source of MSG_GETNEXT
    TW_UINT16 manager_condition = TWCC_SUCCESS;
    TW_UINT16 source_condition = TWCC_SUCCESS;
    int32_t sheets = 0;        // left in the feeder
    int32_t pending = 0;       // transfers left in this enabling
    int32_t page = 0;          // pages ended in this enabling
    int32_t rows_sent = 0;     // of a memory transfer
    size_t bytes_sent = 0;     // of a compressed memory transfer
    bool ended_empty = false;  // the empty last strip has been sent
    UINT_PTR watchdog = 0;
    TW_SETUPFILEXFER file{};
    TW_IMAGELAYOUT layout{};

    std::vector<call> calls;

    int64_t get(key which) const { return settings.at(which); }
};

session& current();
void reset_session();

// The source's side, by data argument type. Each answers one call in the given state.
answer capability_call(session& s, TW_UINT16 message, TW_CAPABILITY& request, call& record);
void default_capabilities(session& s);
TW_UINT32 capability_current(const session& s, TW_UINT16 cap);
void capability_store(session& s, TW_UINT16 cap, TW_UINT32 value);

answer event_call(session& s, TW_EVENT& posted, call& record);
void end_page(session& s);
void start_watchdog(session& s);
void stop_watchdog(session& s);
answer image_info_call(session& s, TW_IMAGEINFO& info);
answer native_transfer_call(session& s, TW_HANDLE* handle);
answer memory_setup_call(session& s, TW_SETUPMEMXFER& setup);
answer memory_transfer_call(session& s, TW_IMAGEMEMXFER& strip, call& record);
answer file_transfer_call(session& s, call& record);
answer palette_call(session& s, TW_PALETTE8& palette);

/// The depth and pixel type that the next page has, from the source's current capabilities.
int32_t page_bits(const session& s);
int32_t page_count_at_enable(const session& s);

}  // namespace scripted
