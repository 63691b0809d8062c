#pragma once

#include <cstddef>

namespace qm {

/// Whether the process may read `size` bytes, at least 1, from an address that a caller gave. Safe for any value.
bool OS_pointer_is_readable(const void* address, size_t size);

}  // namespace qm
