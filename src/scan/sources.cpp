// Choosing a source in the manager's dialog, the names of the installed sources, and the manager's version.
#include <windows.h>

#include <charconv>
#include <cstdio>
#include <cstring>

#include "core/frame.hpp"
#include "scan/acquire.hpp"
#include "scan/session.hpp"

namespace qm {
namespace {

using namespace twain;

void name_give(char* target, const char (&name)[str32_size]) {
    write_text(target, str32_size, {name, strnlen(name, str32_size)});
}

Status source_select(TW_state& state, QM_HWND window) {
    QM_TRY(require_no_session(state));
    twain_session& session = state.session;
    session.parent = window;
    state.page_window = window;
    session.use_default_source = true;
    session_guard guard(state);
    if (guard.open_manager().failed()) return fail(QM_ERR_TW_MANAGER_CLOSE, 0, QM_SCAN_STEP_NOT_READY);

    session.source.Id = 0;
    std::memset(session.source.ProductName, 0, sizeof session.source.ProductName);
    const uint16_t answer = dsm_call(state, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &session.source);
    if (answer == TWRC_SUCCESS) {
        session.use_default_source = false;
        return {};
    }
    if (answer == TWRC_CANCEL) return fail(QM_ERR_TW_SELECTION_CANCELED);
    session.source_open = false;
    TW_condition_error(state);
    return fail(QM_ERR_TW_SOURCE_LOAD, answer);
}

Status default_source_get(TW_state& state, QM_HWND window, char* name) {
    write_text(name, str32_size, "");
    QM_TRY(require(name));
    QM_TRY(require_no_session(state, QM_SCAN_MANAGER_FOR_REQUEST));
    state.session.parent = window;
    session_guard guard(state);
    if (guard.open_manager().failed()) return fail(QM_ERR_TW_MANAGER_OPEN, 0, QM_SCAN_MANAGER_FOR_REQUEST);
    TW_IDENTITY identity{};
    if (dsm_call(state, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &identity) != TWRC_SUCCESS) {
        return fail(QM_ERR_TW_DEFAULT_SOURCE_GET, 0, QM_SCAN_ONE_POINT);
    }
    name_give(name, identity.ProductName);
    return {};
}

Result<std::vector<source_name>> source_names_collect(TW_state& state) {
    TW_IDENTITY identity{};
    if (dsm_call(state, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity) != TWRC_SUCCESS) {
        return fail(QM_ERR_TW_SOURCE_ENUMERATION, 0, QM_SCAN_LIST_FIRST);
    }
    std::vector<source_name> names;
    for (;;) {
        source_name& name = names.emplace_back();
        std::memcpy(name.data(), identity.ProductName, str32_size);
        name.back() = '\0';
        identity = {};
        const uint16_t answer = dsm_call(state, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &identity);
        if (answer == TWRC_ENDOFLIST) break;
        if (answer != TWRC_SUCCESS) return fail(QM_ERR_TW_SOURCE_ENUMERATION, answer, QM_SCAN_LIST_NEXT);
        // A manager that never ends its list would exhaust memory.
        if (names.size() >= UINT16_MAX) return fail(QM_ERR_TW_SOURCE_ENUMERATION, names.size(), QM_SCAN_LIST_ENDLESS);
    }
    return names;
}

Status first_source_get(TW_state& state, QM_HWND window, char* name) {
    write_text(name, str32_size, "");
    QM_TRY(require(name));
    QM_TRY(require_no_session(state, QM_SCAN_MANAGER_FOR_REQUEST));
    state.session.parent = window;
    state.sources = {};
    session_guard guard(state);
    if (guard.open_manager().failed()) return fail(QM_ERR_TW_MANAGER_OPEN, 0, QM_SCAN_MANAGER_FOR_REQUEST);

    std::vector<source_name> names = QM_TRY(source_names_collect(state));
    if (!names.empty()) write_text(name, str32_size, names[0].data());
    state.sources = {std::move(names), 0};
    return {};
}

Status next_source_get(TW_state& state, QM_HWND window, char* name) {
    write_text(name, str32_size, "");
    QM_TRY(require(name));
    state.session.parent = window;
    if (!state.sources.names) return fail(QM_ERR_TW_NO_SOURCE_LIST, 0, QM_SCAN_ONE_POINT);
    const std::vector<source_name>& names = *state.sources.names;
    if (state.sources.next + 1 < std::ssize(names)) {
        ++state.sources.next;
        write_text(name, str32_size, names[state.sources.next].data());
    }
    return {};
}

/// The numbers of a version text such as "1,7,0,3" or "1.7.0.3".
Status version_numbers_read(std::string_view text, int32_t& major, int32_t& minor) {
    const auto number_at = [&](size_t& position, int32_t& value) {
        while (position < text.size() && (text[position] == ' ' || text[position] == ',' || text[position] == '.')) {
            ++position;
        }
        const auto parsed = std::from_chars(text.data() + position, text.data() + text.size(), value);
        if (parsed.ec != std::errc()) return false;
        position = static_cast<size_t>(parsed.ptr - text.data());
        return true;
    };
    size_t position = 0;
    if (!number_at(position, major)) return fail(QM_ERR_TW_FILE_VERSION, 0, QM_SCAN_VERSION_MAJOR);
    if (!number_at(position, minor)) return fail(QM_ERR_TW_FILE_VERSION, 0, QM_SCAN_VERSION_MINOR);
    return {};
}

Status manager_version_get(int32_t* major, int32_t* minor) {
    QM_TRY(write_required(major, 0));
    QM_TRY(write_required(minor, 0));
    const std::string path = tw_manager_path();
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return fail(QM_ERR_TW_LIBRARY_MISSING);

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (size == 0) return fail(QM_ERR_TW_FILE_VERSION, 0, QM_SCAN_VERSION_SIZE);
    auto block = QM_TRY(buffer<uint8_t>::create(size));
    if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data())) {
        return fail(QM_ERR_TW_FILE_VERSION, 0, QM_SCAN_VERSION_BLOCK);
    }

