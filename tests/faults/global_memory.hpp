// The system's global memory, which the library's clipboard blocks come from and its own allocator does not reach:
// the n-th allocation that the library's code asks of it can be made to fail.
#pragma once

#include <cstdint>

namespace qm::test {

/// From now on the `number`-th allocation fails, counting from this call; 0 lets every one succeed.
void refuse_global_allocation(int32_t number);

/// The allocations asked for since the last refuse_global_allocation.
int32_t global_allocation_count();

}  // namespace qm::test
