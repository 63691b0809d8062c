/*
 * Puts the built scripted manager into the Windows directory, loads it from there and hands its
 * control functions to tests. The first scripted_scanner of the process notes the file and the
 * Wine override it finds, installs its own, and registers a handler that restores both at exit.
 * The constructor then loads the library, looks up its exports and resets the script; the other
 * methods call through those pointers, which hold only while the library is loaded. The session
 * lives in the library, so constructing a second scanner also resets what the first one set up.
 */
#include "support/scripted_scanner.hpp"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace qm::test {
namespace {

// The result keeps its trailing separator, so callers append names directly. A path without any
// separator gives an empty string, since npos + 1 is 0.
std::string folder_of_program() {
    char name[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, name, MAX_PATH);
    std::string path(name, length);
    return path.substr(0, path.find_last_of("\\/") + 1);
}

constexpr char overrides_key[] = "Software\\Wine\\DllOverrides";
constexpr char manager_module[] = "twain_32";

/// What the prefix held before the tests installed their manager, put back when the program ends.
struct previous_installation {
    // The flags are kept apart from the contents so that an empty file or value is restored as
    // empty, not removed.
    bool had_file = false;
    std::vector<char> file;
    bool had_override = false;
    std::string override_value;
};

previous_installation& previous() {
    // Built on the first call, which comes before atexit in install(). Exit work runs in reverse
    // order, so this object is still alive when put_back reads it.
    static previous_installation kept;
    return kept;
}

void keep_what_was_there() {
    previous_installation& kept = previous();
    if (std::ifstream old(scripted_manager_path(), std::ios::binary); old) {
        kept.had_file = true;
        kept.file.assign(std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>());
    }
    char value[256] = "";
    // Goes in as the buffer size in bytes, terminator included.
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_CURRENT_USER, overrides_key, manager_module, RRF_RT_REG_SZ, nullptr, value, &size) ==
        ERROR_SUCCESS) {
        kept.had_override = true;
        kept.override_value = value;
    }
}

// A null value removes the entry. If the key can't be opened or created, the function returns
// without a report.
void set_override(const char* value) {
    HKEY overrides = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, overrides_key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &overrides, nullptr) !=
        ERROR_SUCCESS)
        return;
    if (value != nullptr) {
        // The stored size of a string value counts its terminating zero.
        RegSetValueExA(overrides, manager_module, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                       static_cast<DWORD>(std::strlen(value) + 1));
    } else {
        RegDeleteValueA(overrides, manager_module);
    }
    RegCloseKey(overrides);
}

// Windows won't replace or delete a library that is still loaded, so the manager has to be
// released before this runs.
void put_back() {
    const previous_installation& kept = previous();
    if (kept.had_file) {
        std::ofstream(scripted_manager_path(), std::ios::binary).write(kept.file.data(), std::ssize(kept.file));
    } else {
        DeleteFileA(scripted_manager_path().c_str());
    }
    set_override(kept.had_override ? kept.override_value.c_str() : nullptr);
}

void install() {
    // A static initialiser runs once per process, so later scanners reuse the installed file.
    static const bool installed = [] {
        // Must come before both the override and the copy, which replace what it records.
        keep_what_was_there();
        // Wine has a source manager of its own, which it would load in place of a file of that name.
        set_override("native");
        // Registered ahead of the copy, so that the override is undone even if copying throws.
        std::atexit(put_back);
        const std::string built = folder_of_program() + "scanner\\TWAIN_32.DLL";
        if (CopyFileA(built.c_str(), scripted_manager_path().c_str(), FALSE) == 0)
            throw std::runtime_error("cannot install " + built + " as " + scripted_manager_path());
        return true;
    }();
    static_cast<void>(installed);
}

/// Through the function type that converts to every other without a warning.
template <class F>
F function_at(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The type is deduced from the pointer passed in, so each member's declaration decides the
// signature; the compiler can't check it against the export.
template <class F>
void find(HMODULE module, F& function, const char* name) {
    function = function_at<F>(module, name);
    if (function == nullptr) throw std::runtime_error(std::string("the scripted manager lacks ") + name);
}

}  // namespace

std::string scripted_manager_path() {
    char folder[MAX_PATH];
    const UINT length = GetWindowsDirectoryA(folder, MAX_PATH);
    std::string path(folder, length);
    if (path.empty() || path.back() != '\\') path += '\\';
    return path + "TWAIN_32.DLL";
}

scripted_scanner::scripted_scanner() {
    install();
    module_ = LoadLibraryA(scripted_manager_path().c_str());
    if (module_ == nullptr) throw std::runtime_error("cannot load " + scripted_manager_path());
    // The entry point is looked up by ordinal 1, not by name; MAKEINTRESOURCEA packs the number
    // into the name argument.
    entry_ = function_at<entry_function>(module_, MAKEINTRESOURCEA(1));
    if (entry_ == nullptr) throw std::runtime_error("the scripted manager has no export 1");
    find(module_, reset_, scripted::reset_name);
    find(module_, set_, scripted::set_name);
    find(module_, source_add_, scripted::source_add_name);
    find(module_, capability_, scripted::capability_name);
    find(module_, capability_remove_, scripted::capability_remove_name);
    find(module_, capability_get_, scripted::capability_get_name);
    find(module_, failure_, scripted::failure_name);
    find(module_, page_data_, scripted::page_data_name);
    find(module_, call_count_, scripted::call_count_name);
    find(module_, call_get_, scripted::call_get_name);
    find(module_, state_, scripted::state_name);
    find(module_, application_, scripted::application_name);
    // The library may already be loaded in this process and still hold an earlier script and
    // record.
    reset_();
}

scripted_scanner::~scripted_scanner() { release(); }

scripted::capability scripted_scanner::capability(uint16_t cap) const {
    // Zeroed first, so fields that the library leaves alone read as 0.
    scripted::capability defined{};
    capability_get_(cap, &defined);
    return defined;
}

// Returns copies, which stay usable after the library is released.
std::vector<scripted::call> scripted_scanner::calls() const {
    std::vector<scripted::call> all(static_cast<size_t>(call_count_()));
    for (size_t i = 0; i < all.size(); ++i) call_get_(static_cast<int32_t>(i), &all[i]);
    return all;
}

std::vector<scripted::call> scripted_scanner::calls(uint32_t group, uint16_t data, uint16_t message) const {
    std::vector<scripted::call> chosen;
    for (const scripted::call& made : calls())
        if (made.group == group && made.data == data && made.message == message) chosen.push_back(made);
    return chosen;
}

scripted::TW_IDENTITY scripted_scanner::application() const {
    scripted::TW_IDENTITY identity{};
    application_(&identity);
    return identity;
}

bool scripted_scanner::release() {
    if (module_ == nullptr) return true;
    // The member is cleared as the library is freed, so a later release() or the destructor won't
    // free it twice.
    FreeLibrary(std::exchange(module_, nullptr));
    // Freeing drops one reference. The result is false while something else in the process, such
    // as the code under test, still holds the manager loaded.
    return GetModuleHandleA(scripted_manager_path().c_str()) == nullptr;
}

}  // namespace qm::test
