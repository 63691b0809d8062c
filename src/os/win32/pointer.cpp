#include "os/pointer.hpp"

#include <windows.h>

#include <cstdint>

namespace qm {

// Asking about the pages, unlike trying them, raises no exception and disarms no guard page of a stack.
bool OS_pointer_is_readable(const void* address, size_t size) {
    const auto first = reinterpret_cast<uintptr_t>(address);
    MEMORY_BASIC_INFORMATION pages{};
    for (uintptr_t at = first; at - first < size;
         at = reinterpret_cast<uintptr_t>(pages.BaseAddress) + pages.RegionSize) {
        if (!VirtualQuery(reinterpret_cast<const void*>(at), &pages, sizeof pages)) return false;
        if (pages.State != MEM_COMMIT || (pages.Protect & (PAGE_NOACCESS | PAGE_EXECUTE | PAGE_GUARD))) return false;
    }
    return true;
}

}  // namespace qm
