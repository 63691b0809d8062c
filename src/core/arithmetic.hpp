// Small arithmetic that is defined for every input.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace qm {

/// For a dividend of 0 or more and a divisor above 0.
template <std::integral T>
constexpr T divide_rounding_up(T dividend, std::type_identity_t<T> divisor) {
    return dividend / divisor + (dividend % divisor != 0);
}

/// The nearest value that T can hold.
template <std::integral T>
constexpr T saturated(int64_t value) {
    static_assert(sizeof(T) < sizeof(int64_t));
    return static_cast<T>(std::clamp<int64_t>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

/// Rounds towards zero. What T cannot hold becomes its nearest value, and NaN becomes 0.
template <std::integral T = int32_t>
constexpr T truncated(double value) {
    static_assert(sizeof(T) < sizeof(int64_t));
    if (value != value) return 0;
    return static_cast<T>(std::clamp<double>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

}  // namespace qm
