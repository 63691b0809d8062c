// Blocks of eight rows by eight columns turned in registers. 24-bit pixels are widened to 32 bits as they are loaded,
// exchanged as words and narrowed again as they are stored; 8-bit pixels are interleaved in three rounds. The columns
// and rows that fill no whole block take the scalar way.
#include <immintrin.h>

#include "process/geometry/transpose_kernels.hpp"

namespace qm {
namespace {

constexpr int32_t block_side = 8;

__m128i load_8(const uint8_t* bytes) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)); }
__m128i load_16(const uint8_t* bytes) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)); }
void store_low_8(uint8_t* bytes, __m128i value) { _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes), value); }
void store_high_8(uint8_t* bytes, __m128i value) {
    _mm_storeh_pd(reinterpret_cast<double*>(bytes), _mm_castsi128_pd(value));
}
void store_16(uint8_t* bytes, __m128i value) { _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), value); }

void transpose_bytes_block(const transposed_band& band, int32_t x, int32_t i) {
    const auto row = [&](int32_t k) { return load_8(band.row(i + k) + x); };
    // Each round doubles the run of one column's pixels: pairs of rows, then four, then all eight.
    const __m128i pairs_01 = _mm_unpacklo_epi8(row(0), row(1));
    const __m128i pairs_23 = _mm_unpacklo_epi8(row(2), row(3));
    const __m128i pairs_45 = _mm_unpacklo_epi8(row(4), row(5));
    const __m128i pairs_67 = _mm_unpacklo_epi8(row(6), row(7));
    const __m128i left_0123 = _mm_unpacklo_epi16(pairs_01, pairs_23);
    const __m128i right_0123 = _mm_unpackhi_epi16(pairs_01, pairs_23);
    const __m128i left_4567 = _mm_unpacklo_epi16(pairs_45, pairs_67);
    const __m128i right_4567 = _mm_unpackhi_epi16(pairs_45, pairs_67);
    const __m128i column_pairs[4] = {_mm_unpacklo_epi32(left_0123, left_4567), _mm_unpackhi_epi32(left_0123, left_4567),
                                     _mm_unpacklo_epi32(right_0123, right_4567),
                                     _mm_unpackhi_epi32(right_0123, right_4567)};
    for (int32_t c = 0; c < block_side / 2; ++c) {
        store_low_8(band.target(x + 2 * c) + i, column_pairs[c]);
        store_high_8(band.target(x + 2 * c + 1) + i, column_pairs[c]);
    }
}

/// Eight pixels of a row as words. The upper half is loaded from byte 8, so that no byte beyond the pixels is read.
__m256i widened_triplets(const uint8_t* pixels, __m256i widen) {
    const __m256i loaded = _mm256_inserti128_si256(_mm256_castsi128_si256(load_16(pixels)), load_16(pixels + 8), 1);
    return _mm256_shuffle_epi8(loaded, widen);
}

void transpose_triplets_block(const transposed_band& band, int32_t x, int32_t i) {
    const __m256i widen = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                           4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    const __m256i narrow = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                            0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);

    const auto row = [&](int32_t k) { return widened_triplets(band.row(i + k) + x * size_t{3}, widen); };
    // Words of two rows interleaved, then of four; each half of a vector holds its own four columns throughout.
    const __m256i pairs_01_low = _mm256_unpacklo_epi32(row(0), row(1));
    const __m256i pairs_01_high = _mm256_unpackhi_epi32(row(0), row(1));
    const __m256i pairs_23_low = _mm256_unpacklo_epi32(row(2), row(3));
    const __m256i pairs_23_high = _mm256_unpackhi_epi32(row(2), row(3));
    const __m256i pairs_45_low = _mm256_unpacklo_epi32(row(4), row(5));
    const __m256i pairs_45_high = _mm256_unpackhi_epi32(row(4), row(5));
    const __m256i pairs_67_low = _mm256_unpacklo_epi32(row(6), row(7));
    const __m256i pairs_67_high = _mm256_unpackhi_epi32(row(6), row(7));
    // Columns c and c + 4 of rows 0 to 3, and of rows 4 to 7.
    const __m256i upper[4] = {
        _mm256_unpacklo_epi64(pairs_01_low, pairs_23_low), _mm256_unpackhi_epi64(pairs_01_low, pairs_23_low),
        _mm256_unpacklo_epi64(pairs_01_high, pairs_23_high), _mm256_unpackhi_epi64(pairs_01_high, pairs_23_high)};
    const __m256i lower[4] = {
        _mm256_unpacklo_epi64(pairs_45_low, pairs_67_low), _mm256_unpackhi_epi64(pairs_45_low, pairs_67_low),
        _mm256_unpacklo_epi64(pairs_45_high, pairs_67_high), _mm256_unpackhi_epi64(pairs_45_high, pairs_67_high)};

    const auto store = [&](int32_t column, __m256i words) {
        const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(words, narrow), join);
        uint8_t* target = band.target(x + column) + i * size_t{3};
        store_16(target, _mm256_castsi256_si128(packed));
        store_low_8(target + 16, _mm256_extracti128_si256(packed, 1));
    };
    for (int32_t c = 0; c < block_side / 2; ++c) {
        store(c, _mm256_permute2x128_si256(upper[c], lower[c], 0x20));
        store(c + 4, _mm256_permute2x128_si256(upper[c], lower[c], 0x31));
    }
}

/// Whole blocks in registers, and what is left of a piece pixel by pixel.
template <int Bits, void (*transpose_block)(const transposed_band&, int32_t, int32_t)>
void transpose_blocks(const transposed_band& band) {
    static_assert(transposed_piece_width % block_side == 0 && transposed_piece_height == block_side);
    for_each_piece<Bits>(band, [&](int32_t x_begin, int32_t x_end, int32_t i_begin, int32_t i_end) {
        int32_t x = x_begin;
        if (i_end - i_begin == block_side) {
            for (; x + block_side <= x_end; x += block_side) transpose_block(band, x, i_begin);
        }
        transpose_piece<Bits>(band, x, x_end, i_begin, i_end);
    });
}

}  // namespace

void transpose_bytes_avx2(const transposed_band& band) { transpose_blocks<8, transpose_bytes_block>(band); }

void transpose_triplets_avx2(const transposed_band& band) { transpose_blocks<24, transpose_triplets_block>(band); }

}  // namespace qm
