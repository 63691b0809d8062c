// The 8-bit transforms with one line of a block in each vector.
#include <immintrin.h>

#include <bit>
#include <utility>

#include "codecs/jpeg/dct.hpp"
#include "codecs/jpeg/dct_kernel.hpp"

namespace qm::jpeg {
namespace {

using lanes = uint32_t __attribute__((vector_size(32)));
using square = line<lanes>;

constexpr size_t words_per_vector = 16;
constexpr size_t vectors_per_block = block_size / words_per_vector;

__m256i raw(lanes value) { return reinterpret_cast<__m256i>(value); }
lanes as_lanes(__m256i value) { return reinterpret_cast<lanes>(value); }
__m256i load_vector(const void* source) { return _mm256_loadu_si256(static_cast<const __m256i*>(source)); }

/// Calls `body` with each index below `count` as a constant.
template <size_t count>
[[gnu::always_inline]] inline void unrolled(auto body) {
    [&]<size_t... index>(std::index_sequence<index...>) __attribute__((always_inline)) {
        (body(std::integral_constant<size_t, index>()), ...);
    }(std::make_index_sequence<count>());
}

[[gnu::always_inline]] inline square transposed(const square& in) {
    square pairs;
    square quads;
    square out;
    for (size_t i = 0; i < block_side; i += 2) {
        pairs[i] = as_lanes(_mm256_unpacklo_epi32(raw(in[i]), raw(in[i + 1])));
        pairs[i + 1] = as_lanes(_mm256_unpackhi_epi32(raw(in[i]), raw(in[i + 1])));
    }
    for (size_t i = 0; i < block_side; i += 4) {
        for (size_t j = 0; j < 2; ++j) {
            quads[i + 2 * j] = as_lanes(_mm256_unpacklo_epi64(raw(pairs[i + j]), raw(pairs[i + j + 2])));
            quads[i + 2 * j + 1] = as_lanes(_mm256_unpackhi_epi64(raw(pairs[i + j]), raw(pairs[i + j + 2])));
        }
    }
    for (size_t i = 0; i < 4; ++i) {
        out[i] = as_lanes(_mm256_permute2x128_si256(raw(quads[i]), raw(quads[i + 4]), 0x20));
        out[i + 4] = as_lanes(_mm256_permute2x128_si256(raw(quads[i]), raw(quads[i + 4]), 0x31));
    }
    return out;
}

/// For each word of a rearranged block, where it comes from.
using word_order = std::array<uint8_t, block_size>;

constexpr word_order zigzag_from_packed = [] {
    word_order order{};
    for (size_t k = 0; k < block_size; ++k) order[k] = static_cast<uint8_t>(packed_index(zigzag[k]));
    return order;
}();

/// The byte shuffle that moves what one group of eight words gives to one vector of the result.
struct word_shuffle {
    std::array<int8_t, 2 * words_per_vector> control{};
    bool is_needed = false;

    constexpr word_shuffle(const word_order& order, size_t vector, size_t group) {
        for (size_t i = 0; i < control.size(); ++i) {
            const size_t source = order[vector * words_per_vector + i / 2];
            const bool is_here = source / block_side == group;
            control[i] = is_here ? static_cast<int8_t>(source % block_side * 2 + i % 2) : int8_t{-1};
            is_needed |= is_here;
        }
    }
};

template <const word_order& order, size_t vector, size_t group>
constexpr word_shuffle shuffle_for(order, vector, group);

/// One vector of the rearranged block.
template <const word_order& order, size_t vector>
[[gnu::always_inline]] inline __m256i gathered(const block& words) {
    __m256i result = _mm256_setzero_si256();
    unrolled<block_side>([&](auto group) {
        if constexpr (shuffle_for<order, vector, group>.is_needed) {
            const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words.data()) + group);
            const __m256i control = load_vector(shuffle_for<order, vector, group>.control.data());
            result = _mm256_or_si256(result, _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(source), control));
        }
    });
    return result;
}

