// The TWAIN session from the application's side: the source manager library, the manager, and one source through
// its states (open, enabled). Every call goes through the manager's one entry point with the library's identity.
#pragma once

#include <string>

#include "scan/state.hpp"

namespace qm {

/// A call to the manager (no destination) or through it. TWRC_FAILURE when the manager is not loaded.
uint16_t dsm_call(TW_state& state, twain::TW_IDENTITY* destination, uint32_t group, uint16_t data, uint16_t message,
                  void* payload);

/// A call to the chosen source.
inline uint16_t source_call(TW_state& state, uint32_t group, uint16_t data, uint16_t message, void* payload) {
    return dsm_call(state, &state.session.source, group, data, message, payload);
}

/// The error code for the manager's condition code: QM_ERR_TW_SUCCESS to QM_ERR_TW_BAD_DESTINATION.
int32_t TW_condition_error(TW_state& state);

/// Pushes the condition code's error, as callers report a failed call.
Status condition_fail(TW_state& state, error_value first = 0, error_value second = 0,
                      std::source_location where = std::source_location::current());

/// The source manager library in the Windows folder.
std::string tw_manager_path();

/// Loads the manager library and opens the manager. A failure after loading frees the library again; one without a
/// record of its own (the manager refused, or gave no id) gives QM_ERR_TW_MANAGER_OPEN as a bare code.
Status TW_manager_open(TW_state& state);

/// Fixes the source identity before the source is opened: the preferred source, the manager's default or the
/// dialog's choice.
Status TW_source_choose(TW_state& state);

Status TW_source_open(TW_state& state);

/// Negotiates the settings and enables the source.
Status TW_source_enable(TW_state& state, bool show_interface, bool pages);

Status TW_source_disable(TW_state& state);
Status TW_source_close(TW_state& state);
Status TW_manager_close(TW_state& state);

/// Disables, closes the source and closes the manager, each only when it is in that state; frees the library.
void TW_session_shutdown(TW_state& state);

/// Whether any part of a session is open.
inline bool session_is_open(const TW_state& state) { return state.session.manager_open; }

/// Refuses a call that would open a session while one is open, before the call changes anything: the open one keeps
/// its windows and choices. `summary` is the second value of the caller's own QM_ERR_TW_MANAGER_OPEN, or 0 for none.
Status require_no_session(const TW_state& state, int32_t summary = 0);

/// The session of one call: whatever this call opened is shut down when it ends, unless the call keeps it open for
/// the caller's message loop. A session that was open before (and refused) is left alone.
class session_guard {
public:
    explicit session_guard(TW_state& state) : state_(state) {}
    session_guard(const session_guard&) = delete;
    session_guard& operator=(const session_guard&) = delete;
    ~session_guard() {
        if (owns_ && !kept_) TW_session_shutdown(state_);
    }

    Status open_manager() {
        QM_TRY(TW_manager_open(state_));
        owns_ = true;
        return {};
    }

    void keep() { kept_ = true; }

private:
    TW_state& state_;
    bool owns_ = false;
    bool kept_ = false;
};

}  // namespace qm
