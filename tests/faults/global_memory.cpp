#include "faults/global_memory.hpp"

#include <windows.h>

namespace qm::test {
namespace {

// The import through which the library's code calls the system is replaced here, as the test holds that code.
using global_alloc_function = decltype(&GlobalAlloc);
int32_t allocations = 0;
int32_t refused_allocation = 0;

HGLOBAL WINAPI counted_global_alloc(UINT flags, SIZE_T size) {
    static const auto system_function = reinterpret_cast<global_alloc_function>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GlobalAlloc")));
    if (refused_allocation > 0 && ++allocations == refused_allocation) return nullptr;
    return system_function(flags, size);
}

}  // namespace

void refuse_global_allocation(int32_t number) {
    allocations = 0;
    refused_allocation = number;
}

int32_t global_allocation_count() { return allocations; }

}  // namespace qm::test

extern "C" {
#if defined(_WIN64)
qm::test::global_alloc_function imported_global_alloc __asm__("__imp_GlobalAlloc") = qm::test::counted_global_alloc;
#else
qm::test::global_alloc_function imported_global_alloc __asm__("__imp__GlobalAlloc@8") = qm::test::counted_global_alloc;
#endif
}
