#include <immintrin.h>

#include <array>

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

/// The CRC's polynomial with its highest power, x^32, in the plain order: the lowest bit stands for x^0.
constexpr uint64_t crc_polynomial = 0x104C11DB7;

/// x to the given power, modulo the polynomial, in the plain order.
constexpr uint64_t power_of_x(uint32_t exponent) {
    uint64_t remainder = 1;
    for (uint32_t i = 0; i < exponent; ++i) {
        remainder <<= 1;
        if (remainder >> 32 & 1) remainder ^= crc_polynomial;
    }
    return remainder;
}

/// A register of 16 bytes holds the highest power in its lowest bit, as the CRC takes the bits of each byte. A
/// carry-less product of a 64-bit half with a factor of 33 bits in that order lands 32 powers lower than the half's
/// own place, which the factor makes up for.
constexpr uint64_t fold_factor(uint32_t exponent) {
    const uint64_t remainder = power_of_x(exponent);
    uint64_t factor = 0;
    for (uint32_t power = 0; power < 32; ++power) factor |= (remainder >> power & 1) << (32 - power);
    return factor;
}

constexpr size_t block_bytes = 16;
constexpr size_t lanes = 4;
constexpr size_t group_bytes = lanes * block_bytes;

/// What moves a register of 16 bytes the given number of bits on, into a block that far behind it: its lower half
/// holds the higher powers.
template <uint32_t Distance>
__m128i fold_factors() {
    constexpr uint64_t for_lower_half = fold_factor(Distance + 32);
    constexpr uint64_t for_upper_half = fold_factor(Distance - 32);
    return _mm_set_epi64x(static_cast<int64_t>(for_upper_half), static_cast<int64_t>(for_lower_half));
}

/// A value of at most 96 bits that leaves the same remainder as the register moved on.
__m128i fold(__m128i bits, __m128i factors) {
    return _mm_xor_si128(_mm_clmulepi64_si128(bits, factors, 0x00), _mm_clmulepi64_si128(bits, factors, 0x11));
}

__m128i load_block(const uint8_t* data) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data)); }

}  // namespace

/// The register's remainder is taken only at the end: until then the leading block of each lane is folded into the
/// block one group of lanes behind it, which leaves the remainder of the whole unchanged. The last 16 bytes that this
/// leaves are fed to a clear register, which gives the same result as the data that they stand for.
uint32_t crc32_update_avx2(uint32_t crc, const_bytes data) {
    if (data.size() < 2 * group_bytes) return crc32_update_portable(crc, data);
    __m128i registers[lanes];
    for (size_t lane = 0; lane < lanes; ++lane) registers[lane] = load_block(data.data() + lane * block_bytes);
    registers[0] = _mm_xor_si128(registers[0], _mm_cvtsi32_si128(static_cast<int>(crc)));
    data = data.subspan(group_bytes);

    const __m128i by_group = fold_factors<8 * group_bytes>();
    const __m128i by_block = fold_factors<8 * block_bytes>();
    for (; data.size() >= group_bytes; data = data.subspan(group_bytes)) {
        for (size_t lane = 0; lane < lanes; ++lane) {
            registers[lane] = _mm_xor_si128(fold(registers[lane], by_group), load_block(&data[lane * block_bytes]));
        }
    }
    __m128i bits = registers[0];
    for (size_t lane = 1; lane < lanes; ++lane) bits = _mm_xor_si128(fold(bits, by_block), registers[lane]);
    for (; data.size() >= block_bytes; data = data.subspan(block_bytes)) {
        bits = _mm_xor_si128(fold(bits, by_block), load_block(data.data()));
    }

    std::array<uint8_t, block_bytes> rest;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rest.data()), bits);
    return crc32_update_portable(crc32_update_portable(0, rest), data);
}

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
