#include <immintrin.h>

#include "codecs/jpeg/block_coder.hpp"

namespace qm::jpeg {
namespace {

/// Sixteen coefficients to a vector, where the SSE2 form takes eight.
position_set nonzero_positions_avx2(const block& coefficients) {
    const auto zero_bits = [&](int first) {
        const auto load = [&](int at) {
            const __m256i values = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(coefficients.data() + at));
            return _mm256_cmpeq_epi16(values, _mm256_setzero_si256());
        };
        // Packing works within each half of a vector, which leaves the middle quarters swapped.
        const __m256i zeros = _mm256_packs_epi16(load(first), load(first + 16));
        return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_permute4x64_epi64(zeros, 0xD8)));
    };
    return ~(position_set{zero_bits(32)} << 32 | zero_bits(0));
}

}  // namespace

void jpg_mcu_row_write_avx2(JPG_bit_writer& writer, const scan_order& order, const scan_header& scan,
                            const planes<block>& blocks, int32_t mcu_row, dc_predictors& predictors) {
    code_mcu_row<nonzero_positions_avx2>(writer, order, scan, blocks, mcu_row, predictors);
}

}  // namespace qm::jpeg
