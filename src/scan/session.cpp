#include "scan/session.hpp"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "core/version.hpp"
#include "scan/negotiation.hpp"

namespace qm {
namespace {

using namespace twain;

constexpr const char* manager_file = "TWAIN_32.DLL";
const char* const manager_entry_ordinal = MAKEINTRESOURCEA(1);
/// The version of the standard that the library speaks.
constexpr TW_UINT16 protocol_major = 1;
constexpr TW_UINT16 protocol_minor = 7;

void copy_name(char (&target)[str32_size], std::string_view text) {
    std::memset(target, 0, sizeof target);
    text.copy(target, sizeof target - 1);
}

void application_identity_fill(TW_state& state) {
    TW_IDENTITY& identity = state.session.application;
    identity = {};
    identity.Version.MajorNum = version_major;
    identity.Version.MinorNum = version_minor;
    identity.Version.Language = TWLG_USA;
    identity.Version.Country = TWCY_USA;
    std::snprintf(identity.Version.Info, sizeof identity.Version.Info, "Version %01d.%02d.%03d", version_major,
                  version_minor, version_update);
    identity.ProtocolMajor = protocol_major;
    identity.ProtocolMinor = protocol_minor;
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    copy_name(identity.Manufacturer, "Velquist Co.");
    copy_name(identity.ProductFamily, "Velquist Imaging toolkits");
    copy_name(identity.ProductName, state.settings.product_name);
}

void source_identity_forget(TW_state& state) {
    state.session.source.Id = 0;
    std::memset(state.session.source.ProductName, 0, sizeof state.session.source.ProductName);
}

void library_free(twain_session& session) {
    session.entry = nullptr;
    session.library.reset();
}

Status manager_load(TW_state& state) {
    twain_session& session = state.session;
    library_free(session);
    const std::string path = tw_manager_path();
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return fail(QM_ERR_TW_MANAGER_OPEN, 0, QM_SCAN_MANAGER_MISSING);
    }
    session.library.emplace(path.c_str());
    if (!*session.library) {
        library_free(session);
        return fail(QM_ERR_TW_MANAGER_OPEN, 0, QM_SCAN_MANAGER_UNLOADABLE);
    }
    session.entry = session.library->find<DSM_ENTRY>(manager_entry_ordinal);
    if (!session.entry) {
        library_free(session);
        return fail(QM_ERR_TW_MANAGER_OPEN, 0, QM_SCAN_MANAGER_NO_ENTRY);
    }
    return {};
}

bool is_preferred(const TW_state& state, const TW_IDENTITY& identity) {
    return std::string_view(identity.ProductName, strnlen(identity.ProductName, sizeof identity.ProductName)) ==
           state.settings.preferred_source;
}

Status preferred_source_find(TW_state& state) {
    twain_session& session = state.session;
    if (dsm_call(state, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &session.source) != TWRC_SUCCESS) {
        session.use_default_source = true;
        return fail(QM_ERR_TW_SOURCE_NOT_FOUND, 0, QM_SCAN_LIST_FIRST);
    }
    while (!is_preferred(state, session.source)) {
        if (dsm_call(state, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &session.source) != TWRC_SUCCESS) {
            session.use_default_source = true;
            source_identity_forget(state);
            return fail(QM_ERR_TW_SOURCE_NOT_FOUND, 0, QM_SCAN_LIST_NEXT);
        }
    }
    return {};
}

}  // namespace

uint16_t dsm_call(TW_state& state, TW_IDENTITY* destination, uint32_t group, uint16_t data, uint16_t message,
                  void* payload) {
    if (!state.session.entry) return TWRC_FAILURE;
    return state.session.entry(&state.session.application, destination, group, data, message, payload);
}

int32_t TW_condition_error(TW_state& state) {
    TW_STATUS status{};
    if (dsm_call(state, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status) != TWRC_SUCCESS) return QM_ERR_TW_SUCCESS;
    switch (status.ConditionCode) {
        case TWCC_SUCCESS:
        case TWCC_OPERATIONERROR: return QM_ERR_TW_SUCCESS;
        case TWCC_LOWMEMORY: return QM_ERR_TW_LOW_MEMORY;
        case TWCC_NODS: return QM_ERR_TW_NO_SOURCE;
        case TWCC_MAXCONNECTIONS: return QM_ERR_TW_MAX_CONNECTIONS;
        case TWCC_BADCAP: return QM_ERR_TW_BAD_CAP;
        case TWCC_BADPROTOCOL: return QM_ERR_TW_BAD_PROTOCOL;
        case TWCC_BADVALUE: return QM_ERR_TW_BAD_VALUE;
        case TWCC_SEQERROR: return QM_ERR_TW_SEQUENCE;
        case TWCC_BADDEST: return QM_ERR_TW_BAD_DESTINATION;
        default: return QM_ERR_TW_FAILURE;
    }
}

Status condition_fail(TW_state& state, error_value first, error_value second, std::source_location where) {
    return fail(TW_condition_error(state), first, second, nullptr, where);
}

std::string tw_manager_path() {
    char folder[MAX_PATH];
    const UINT length = GetWindowsDirectoryA(folder, MAX_PATH);
    std::string path = length > 0 && length < MAX_PATH ? std::string(folder, length) : std::string();
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path + manager_file;
}

