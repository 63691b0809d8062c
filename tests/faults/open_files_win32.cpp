#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <new>
#include <string>

#include "faults/open_files.hpp"

namespace qm::test {
namespace {

// Wine answers GetProcessHandleCount with 0, so the handles are found one by one. A new handle takes the lowest free
// value, a multiple of 4, so a long run of values that are no handles ends the table.
constexpr uintptr_t handle_step = 4;
constexpr uintptr_t values_past_the_last = 64;

/// Visits the handles of files, pipes and devices: the system makes other objects (mutexes, semaphores) for itself
/// on first use of its services, at whatever moment that comes, and keeps them.
void for_each_open_handle(const std::function<void(HANDLE)>& visit) {
    // The runtime opens handles of its own at the first exception thrown, and keeps them: one is thrown before any
    // count.
    [[maybe_unused]] static const bool has_thrown = [] {
        try {
            throw std::bad_alloc();
        } catch (const std::bad_alloc&) {
            return true;
        }
    }();
    uintptr_t last = 0;
    for (uintptr_t value = handle_step; value <= last + values_past_the_last * handle_step; value += handle_step) {
        const auto handle = reinterpret_cast<HANDLE>(value);
        DWORD flags = 0;
        if (!GetHandleInformation(handle, &flags)) continue;
        last = value;
        if (GetFileType(handle) != FILE_TYPE_UNKNOWN) visit(handle);
    }
}

}  // namespace

size_t open_file_count() {
    size_t count = 0;
    for_each_open_handle([&](HANDLE) { ++count; });
    return count;
}

std::string open_files_shown() {
    std::string shown;
    for_each_open_handle([&](HANDLE handle) {
        char name[MAX_PATH] = "";
        if (GetFileType(handle) != FILE_TYPE_DISK || !GetFinalPathNameByHandleA(handle, name, MAX_PATH, 0)) {
            std::snprintf(name, sizeof name, "handle %p", handle);
        }
        shown += std::string(" ") + name;
    });
    return shown;
}

}  // namespace qm::test