/// The coefficients are in row-major order. Only the first `row_count` rows are read; the others are taken as zero,
/// which the kernels then leave out of their sums.
template <size_t row_count = block_side>
[[gnu::always_inline]] inline square dequantized(const block& coefficients, const dequant_table& table) {
    square rows{};
    for (size_t y = 0; y < row_count; ++y) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients.data() + y * block_side));
        rows[y] = as_lanes(_mm256_cvtepi16_epi32(words)) * as_lanes(load_vector(table.factors.data() + y * block_side));
    }
    return rows;
}

/// Clamps columns of centred samples and stores them as rows.
[[gnu::always_inline]] inline void store_columns(const square& columns, uint8_t* samples, size_t stride) {
    const auto four_columns = [&](size_t first) {
        const __m256i by_rows =
            _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
        const __m256i packed = _mm256_packs_epi16(_mm256_packs_epi32(raw(columns[first]), raw(columns[first + 1])),
                                                  _mm256_packs_epi32(raw(columns[first + 2]), raw(columns[first + 3])));
        return _mm256_shuffle_epi8(_mm256_xor_si256(packed, _mm256_set1_epi8(-128)), by_rows);
    };
    const auto store_two_rows = [&](__m128i rows, size_t y) {
        _mm_storeu_si64(samples + y * stride, rows);
        _mm_storeu_si64(samples + (y + 1) * stride, _mm_unpackhi_epi64(rows, rows));
    };
    const __m256i left = four_columns(0);
    const __m256i right = four_columns(4);
    const __m256i rows_0145 = _mm256_unpacklo_epi32(left, right);
    const __m256i rows_2367 = _mm256_unpackhi_epi32(left, right);
    store_two_rows(_mm256_castsi256_si128(rows_0145), 0);
    store_two_rows(_mm256_castsi256_si128(rows_2367), 2);
    store_two_rows(_mm256_extracti128_si256(rows_0145, 1), 4);
    store_two_rows(_mm256_extracti128_si256(rows_2367, 1), 6);
}

/// Where the columns of the first pass are known to be zero from the fifth on, so are the rows that the transposition
/// gives, and the second pass leaves them out.
[[gnu::always_inline]] inline square transposed_left_half(const square& in) {
    square out = transposed(in);
    for (size_t i = 4; i < block_side; ++i) out[i] = lanes{};
    return out;
}

/// Whether the coefficients of the last four rows are all zero.
[[gnu::always_inline]] inline bool has_upper_half_alone(const block& coefficients) {
    const auto* words = reinterpret_cast<const __m256i*>(coefficients.data());
    const __m256i lower = _mm256_or_si256(_mm256_loadu_si256(words + 2), _mm256_loadu_si256(words + 3));
    return _mm256_testz_si256(lower, lower);
}

/// Whether, in the first four rows, the coefficients of the last four columns are all zero too.
[[gnu::always_inline]] inline bool has_left_half_alone(const block& coefficients) {
    const auto* words = reinterpret_cast<const __m256i*>(coefficients.data());
    const __m256i right = _mm256_setr_epi16(0, 0, 0, 0, -1, -1, -1, -1, 0, 0, 0, 0, -1, -1, -1, -1);
    const __m256i upper = _mm256_or_si256(_mm256_loadu_si256(words), _mm256_loadu_si256(words + 1));
    return _mm256_testz_si256(upper, right);
}

/// Whether all coefficients but the first are zero.
[[gnu::always_inline]] inline bool has_dc_alone(const block& coefficients) {
    const auto* words = reinterpret_cast<const __m256i*>(coefficients.data());
    const __m256i but_first = _mm256_setr_epi16(0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i rest = _mm256_or_si256(_mm256_loadu_si256(words + 1),
                                         _mm256_or_si256(_mm256_loadu_si256(words + 2), _mm256_loadu_si256(words + 3)));
    return _mm256_testz_si256(_mm256_or_si256(_mm256_and_si256(_mm256_loadu_si256(words), but_first), rest),
                              _mm256_set1_epi8(-1));
}

/// A block of the DC coefficient alone. Both passes of the kernel then give their first input in every place, so
/// all samples are the descaled product, clamped.
template <lanes (*descaled)(lanes)>
[[gnu::always_inline]] inline void store_flat(const block& coefficients, const dequant_table& table, uint8_t* samples,
                                              size_t stride) {
    const uint32_t product = static_cast<uint32_t>(coefficients[0]) * table.factors[0];
    const __m256i level = raw(descaled(as_lanes(_mm256_set1_epi32(static_cast<int32_t>(product)))));
    const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(level), _mm256_castsi256_si128(level));
    const __m128i row = _mm_xor_si128(_mm_packs_epi16(words, words), _mm_set1_epi8(-128));
    for (size_t y = 0; y < block_side; ++y) _mm_storeu_si64(samples + y * stride, row);
}

