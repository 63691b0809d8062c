// The integer DCT after Arai, Agui and Nakajima, with quantisation. Each function transforms a row of blocks that lie
// side by side. Samples are unsigned, and strides count samples.
#pragma once

#include <span>

#include "codecs/jpeg/block.hpp"

namespace qm::jpeg {

/// Quantisation steps times the transform's scale factors, in row-major order.
struct dequant_table {
    std::array<uint32_t, block_size> factors;
};

dequant_table DCT_dequant_table_scale_8(const quant_table& steps);
dequant_table DCT_dequant_table_scale_12(const quant_table& steps);

// The inverse transforms take coefficients in row-major order.

/// Rounds towards zero, so flat black comes out as 1.
void DCT_inverse_8(std::span<const block> blocks, const dequant_table& table, uint8_t* samples, size_t stride);

/// The variant for the processor-extension setting. It has finer constants and rounds down.
void DCT_inverse_8_mmx(std::span<const block> blocks, const dequant_table& table, uint8_t* samples, size_t stride);

void DCT_inverse_12(std::span<const block> blocks, const dequant_table& table, uint16_t* samples, size_t stride);

/// A vector of the 8-bit forward transform holds two rows of a block as 16-bit words: each of its halves four words of
/// the even row, then four of the odd one. This is where a coefficient in row-major order lies in such "packed" rows.
constexpr size_t packed_index(size_t row_major) {
    constexpr size_t words_per_vector = 16;
    const size_t row = row_major / block_side;
    const size_t column = row_major % block_side;
    return row / 2 * words_per_vector + column / 4 * block_side + row % 2 * 4 + column % 4;
}

/// The steps of an 8-bit forward transform, with what its vector twin divides by them, worked out once for a table
/// rather than for each row of blocks. It is made from the steps alone, where they are given.
struct forward_steps {
    forward_steps(const quant_table& table);  // NOLINT(google-explicit-constructor): the steps are all it needs

    quant_table steps;
    /// In packed order: half of each step, and the multiplier and the power of two by which the vector transform
    /// divides by it.
    std::array<uint16_t, block_size> halves;
    std::array<uint16_t, block_size> multipliers;
    std::array<uint16_t, block_size> shifts;
};

/// Transform and quantise, halves away from zero. No step may be 0. There is one forward transform for both values of
/// the processor-extension setting.
void DCT_forward_8(const uint8_t* samples, size_t stride, const forward_steps& steps, std::span<block> blocks);
void DCT_forward_12(const uint16_t* samples, size_t stride, const quant_table& steps, std::span<block> blocks);

// The same results from dct_avx2.cpp.
void DCT_inverse_8_avx2(std::span<const block> blocks, const dequant_table& table, uint8_t* samples, size_t stride);
void DCT_inverse_8_mmx_avx2(std::span<const block> blocks, const dequant_table& table, uint8_t* samples, size_t stride);
void DCT_forward_8_avx2(const uint8_t* samples, size_t stride, const forward_steps& steps, std::span<block> blocks);

}  // namespace qm::jpeg
