// The generator behind noise, twist, diffuse, dithered rotation and wipes. It is the library's own, so that it gives
// the same sequence in every build and leaves the caller's rand() alone.
#pragma once

#include <cstdint>

namespace qm {

inline constexpr int32_t random_max = 32767;

/// The next value, 0 to random_max.
int32_t random_next();

void random_seed(uint32_t seed);

}  // namespace qm
