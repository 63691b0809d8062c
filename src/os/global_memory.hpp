// The memory that large blocks come from, and that a caller frees after QM_image_export_DIB: locked moveable global
// memory on Windows, the C heap elsewhere.
#pragma once

#include <cstddef>

namespace qm {

/// Null when memory runs out.
void* OS_global_alloc(size_t size, bool zeroed);

/// Null when memory runs out; the old block is then untouched.
void* OS_global_realloc(void* address, size_t size);

void OS_global_free(void* address);

}  // namespace qm
