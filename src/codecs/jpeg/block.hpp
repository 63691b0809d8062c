// The 8 x 8 block of ITU-T T.81. Coefficients are in zig-zag order where they are coded; the inverse transforms take
// them in row-major order, into which the sequential decoder puts them as it goes.
#pragma once

#include <emmintrin.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace qm::jpeg {

inline constexpr int block_side = 8;
inline constexpr int block_size = block_side * block_side;
inline constexpr int last_position = block_size - 1;

/// The most bytes that the coded data of one block can take, 64 codes of 16 bits with 16 more bits each, and room
/// behind them for a register that is loaded or stored whole.
inline constexpr size_t coded_block_reach = 320;

/// Quantised coefficients.
using block = std::array<int16_t, block_size>;
using quant_table = std::array<uint16_t, block_size>;

/// The row-major index of each zig-zag position (Figure A.6).
inline constexpr auto zigzag = [] {
    std::array<uint8_t, block_size> order{};
    size_t next = 0;
    for (int diagonal = 0; diagonal < 2 * block_side - 1; ++diagonal) {
        for (int step = 0; step <= diagonal; ++step) {
            const int row = diagonal % 2 == 1 ? step : diagonal - step;
            const int column = diagonal - row;
            if (row < block_side && column < block_side)
                order[next++] = static_cast<uint8_t>(row * block_side + column);
        }
    }
    return order;
}();

/// Zig-zag positions, one bit each. The coders step from one member to the next and never visit the zeros between.
using position_set = uint64_t;

/// For positions from 0 to 63; empty when `last` is below `first`.
constexpr position_set positions(int first, int last) {
    return (~position_set{0} << first) & (~position_set{0} >> (last_position - last));
}

/// The set must not be empty.
constexpr int first_of(position_set set) {
    if constexpr (sizeof(size_t) >= sizeof set) return __builtin_ctzll(set);
    // In 32-bit code the form above is a library call.
    const auto low = static_cast<uint32_t>(set);
    return low != 0 ? __builtin_ctz(low) : 32 + __builtin_ctz(static_cast<uint32_t>(set >> 32));
}

constexpr position_set without_first(position_set set) { return set & (set - 1); }

/// The positions whose magnitude is at least `threshold`, which is 1 or more.
inline position_set positions_reaching(const block& coefficients, int threshold) {
    const __m128i above = _mm_set1_epi16(static_cast<int16_t>(threshold - 1));
    const __m128i below = _mm_set1_epi16(static_cast<int16_t>(1 - threshold));
    const auto reaching = [&](int first) {
        const __m128i values = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients.data() + first));
        return _mm_or_si128(_mm_cmpgt_epi16(values, above), _mm_cmplt_epi16(values, below));
    };
    position_set set = 0;
    for (int first = 0; first < block_size; first += 2 * block_side) {
        const int bits = _mm_movemask_epi8(_mm_packs_epi16(reaching(first), reaching(first + block_side)));
        set |= static_cast<position_set>(bits) << first;
    }
    return set;
}

inline position_set nonzero_positions(const block& coefficients) { return positions_reaching(coefficients, 1); }

// An AC symbol is a run of zeros in its high half and a size in its low half. These two have size 0.
inline constexpr int end_of_block = 0x00;
inline constexpr int sixteen_zeros = 0xF0;
inline constexpr int longest_run = 15;

}  // namespace qm::jpeg
