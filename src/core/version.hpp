#pragma once

#include <cstdint>

namespace qm {

inline constexpr int32_t version_major = 10;
inline constexpr int32_t version_minor = 1;
inline constexpr int32_t version_update = 20;

}  // namespace qm
