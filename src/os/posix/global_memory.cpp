#include "os/global_memory.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace qm {
namespace {

constexpr size_t huge_page_size = size_t{2} << 20;
constexpr size_t least_advised_size = size_t{8} << 20;

/// A large block is usually a picture, which is either new memory that the system hands over a page at a time (a
/// picture of 18 MB is 4,400 faults of 4 KiB pages, which can cost more than writing it), or is read a few rows at a
/// time with its rows far apart, as when a window shows a part of it or a turn writes down its columns. In pages of
/// 2 MiB both need far fewer faults and address translations. Only the whole huge pages inside the block are advised,
/// so the advice reaches nothing else; where the system cannot follow it, nothing changes. The block is not aligned
/// to a huge page for this: the C heap maps an aligned block of this size anew each time, where it keeps a plain one
/// for the next allocation of its size.
void advise_huge_pages(void* address, size_t size) {
    if (!address || size < least_advised_size) return;
    const auto start = reinterpret_cast<uintptr_t>(address);
    const uintptr_t first = (start + huge_page_size - 1) & ~uintptr_t{huge_page_size - 1};
    const uintptr_t end = (start + size) & ~uintptr_t{huge_page_size - 1};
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
