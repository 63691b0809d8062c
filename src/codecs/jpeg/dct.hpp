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

/// Transform and quantise, halves away from zero. No step may be 0. There is one forward transform for both values of
/// the processor-extension setting.
void DCT_forward_8(const uint8_t* samples, size_t stride, const quant_table& steps, std::span<block> blocks);
void DCT_forward_12(const uint16_t* samples, size_t stride, const quant_table& steps, std::span<block> blocks);

// The same results from dct_avx2.cpp.
void DCT_inverse_8_avx2(std::span<const block> blocks, const dequant_table& table, uint8_t* samples, size_t stride);
void DCT_inverse_8_mmx_avx2(std::span<const block> blocks, const dequant_table& table, uint8_t* samples, size_t stride);
void DCT_forward_8_avx2(const uint8_t* samples, size_t stride, const quant_table& steps, std::span<block> blocks);

}  // namespace qm::jpeg
