// The process's scanning record, which lives from attach to detach and so keeps its lists in standard containers: the
// settings and callbacks that callers store, the TWAIN session with the manager and one source, the answer of the last
// capability query and the source list. One thread scans at a time.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/buffer.hpp"
#include "os/library.hpp"
#include "quillmark/handles.h"
#include "scan/settings.hpp"
#include "scan/twain.hpp"

namespace qm {

/// The manager, the source and what the library told them.
struct twain_session {
    std::optional<dynamic_library> library;
    twain::DSM_ENTRY entry = nullptr;
    twain::TW_IDENTITY application{};
    twain::TW_IDENTITY source{};
    twain::TW_USERINTERFACE interface{};
    QM_HWND parent = nullptr;
    bool manager_open = false;
    bool source_open = false;
    bool enabled = false;
    bool use_default_source = true;  ///< cleared by a choice in the manager's dialog
    bool serves_hook = false;        ///< pages left to the caller's loop and QM_scan_processTWmessage
};

/// One value of a query's list, and whether the query could store it.
struct stored_value {
    uint32_t value;
    int32_t stored;
};

/// The answer of the last QM_scan_cap_query. Fixed-point values are kept as their bits, 16-bit ones widened.
struct capability_answer {
    uint16_t container = 0;
    uint16_t item_type = 0;
    int32_t count = 0;
    int32_t next = 0;
    uint32_t default_value = 0;
    uint32_t current_value = 0;
    bool has_default = false;
    bool has_current = false;
    std::vector<stored_value> values;
    bool has_values = false;  ///< whether the query made a list, which may be empty
};

using source_name = std::array<char, twain::str32_size>;

/// The product names that QM_scan_get_first_DS collected, for QM_scan_get_next_DS.
struct source_list {
    std::optional<std::vector<source_name>> names;
    int32_t next = 0;
};

struct TW_state {
    scan_settings settings;
    scan_callbacks callbacks;
    twain_session session;
    capability_answer answer;
    source_list sources;

    QM_HWND page_window = nullptr;
    int32_t save_format = 0;    ///< of the page acquisition: format id low, compression high
    bool caller_pumps = false;  ///< set by QM_scan_processTWmessage, never cleared
    bool multi_page = false;    ///< whether the page acquisition adds its pages to one file
    std::string pattern;        ///< of the page acquisition
    int32_t page_number = 0;    ///< of the next page, from 1
    uint16_t source_units = 0;  ///< TWUN_ code, read before transfers
};

/// Null when the library is not attached.
TW_state* twain_state();

/// Steps of attach and detach.
void TW_state_create();
void TW_state_free();

/// For workers of the exports: runs `body` with the record, or gives the instance failure when there is none.
template <class Body>
Status with_twain_state(Body&& body) {
    TW_state* state = twain_state();
    if (!state) return Status::from_code(QM_ERR_INSTANCE);
    return body(*state);
}

}  // namespace qm
