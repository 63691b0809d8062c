#include <immintrin.h>

#include "codecs/deflate/checksums.hpp"

namespace qm {
namespace {

constexpr size_t row_bytes = 32;
/// The sums of the bytes before each row grow with the square of the number of rows, and their total must stay within
/// 32 bits.
constexpr size_t rows_before_overflow = 512;

uint32_t lane_sum(__m256i lanes) {
    __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(lanes), _mm256_extracti128_si256(lanes, 1));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(sum));
}

}  // namespace

/// A row of 32 bytes adds each byte to the weighted sum once for every byte from it to the end of the row, and the
/// plain sum before the row once for every byte of the row.
uint32_t adler32_update_avx2(uint32_t adler, const_bytes data) {
    uint64_t plain = adler & 0xFFFF;
    uint64_t weighted = adler >> 16;
    const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                                             13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m256i ones = _mm256_set1_epi16(1);
    while (const size_t rows = std::min(data.size() / row_bytes, rows_before_overflow)) {
        __m256i sums = _mm256_setzero_si256();
        __m256i earlier_sums = _mm256_setzero_si256();
        __m256i products = _mm256_setzero_si256();
        for (size_t row = 0; row < rows; ++row) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data.data() + row * row_bytes));
            earlier_sums = _mm256_add_epi32(earlier_sums, sums);
            sums = _mm256_add_epi32(sums, _mm256_sad_epu8(bytes, _mm256_setzero_si256()));
            products = _mm256_add_epi32(products, _mm256_madd_epi16(_mm256_maddubs_epi16(bytes, weights), ones));
        }
        weighted += plain * rows * row_bytes + uint64_t{lane_sum(earlier_sums)} * row_bytes + lane_sum(products);
        plain += lane_sum(sums);
        plain %= adler32_modulus;
        weighted %= adler32_modulus;
        data = data.subspan(rows * row_bytes);
    }
    return adler32_finish(plain, weighted, data);
}

}  // namespace qm
