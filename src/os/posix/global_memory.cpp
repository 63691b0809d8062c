#include "os/global_memory.hpp"

#include <cstdlib>

namespace qm {

void* OS_global_alloc(size_t size, bool zeroed) { return zeroed ? std::calloc(size, 1) : std::malloc(size); }

void* OS_global_realloc(void* address, size_t size) { return std::realloc(address, size); }

void OS_global_free(void* address) { std::free(address); }

}  // namespace qm
