// Block helpers in AVX2, for the *_avx2.cpp files alone.
#pragma once

#include <immintrin.h>

#include <algorithm>

#include "codecs/jpeg/block.hpp"

namespace qm::jpeg {

/// Sixteen coefficients to a vector, where the SSE2 form takes eight.
inline position_set nonzero_positions_avx2(const block& coefficients) {
    const auto zero_bits = [&](int first) {
        // Packing works within each half of a vector, so each vector takes eight coefficients to each half: the
        // packed bytes are then in order without a move across the halves, which would make the mask wait longer.
        const auto load = [&](int at) {
            const auto* source = reinterpret_cast<const __m128i*>(coefficients.data() + at);
            return _mm256_cmpeq_epi16(_mm256_loadu2_m128i(source + 2, source), _mm256_setzero_si256());
        };
        const __m256i zeros = _mm256_packs_epi16(load(first), load(first + 8));
        return static_cast<uint32_t>(_mm256_movemask_epi8(zeros));
    };
    return ~(position_set{zero_bits(32)} << 32 | zero_bits(0));
}

/// The first `count` members of the set, up to 32 of them.
inline position_set first_members(position_set set, int count) {
#ifdef __x86_64__
    return _pdep_u64((position_set{1} << count) - 1, set);
#else
    // 32-bit code deposits into each half in turn.
    const auto low = static_cast<uint32_t>(set);
    const int in_low = std::min(count, std::popcount(low));
    const uint32_t low_members = _pdep_u32(static_cast<uint32_t>((uint64_t{1} << in_low) - 1), low);
    const uint32_t high_members =
        _pdep_u32(static_cast<uint32_t>((uint64_t{1} << (count - in_low)) - 1), static_cast<uint32_t>(set >> 32));
    return position_set{high_members} << 32 | low_members;
#endif
}

}  // namespace qm::jpeg
