#include "core/random.hpp"

#include <atomic>

namespace qm {
namespace {

constinit std::atomic<uint32_t> state = 1;

}  // namespace

int32_t random_next() {
    constexpr uint32_t multiplier = 214013;
    constexpr uint32_t increment = 2531011;

    // Two threads that draw at once may get the same value, which no effect minds.
    const uint32_t next = state.load(std::memory_order_relaxed) * multiplier + increment;
    state.store(next, std::memory_order_relaxed);
    return static_cast<int32_t>(next >> 16) & random_max;
}

void random_seed(uint32_t seed) { state.store(seed, std::memory_order_relaxed); }

}  // namespace qm
