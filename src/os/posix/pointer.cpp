#include "os/pointer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

namespace qm {

// The system refuses to write a byte that the process may not read, so one byte of each page goes through a pipe.
bool OS_pointer_is_readable(const void* address, size_t size) {
    if (!address) return false;

    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return true;  // with no way to ask, the caller is trusted

    const auto page_size = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<uintptr_t>(address);
    bool is_readable = true;
    for (uintptr_t at = first; is_readable && at - first < size; at += page_size - at % page_size) {
        char byte = 0;
        is_readable = write(ends[1], reinterpret_cast<const void*>(at), 1) == 1 && read(ends[0], &byte, 1) == 1;
    }
    for (const int end : ends) close(end);
    return is_readable;
}

}  // namespace qm
