#include "os/global_memory.hpp"

#include <windows.h>

namespace qm {

void* OS_global_alloc(size_t size, bool zeroed) {
    HGLOBAL handle = GlobalAlloc(zeroed ? GMEM_MOVEABLE | GMEM_ZEROINIT : GMEM_MOVEABLE, size);
    return handle ? GlobalLock(handle) : nullptr;
}

void* OS_global_realloc(void* address, size_t size) {
    // The block stays locked, so that a failure cannot leave it somewhere else; GMEM_MOVEABLE lets it move all the
    // same.
    HGLOBAL handle = GlobalReAlloc(GlobalHandle(address), size, GMEM_MOVEABLE);
    if (!handle) return nullptr;
    void* moved = GlobalLock(handle);
    GlobalUnlock(handle);
    return moved;
}

void OS_global_free(void* address) {
    HGLOBAL handle = GlobalHandle(address);
    GlobalUnlock(handle);
    GlobalFree(handle);
}

}  // namespace qm