template <dct_constants K, lanes (*descaled)(lanes)>
void inverse(std::span<const block> blocks, const dequant_table& table, uint8_t* samples, size_t stride) {
    for (const block& coefficients : blocks) {
        if (has_dc_alone(coefficients)) {
            store_flat<descaled>(coefficients, table, samples, stride);
            samples += block_side;
            continue;
        }
        // Blocks whose coefficients lie in the upper half, or in its left half, are common, and the kernels are
        // lighter without the terms that are known to be zero.
        square columns;
        if (!has_upper_half_alone(coefficients)) {
            columns = inverse_kernel<K>(transposed(inverse_kernel<K>(dequantized(coefficients, table))));
        } else if (!has_left_half_alone(coefficients)) {
            columns = inverse_kernel<K>(transposed(inverse_kernel<K>(dequantized<4>(coefficients, table))));
        } else {
            columns = inverse_kernel<K>(transposed_left_half(inverse_kernel<K>(dequantized<4>(coefficients, table))));
        }
        for (lanes& column : columns) column = descaled(column);
        store_columns(columns, samples, stride);
        samples += block_side;
    }
}

/// Divides sixteen magnitudes at a time by multiplying, as forward_steps explains. The 8-bit transform gives magnitudes
/// below 1,100, so with half a step added they stay far below 2^13, and the first product below 4n.
class quantizer {
public:
    explicit quantizer(const forward_steps& steps) : steps_(steps) {}

    /// Sixteen values of a packed block, which are the transform's results and so within 16 bits.
    __m256i quantized(__m256i values, size_t vector) const {
        const auto table = [&](const std::array<uint16_t, block_size>& entries) {
            return load_vector(entries.data() + vector * words_per_vector);
        };
        const __m256i magnitudes = _mm256_add_epi16(_mm256_abs_epi16(values), table(steps_.halves));
        const __m256i scaled = _mm256_mulhi_epu16(_mm256_slli_epi16(magnitudes, 3), table(steps_.multipliers));
        return _mm256_sign_epi16(_mm256_mulhi_epu16(scaled, table(steps_.shifts)), values);
    }

private:
    const forward_steps& steps_;
};

/// The rows of samples, not yet centred on 0.
[[gnu::always_inline]] inline square load_rows(const uint8_t* samples, size_t stride) {
    square rows;
    for (size_t y = 0; y < block_side; ++y) {
        rows[y] = as_lanes(_mm256_cvtepu8_epi32(_mm_loadu_si64(samples + y * stride))) << forward_8_fraction;
    }
    return rows;
}

