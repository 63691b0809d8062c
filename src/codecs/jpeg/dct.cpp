/*
 * Transforms blocks of 8-bit and 12-bit samples to quantised coefficients and back, one block at a
 * time in scalar code. One inverse and one forward template do the work, and the public functions
 * give them their constants and descaling. The inverse multiplies by the table's factors,
 * transforms columns, then rows, and descales; the forward centres the samples, transforms rows,
 * then columns, descales and divides by the steps. Values are held as uint32_t, negative ones
 * modulo 2^32, so that overflow wraps and is defined. The inverse reads coefficients in row-major
 * order, while the forward writes them in zigzag order.
 */
#include "codecs/jpeg/dct.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "codecs/jpeg/dct_kernel.hpp"

namespace qm::jpeg {
namespace {

constexpr scale_table inverse_8_scale = make_scale_table(64);
constexpr scale_table inverse_12_scale = make_scale_table(8);
constexpr scale_table forward_12_descale = make_scale_table(32);
constexpr int forward_12_descale_shift = 10;

/// A block in row-major order.
using square = std::array<uint32_t, block_size>;

// Half the sample range, which centres samples on 0: 0 to 255 for one-byte samples, 0 to 4095 for
// wider ones.
template <class Sample>
constexpr int32_t mid_level = sizeof(Sample) == 1 ? 128 : 2048;

/// Applies a kernel in place to the eight lines whose elements lie `step` apart.
template <size_t step>
void transform_lines(square& values, auto kernel) {
    for (size_t index = 0; index < block_side; ++index) {
        // With step 1 the lines start 8 elements apart (rows); with step 8 they start 1 apart
        // (columns).
        uint32_t* first = values.data() + index * (block_side / step);
        line<uint32_t> elements;
        for (size_t i = 0; i < block_side; ++i) elements[i] = first[i * step];
        elements = kernel(elements);
        for (size_t i = 0; i < block_side; ++i) first[i * step] = elements[i];
    }
}

void transform_rows(square& values, auto kernel) { transform_lines<1>(values, kernel); }
void transform_columns(square& values, auto kernel) { transform_lines<block_side>(values, kernel); }

// The steps come in zigzag order and the factors leave in row-major order: step 2 goes to position
// 8, the start of the second row.
dequant_table scaled(const quant_table& steps, const scale_table& scale) {
    dequant_table table;
    for (size_t k = 0; k < block_size; ++k) table.factors[zigzag[k]] = steps[k] * scale[zigzag[k]] * 2;
    return table;
}

template <dct_constants K, class Sample>
void inverse(std::span<const block> blocks, const dequant_table& table, Sample* samples, size_t stride, auto descaled) {
    constexpr int32_t middle = mid_level<Sample>;
    const auto kernel = [](const line<uint32_t>& x) { return inverse_kernel<K>(x); };
    for (const block& coefficients : blocks) {
        // Must start as zeros, because the loop below writes just the positions of nonzero
        // coefficients.
        square values{};
        for (position_set rest = nonzero_positions(coefficients); rest != 0; rest = without_first(rest)) {
            const int i = first_of(rest);
            // A negative coefficient wraps here, and the product is still right modulo 2^32: -3
            // times 10 gives 2^32 - 30, which reads as -30 once cast to int32_t.
            values[i] = coefficients[i] * table.factors[i];
        }
        // The vector versions also take columns first here, and rows first in the forward
        // transform; keep the order alike, as both must give the same results.
        transform_columns(values, kernel);
        transform_rows(values, kernel);

        std::array<Sample, block_size> levels;
        std::ranges::transform(values, levels.begin(), [&](uint32_t value) {
            // The cast to signed has to come before the clamp, or negative levels would count as
            // huge. For 8 bits, a level of 200 becomes 127 and is stored as 255, and -300 is
            // stored as 0.
            return static_cast<Sample>(std::clamp(static_cast<int32_t>(descaled(value)), -middle, middle - 1) + middle);
        });
        for (size_t y = 0; y < block_side; ++y) std::copy_n(&levels[y * block_side], block_side, samples + y * stride);
        samples += block_side;
    }
}

void JPG_block_quantize(const square& values, const quant_table& steps, block& coefficients) {
    for (size_t k = 0; k < block_size; ++k) {
        // Keeps the low 16 bits and reads them as signed, so descaled values must fit in int16_t.
        const int32_t value = static_cast<int16_t>(values[zigzag[k]]);
        // Dividing the magnitude makes rounding symmetric: with step 16, 24 gives (24 + 8) / 16 =
        // 2 and -24 gives -2, while 23 gives 1.
        const int32_t magnitude = (std::abs(value) + steps[k] / 2) / steps[k];
        coefficients[k] = static_cast<int16_t>(value < 0 ? -magnitude : magnitude);
    }
}

template <dct_constants K, int fraction, class Sample>
void forward(const Sample* samples, size_t stride, const quant_table& steps, std::span<block> blocks, auto descaled) {
    const auto kernel = [](const line<uint32_t>& x) { return forward_kernel<K>(x); };
    for (block& coefficients : blocks) {
        square values;
        for (size_t y = 0; y < block_side; ++y) {
            for (size_t x = 0; x < block_side; ++x) {
                values[y * block_side + x] = (samples[y * stride + x] - mid_level<Sample>) << fraction;
            }
        }
        transform_rows(values, kernel);
        transform_columns(values, kernel);
        // The factor depends on the row-major position, so this comes before quantising reorders
        // the values.
        for (size_t i = 0; i < block_size; ++i) values[i] = descaled(values[i], i);
        JPG_block_quantize(values, steps, coefficients);
        samples += block_side;
    }
}

}  // namespace

dequant_table DCT_dequant_table_scale_8(const quant_table& steps) { return scaled(steps, inverse_8_scale); }
dequant_table DCT_dequant_table_scale_12(const quant_table& steps) { return scaled(steps, inverse_12_scale); }

void DCT_inverse_8(std::span<const block> blocks, const dequant_table& table, uint8_t* samples, size_t stride) {
    inverse<inverse_8_constants>(blocks, table, samples, stride, [](uint32_t y) { return inverse_8_descaled(y); });
}

void DCT_inverse_8_mmx(std::span<const block> blocks, const dequant_table& table, uint8_t* samples, size_t stride) {
    inverse<inverse_8_mmx_constants>(blocks, table, samples, stride,
                                     [](uint32_t y) { return inverse_8_mmx_descaled(y); });
}

void DCT_inverse_12(std::span<const block> blocks, const dequant_table& table, uint16_t* samples, size_t stride) {
    inverse<inverse_12_constants>(blocks, table, samples, stride, [](uint32_t y) {
        return divided(y + (1U << (inverse_12_fraction - 1)), inverse_12_fraction);
    });
}

/// With s the bits of the step d (1 to 255) plus one, and m = ceil(2^(13 + s) / d), m * d exceeds 2^(13 + s) by less
/// than d, which is at most 2^s; so for every n below 2^13 the quotient n / d rounded down is n * m / 2^(13 + s)
/// rounded down (Granlund and Montgomery, 1994). The vector transform takes the product's high half twice: that of 8n
/// and m is n * m / 2^13, and that of it and 2^(16 - s) takes off the last s bits. All fit in 16 bits: m is below 2^15.
forward_steps::forward_steps(const quant_table& table) : steps(table) {
    for (size_t k = 0; k < block_size; ++k) {
        const uint32_t step = steps[k];
        // Taking the bits of step - 1 keeps a power of two at the multiplier 2^14: step 16 gives 5
        // bits and 2^18 / 16. The added 1 keeps the shift factor of step 1 at 2^15, within 16
        // bits.
        const int bits = std::bit_width(step - 1) + 1;
        const size_t at = packed_index(zigzag[k]);
        halves[at] = static_cast<uint16_t>(step / 2);
        // Rounded up, since rounding down would lose exact quotients. For step 10, 2^18 / 10 gives
        // 26215; a magnitude of 35 plus the half step is 40, 40 * 26215 / 2^13 is 128, and 128 *
        // 2^11 / 2^16 is 4. With 26214 the result would be 3.
        multipliers[at] = static_cast<uint16_t>(((uint32_t{1} << (13 + bits)) + step - 1) / step);
        shifts[at] = static_cast<uint16_t>(1U << (16 - bits));
    }
}

void DCT_forward_8(const uint8_t* samples, size_t stride, const forward_steps& steps, std::span<block> blocks) {
    // The plain steps suffice here, as the scalar code divides directly.
    forward<forward_8_constants, forward_8_fraction>(
        samples, stride, steps.steps, blocks,
        [](uint32_t y, size_t index) { return forward_8_descaled(y, forward_8_descale[index]); });
}

void DCT_forward_12(const uint16_t* samples, size_t stride, const quant_table& steps, std::span<block> blocks) {
    forward<forward_12_constants, forward_12_fraction>(samples, stride, steps, blocks, [](uint32_t y, size_t index) {
        return shifted_right(y * forward_12_descale[index], forward_12_descale_shift);
    });
}

}  // namespace qm::jpeg
