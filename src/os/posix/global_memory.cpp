#include "os/global_memory.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace qm {
namespace {

constexpr uintptr_t huge_page_size = uintptr_t{2} << 20;
constexpr size_t least_advised_size = size_t{64} << 20;

/// A picture of hundreds of megabytes is often read a few rows at a time, with its rows far apart, as when a window
/// shows a part of it: in pages of 2 MiB those rows need far fewer address translations. A block this large is a
/// mapping of its own, so the advice reaches nothing else; where the system cannot follow it, nothing changes.
void advise_huge_pages(void* address, size_t size) {
    if (!address || size < least_advised_size) return;
    const auto start = reinterpret_cast<uintptr_t>(address);
    const uintptr_t first = (start + huge_page_size - 1) & ~(huge_page_size - 1);
    const uintptr_t end = (start + size) & ~(huge_page_size - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace

void* OS_global_alloc(size_t size, bool zeroed) {
    void* address = zeroed ? std::calloc(size, 1) : std::malloc(size);
    advise_huge_pages(address, size);
    return address;
}

void* OS_global_realloc(void* address, size_t size) {
    void* moved = std::realloc(address, size);
    advise_huge_pages(moved, size);
    return moved;
}

void OS_global_free(void* address) { std::free(address); }

}  // namespace qm