/// The columns of two blocks side by side, not yet centred on 0: what transposing the rows of each would give. The
/// bytes are transposed before they are widened, which takes fewer moves than transposing words of 32 bits.
[[gnu::always_inline]] inline std::array<square, 2> load_columns_of_two(const uint8_t* samples, size_t stride) {
    __m128i rows[block_side];  // NOLINT(modernize-avoid-c-arrays): std::array drops the vector type's attributes
    for (size_t y = 0; y < block_side; ++y)
        rows[y] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + y * stride));
    std::array<square, 2> columns;
    for (size_t half = 0; half < 2; ++half) {
        // Rows of byte pairs, then columns of four rows, then columns of eight in pairs of columns.
        __m128i pairs[4];  // NOLINT(modernize-avoid-c-arrays)
        for (size_t i = 0; i < 4; ++i) {
            pairs[i] = half == 0 ? _mm_unpacklo_epi8(rows[2 * i], rows[2 * i + 1])
                                 : _mm_unpackhi_epi8(rows[2 * i], rows[2 * i + 1]);
        }
        const __m128i quads[] = {_mm_unpacklo_epi16(pairs[0], pairs[1]), _mm_unpackhi_epi16(pairs[0], pairs[1]),
                                 _mm_unpacklo_epi16(pairs[2], pairs[3]), _mm_unpackhi_epi16(pairs[2], pairs[3])};
        for (size_t i = 0; i < 2; ++i) {
            const __m128i low = _mm_unpacklo_epi32(quads[i], quads[i + 2]);
            const __m128i high = _mm_unpackhi_epi32(quads[i], quads[i + 2]);
            const __m128i two_columns[] = {low, _mm_unpackhi_epi64(low, low), high, _mm_unpackhi_epi64(high, high)};
            for (size_t j = 0; j < 4; ++j) {
                columns[half][4 * i + j] = as_lanes(_mm256_cvtepu8_epi32(two_columns[j])) << forward_8_fraction;
            }
        }
    }
    return columns;
}

/// The transform of the columns of samples that load_columns_of_two() gave, or that transposing the rows of
/// load_rows() gives. Centring the samples changes only the sum of each row, since the kernel's other results and all
/// its products come from differences; so the sums are put right once, after the first pass, and the rest is exactly
/// as if the samples had been centred first.
[[gnu::always_inline]] inline square forward_transform(const square& sample_columns) {
    square columns = forward_kernel<forward_8_constants>(sample_columns);
    columns[0] -= block_side * (128U << forward_8_fraction);
    return forward_kernel<forward_8_constants>(transposed(columns));
}

/// forward_8_descaled() with its two shifts in one, which rounds down alike. For 8-bit samples the products stay
/// within about 2^28 in magnitude, far from where adding the rounding first would overflow.
[[gnu::always_inline]] inline lanes descaled(lanes value, lanes factor) {
    constexpr int shift = forward_8_descale_shift + forward_8_fraction;
    return shifted_right(value * factor + (1U << (shift - 1)), shift);
}

}  // namespace

void DCT_inverse_8_avx2(std::span<const block> blocks, const dequant_table& table, uint8_t* samples, size_t stride) {
    inverse<inverse_8_constants, inverse_8_descaled<lanes>>(blocks, table, samples, stride);
}

void DCT_inverse_8_mmx_avx2(std::span<const block> blocks, const dequant_table& table, uint8_t* samples,
                            size_t stride) {
    inverse<inverse_8_mmx_constants, inverse_8_mmx_descaled<lanes>>(blocks, table, samples, stride);
}

void DCT_forward_8_avx2(const uint8_t* samples, size_t stride, const forward_steps& steps, std::span<block> blocks) {
    const quantizer divider(steps);
    const auto store = [&](const square& rows, block& coefficients) __attribute__((always_inline)) {
        const auto descaled_row = [&](size_t y) {
            return raw(descaled(rows[y], as_lanes(load_vector(forward_8_descale.data() + y * block_side))));
        };
        block packed;
        unrolled<vectors_per_block>([&](auto vector) {
            const __m256i pair = _mm256_packs_epi32(descaled_row(2 * vector), descaled_row(2 * vector + 1));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(packed.data()) + vector, divider.quantized(pair, vector));
        });
        unrolled<vectors_per_block>([&](auto vector) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(coefficients.data()) + vector,
                                gathered<zigzag_from_packed, vector>(packed));
        });
    };
    // Two blocks at a time: each step of a block waits for the one before, and the other block fills the waits.
    size_t i = 0;
    for (; i + 2 <= blocks.size(); i += 2, samples += 2 * block_side) {
        const std::array<square, 2> sample_columns = load_columns_of_two(samples, stride);
        const square first = forward_transform(sample_columns[0]);
        const square second = forward_transform(sample_columns[1]);
        store(first, blocks[i]);
        store(second, blocks[i + 1]);
    }
    if (i < blocks.size()) store(forward_transform(transposed(load_rows(samples, stride))), blocks[i]);
}

}  // namespace qm::jpeg