Status TW_manager_open(TW_state& state) {
    twain_session& session = state.session;
    // Loading again under an open session could free the library that it runs on.
    if (session.manager_open) return fail(QM_ERR_TW_MANAGER_OPEN, 0, QM_SCAN_MANAGER_BUSY);
    QM_TRY(manager_load(state));
    application_identity_fill(state);
    auto* parent = &session.parent;
    if (dsm_call(state, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, parent) != TWRC_SUCCESS ||
        session.application.Id == 0) {
        library_free(session);
        return Status::from_code(QM_ERR_TW_MANAGER_OPEN);
    }
    session.manager_open = true;
    return {};
}

Status TW_source_choose(TW_state& state) {
    twain_session& session = state.session;
    session.source.Id = 0;
    if (!state.settings.preferred_source.empty()) return preferred_source_find(state);
    if (!session.use_default_source) return {};

    std::memset(session.source.ProductName, 0, sizeof session.source.ProductName);
    const uint16_t answer = dsm_call(state, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &session.source);
    if (answer == TWRC_SUCCESS) return {};
    if (answer == TWRC_FAILURE) {
        session.source_open = false;
        TW_condition_error(state);
    }
    // Any answer but success leaves no source to open.
    return fail(QM_ERR_TW_DEFAULT_SOURCE_OPEN, answer);
}

Status TW_source_open(TW_state& state) {
    twain_session& session = state.session;
    if (!session.manager_open) return fail(QM_ERR_TW_SOURCE_OPEN, 0, QM_SCAN_STEP_NOT_READY);
    if (session.source_open) {
        fail(QM_ERR_TW_SOURCE_OPEN, 0, QM_SCAN_STEP_WRONG_STATE).ignore();
        return {};
    }
    const uint16_t answer = dsm_call(state, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &session.source);
    if (answer == TWRC_SUCCESS) {
        session.source_open = true;
        return {};
    }
    const int32_t point = answer == TWRC_FAILURE ? QM_SCAN_STEP_REFUSED : QM_SCAN_STEP_OTHER_ANSWER;
    return fail(QM_ERR_TW_SOURCE_OPEN, answer, point);
}

Status TW_source_enable(TW_state& state, bool show_interface, bool pages) {
    twain_session& session = state.session;
    if (!session.source_open) return fail(QM_ERR_TW_SOURCE_ENABLE, 0, QM_SCAN_STEP_NOT_READY);
    if (session.enabled) return fail(QM_ERR_TW_SOURCE_ENABLE, 0, QM_SCAN_STEP_WRONG_STATE);
    QM_TRY(negotiate_before_enable(state, show_interface, pages));

    session.interface = {};
    session.interface.ShowUI = show_interface ? tw_true : tw_false;
    session.interface.ModalUI = tw_false;
    session.interface.hParent = session.parent;
    if (source_call(state, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &session.interface) == TWRC_SUCCESS) {
        session.enabled = true;
        return {};
    }
    const Status failed = fail(QM_ERR_TW_SOURCE_ENABLE, 0, QM_SCAN_STEP_REFUSED);
    session.enabled = false;
    source_call(state, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &session.interface);
    return failed;
}

Status TW_source_disable(TW_state& state) {
    twain_session& session = state.session;
    if (!session.enabled) return fail(QM_ERR_TW_SOURCE_DISABLE, 0, QM_SCAN_STEP_NOT_READY);
    const uint16_t answer = source_call(state, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &session.interface);
    session.enabled = false;
    if (answer != TWRC_SUCCESS) TW_condition_error(state);
    return {};
}

Status TW_source_close(TW_state& state) {
    twain_session& session = state.session;
    if (!session.source_open) return fail(QM_ERR_TW_SOURCE_CLOSE, 0, QM_SCAN_STEP_NOT_READY);
    const uint16_t answer = dsm_call(state, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &session.source);
    if (answer != TWRC_SUCCESS) return fail(QM_ERR_TW_SOURCE_CLOSE, answer, QM_SCAN_STEP_REFUSED);
    session.source_open = false;
    source_identity_forget(state);
    return {};
}

Status TW_manager_close(TW_state& state) {
    twain_session& session = state.session;
    if (!session.manager_open) return fail(QM_ERR_TW_MANAGER_CLOSE, 0, QM_SCAN_STEP_NOT_READY);
    if (session.source_open) return fail(QM_ERR_TW_MANAGER_CLOSE, 0, QM_SCAN_STEP_WRONG_STATE);
    const uint16_t answer = dsm_call(state, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &session.parent);
    if (answer != TWRC_SUCCESS) return fail(QM_ERR_TW_MANAGER_CLOSE, answer, QM_SCAN_STEP_REFUSED);
    session.manager_open = false;
    session.source.Id = 0;
    library_free(session);
    return {};
}

Status require_no_session(const TW_state& state, int32_t summary) {
    if (!session_is_open(state)) return {};
    const Status refused = fail(QM_ERR_TW_MANAGER_OPEN, 0, QM_SCAN_MANAGER_BUSY);
    return summary == 0 ? refused : fail(QM_ERR_TW_MANAGER_OPEN, 0, summary);
}

void TW_session_shutdown(TW_state& state) {
    twain_session& session = state.session;
    if (session.enabled) TW_source_disable(state).ignore();
    if (session.source_open) TW_source_close(state).ignore();
    if (session.manager_open) TW_manager_close(state).ignore();
    // A source or manager that refused to close has said so on the stack. Unloading the manager ends its session all
    // the same, and a session kept open would refuse every later scan.
    session.enabled = false;
    session.source_open = false;
    session.manager_open = false;
    session.serves_hook = false;
    // The name stays: it is the dialog's choice until a source is opened and closed.
    session.source.Id = 0;
    library_free(session);
}

}  // namespace qm
