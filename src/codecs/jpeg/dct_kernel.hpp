// The arithmetic that the scalar and the vector transforms share. A Lane is a uint32_t or a vector of them: unsigned,
// because the coefficients of a damaged file overflow, and must then wrap.
#pragma once

#include "codecs/jpeg/block.hpp"

namespace qm::jpeg {

/// 0.707107, 0.382683, 0.541196 and 1.306563 in fixed point.
struct dct_constants {
    uint32_t c1, c2, c3, c4;
    int shift;
};

inline constexpr dct_constants inverse_8_constants{362, 195, 277, 668, 9};
inline constexpr dct_constants inverse_12_constants{45, 24, 34, 83, 6};
inline constexpr dct_constants forward_8_constants{2896, 1567, 2216, 5351, 12};
inline constexpr dct_constants forward_12_constants{181, 97, 138, 334, 8};

/// The constants to 11 bits are all multiples of 4. Cancelling that keeps the products of sharp patterns in 32 bits.
inline constexpr dct_constants inverse_8_mmx_constants{1448 / 4, 784 / 4, 1108 / 4, 2676 / 4, 11 - 2};

// The fractional bits that samples have inside the transforms.
inline constexpr int inverse_8_fraction = 10;
inline constexpr int inverse_12_fraction = 7;
inline constexpr int forward_8_fraction = 6;
inline constexpr int forward_12_fraction = 2;

using scale_table = std::array<uint32_t, block_size>;

/// The factors that the kernels leave out, times `unit`, in row-major order.
constexpr scale_table make_scale_table(uint32_t unit) {
    // 1, then sqrt(2) * cos(k * pi / 16)
    constexpr std::array<double, block_side> gains{1.0, 1.3870398453221475, 1.3065629648763766, 1.1758756024193588,
                                                   1.0, 0.7856949583871023, 0.5411961001461971, 0.2758993792829431};
    scale_table table{};
    for (size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<uint32_t>(unit / (gains[i / block_side] * gains[i % block_side]));
    }
    table[4 * block_side + 4] = unit - 1;  // one too few, but the pixels of every stored file depend on it
    return table;
}

inline constexpr scale_table forward_8_descale = make_scale_table(512);
inline constexpr int forward_8_descale_shift = 12;

/// An arithmetic shift.
template <class Lane>
[[gnu::always_inline]] inline Lane shifted_right(Lane value, int count) {
    if constexpr (sizeof(Lane) == sizeof(int32_t)) {
        return static_cast<Lane>(static_cast<int32_t>(value) >> count);
    } else {
        using signed_lane = decltype(value < Lane{});  // comparing vectors gives their signed twin
        return std::bit_cast<Lane>(std::bit_cast<signed_lane>(value) >> count);
    }
}

/// A signed division by a power of two, towards zero.
template <class Lane>
[[gnu::always_inline]] inline Lane divided(Lane value, int shift) {
    return shifted_right(value + (shifted_right(value, 31) & ((1U << shift) - 1)), shift);
}

template <class Lane>
using line = std::array<Lane, block_side>;

template <dct_constants K, class Lane>
[[gnu::always_inline]] inline line<Lane> inverse_kernel(const line<Lane>& x) {
    const Lane e0 = x[0] + x[4];
    const Lane e1 = x[0] - x[4];
    const Lane p = shifted_right((x[2] - x[6]) * K.c1, K.shift);
    const Lane e2 = x[2] + x[6] + p;
    const line<Lane> even{e0 + e2, e1 + p, e1 - p, e0 - e2};

    const Lane a = x[1] - x[7];
    const Lane b = x[5] - x[3];
    const Lane s17 = x[1] + x[7];
    const Lane s35 = x[3] + x[5];
    const Lane q = shifted_right((s17 - s35) * K.c1, K.shift);
    const Lane r = shifted_right((a + b) * K.c2, K.shift);
    const Lane m = shifted_right(a * K.c4, K.shift) - r;
    const Lane n = shifted_right(b * K.c3, K.shift) + r;
    const line<Lane> odd{s17 + s35 + m, m + q, n + q, n};

    return {even[0] + odd[0], even[1] + odd[1], even[2] + odd[2], even[3] + odd[3],
            even[3] - odd[3], even[2] - odd[2], even[1] - odd[1], even[0] - odd[0]};
}

template <dct_constants K, class Lane>
[[gnu::always_inline]] inline line<Lane> forward_kernel(const line<Lane>& x) {
    const line<Lane> sums{x[0] + x[7], x[1] + x[6], x[2] + x[5], x[3] + x[4]};
    const Lane e10 = sums[0] + sums[3];
    const Lane e11 = sums[1] + sums[2];
    const Lane e13 = sums[0] - sums[3];
    const Lane z1 = shifted_right((sums[1] - sums[2] + e13) * K.c1, K.shift);

    const line<Lane> differences{x[0] - x[7], x[1] - x[6], x[2] - x[5], x[3] - x[4]};
    const Lane o10 = differences[3] + differences[2];
    const Lane o12 = differences[1] + differences[0];
    const Lane w = shifted_right((o12 - o10) * K.c2, K.shift);
    const Lane g = shifted_right(-o10 * K.c3, K.shift) + w;
    const Lane h = shifted_right(o12 * K.c4, K.shift) - w;
    const Lane z3 = shifted_right((differences[2] + differences[1]) * K.c1, K.shift);
    const Lane z11 = differences[0] + z3;
    const Lane z13 = differences[0] - z3;

    return {e10 + e11, z11 + h, e13 + z1, z13 + g, e10 - e11, z13 - g, e13 - z1, z11 - h};
}

// The last step of each transform. The inverse ones give samples that are centred on 0 and not yet clamped.

template <class Lane>
[[gnu::always_inline]] inline Lane inverse_8_descaled(Lane value) {
    return divided(value + (1U << (inverse_8_fraction - 1)), inverse_8_fraction);
}

template <class Lane>
[[gnu::always_inline]] inline Lane inverse_8_mmx_descaled(Lane value) {
    return shifted_right(value, inverse_8_fraction);
}

template <class Lane>
[[gnu::always_inline]] inline Lane forward_8_descaled(Lane value, Lane factor) {
    const Lane scaled = shifted_right(value * factor, forward_8_descale_shift);
    return shifted_right(scaled + (1U << (forward_8_fraction - 1)), forward_8_fraction);
}

}  // namespace qm::jpeg