    void* found = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &found, &length) || length < 4) {
        return fail(QM_ERR_TW_FILE_VERSION, 0, QM_SCAN_VERSION_TRANSLATION);
    }
    const auto* translation = static_cast<const WORD*>(found);
    char key[64];
    std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\FileVersion", translation[0], translation[1]);
    if (!VerQueryValueA(block.data(), key, &found, &length) || length == 0) {
        return fail(QM_ERR_TW_FILE_VERSION, 0, QM_SCAN_VERSION_TEXT);
    }
    const auto* text = static_cast<const char*>(found);
    int32_t numbers[2] = {};
    const Status read = version_numbers_read({text, strnlen(text, length)}, numbers[0], numbers[1]);
    *major = numbers[0];
    *minor = numbers[1];
    return read;
}

}  // namespace

Status scan_source_select(QM_HWND window) {
    return with_twain_state([&](TW_state& state) { return source_select(state, window); });
}

QM_API int32_t QM_CALL QM_scan_source_select(QM_HWND window) {
    return framed([&] { return scan_source_select(window); });
}

QM_API int32_t QM_CALL QM_scan_get_default_DS(QM_HWND window, char* name) {
    return framed(
        [&] { return with_twain_state([&](TW_state& state) { return default_source_get(state, window, name); }); });
}

QM_API int32_t QM_CALL QM_scan_get_first_DS(QM_HWND window, char* name) {
    return framed(
        [&] { return with_twain_state([&](TW_state& state) { return first_source_get(state, window, name); }); });
}

QM_API int32_t QM_CALL QM_scan_get_next_DS(QM_HWND window, char* name) {
    return framed(
        [&] { return with_twain_state([&](TW_state& state) { return next_source_get(state, window, name); }); });
}

QM_API int32_t QM_CALL QM_scan_driver_info_get(int32_t* major, int32_t* minor) {
    return framed([&] { return with_twain_state([&](TW_state&) { return manager_version_get(major, minor); }); });
}

}  // namespace qm
