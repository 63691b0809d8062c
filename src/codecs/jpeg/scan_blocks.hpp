// The decoding of DCT blocks, which scan_decoder.cpp compiles for every processor and scan_decoder_avx2.cpp again for
// those with AVX2, whose bit manipulation instructions (shifts by a register, counts of bits and of trailing zeros)
// take fewer steps; the blocks are the same. Each file passes a Target of its own, and the helpers here are in an
// unnamed namespace, so that neither copy can stand in for the other.
#pragma once

#include "codecs/jpeg/scan_decoder.hpp"

namespace qm::jpeg {
namespace {

/// For walks in which every block takes bits.
constexpr auto no_block_passes = [] { return false; };

/// The length of an end-of-band run whose symbol has been read (ITU-T T.81 Table G.1).
inline uint32_t read_run_length(bit_cursor& bits, int exponent) { return (1U << exponent) + bits.read(exponent); }

/// The correction bits of one block. They are collected first, so that one loop without branches applies them.
class correction_bits {
public:
    void read(bit_cursor& bits, int count) {
        for (; count > bit_cursor::max_step; count -= bit_cursor::max_step) append(bits, bit_cursor::max_step);
        append(bits, count);
    }

    int count() const { return count_; }

    /// A 1 moves its coefficient away from zero. At the largest shift, the most negative coefficient wraps round to
    /// zero, and leaves `nonzero`.
    void apply(block& coefficients, position_set targets, int shift, position_set& nonzero) const {
        uint64_t rest = bits_ << 1 << (last_position - count_);
        for (; targets != 0; targets = without_first(targets), rest <<= 1) {
            const int position = first_of(targets);
            int16_t& coefficient = coefficients[zigzag[position]];
            const int sign = coefficient >> 15;
            const int step = static_cast<int>(rest >> last_position) << shift;
            coefficient = static_cast<int16_t>(coefficient + ((step ^ sign) - sign));
            nonzero &= ~(position_set{coefficient == 0} << position);
        }
    }

private:
    void append(bit_cursor& bits, int count) {
        bits_ = bits_ << count | bits.read(count);
        count_ += count;
    }

    uint64_t bits_ = 0;
    int count_ = 0;
};

/// At a zig-zag position of a block in row-major order, so that `nonzero` keeps to what the block holds.
[[gnu::always_inline]] inline void store_coefficient(block& coefficients, position_set& nonzero, int position,
                                                     int32_t value) {
    const auto stored = static_cast<int16_t>(value);
    coefficients[zigzag[position]] = stored;
    nonzero |= position_set{stored != 0} << position;
}

/// Into row-major order, ready for the inverse transform. Most look-ups give two coefficients, or a coefficient and
/// the end of the block.
[[gnu::always_inline]] inline void decode_sequential_ac(bit_cursor& bits, const JPG_huff_table& table,
                                                        block& coefficients) {
    for (size_t k = 1; k < block_size;) {
        const JPG_huff_table::paired_entry paired = bits.peek_paired(table);
        const JPG_huff_table::joined_entry first = paired.first;
        if (first.total_length == 0) [[unlikely]] {
            const coded_value symbol = bits.decode(table);
            k += symbol.run;
            if ((symbol.run | symbol.size) == end_of_block || k >= block_size) break;
            coefficients[zigzag[k++]] = static_cast<int16_t>(symbol.value);
            continue;
        }
        const size_t first_k = k + first.run;  // past the last position for an end of block
        if (first_k >= block_size) {
            bits.skip(first.total_length);
            break;
        }
        coefficients[zigzag[first_k]] = first.value;
        const size_t second_k = first_k + paired.second_step;
        if (second_k >= block_size) {
            // The second symbol ends the block, but is only read where the first left a position after it.
            bits.skip(first_k < last_position ? paired.total_length : first.total_length);
            break;
        }
        coefficients[zigzag[second_k]] = paired.second_value;
        bits.skip(paired.total_length);
        k = second_k + 1;
    }
}

[[gnu::always_inline]] inline int32_t decode_dc_difference(bit_cursor& bits, const JPG_huff_table& table) {
    const JPG_huff_table::joined_entry joined = bits.decode_joined(table);
    return joined.total_length != 0 ? joined.value : bits.decode(table).value;
}

}  // namespace

template <class Target, class Planes>
void scan_decoder::walk_blocks(Planes& units, int32_t mcu_row, auto decode_block, auto passes_block) {
    order_.walk_row(
        units, mcu_row, [&] { begin_mcu(); },
        [&](const mcu_place& place, auto* row, int32_t x) {
            if (is_skipping_ || passes_block()) return;
            bits_.decode_unit([&](bit_cursor& bits) { decode_block(bits, components_[place.component], row[x]); });
        });
}

template <class Target>
void scan_decoder::walk_bands(coefficient_planes& units, int32_t mcu_row, auto decode_block, auto passes_block) {
    order_.walk_row(
        units.blocks, mcu_row, [&] { begin_mcu(); },
        [&](const mcu_place& place, block* row, int32_t x) {
            if (is_skipping_ || passes_block()) return;
            block& coefficients = row[x];
            // The blocks of a whole frame are far from the cache, and as the decoding of bands passes over many of
            // them, the next ones to be stored to are not the next in memory.
            constexpr size_t blocks_ahead = 2;
            __builtin_prefetch(reinterpret_cast<const char*>(&coefficients) + blocks_ahead * sizeof(block), 1);
            position_set& nonzero = units.beside(units.nonzero, place.component, coefficients);
            bits_.decode_unit(
                [&](bit_cursor& bits) { decode_block(bits, components_[place.component], coefficients, nonzero); });
        });
}

template <class Target>
[[gnu::always_inline]] inline void scan_decoder::decode_dc(bit_cursor& bits, component_state& component,
                                                           int16_t& coefficient) const {
    const int shift = scan_.point_transform();
    if (scan_.is_refinement()) {
        coefficient = static_cast<int16_t>(coefficient + (bits.read(1) << shift));
    } else {
        const int32_t difference = decode_dc_difference(bits, *component.dc_table) << shift;
        coefficient = component.dc_predictor = static_cast<int16_t>(component.dc_predictor + difference);
    }
}

/// The first scan of a band (G.1.2.2).
template <class Target>
[[gnu::always_inline]] inline void scan_decoder::decode_band(bit_cursor& bits, const JPG_huff_table& table,
                                                             block& coefficients, position_set& nonzero) {
    if (end_of_band_run_ > 0) {
        --end_of_band_run_;
        return;
    }
    const int shift = scan_.point_transform();
    position_set stored = 0;  // kept in a register while the block is decoded
    for (int k = band_first_; k <= band_last_; ++k) {
        const JPG_huff_table::joined_entry joined = bits.decode_joined(table);
        if (joined.total_length != 0) [[likely]] {
            k += joined.run;  // past the last position for an end of band, which stores nothing
            if (k < block_size) store_coefficient(coefficients, stored, k, joined.value << shift);
            continue;
        }
        const coded_value symbol = bits.decode(table);
        k += symbol.run;
        if (symbol.size != 0) {
            if (k < block_size) store_coefficient(coefficients, stored, k, symbol.value << shift);
        } else if (symbol.run != longest_run) {
            end_of_band_run_ = read_run_length(bits, symbol.run) - 1;
            break;
        }
    }
    nonzero |= stored;
}

/// A later scan of a band (G.1.2.3). Runs count only the coefficients that are still zero; each of the others gets a
/// correction bit as it is passed.
template <class Target>
[[gnu::always_inline]] inline void scan_decoder::refine_band(bit_cursor& bits, const JPG_huff_table& table,
                                                             block& coefficients, position_set& nonzero) {
    const int shift = scan_.point_transform();
    const position_set band = positions(band_first_, band_last_);
    const position_set known = nonzero & band;
    position_set zeros = band & ~known;
    correction_bits corrections;

    for (int k = band_first_; end_of_band_run_ == 0 && k <= band_last_;) {
        int run = 0;
        int32_t value = 0;
        if (const JPG_huff_table::joined_entry joined = bits.decode_joined(table); joined.total_length != 0)
            [[likely]] {
            if (joined.value == 0) {  // the end of this block's band, a run of one
                end_of_band_run_ = 1;
                break;
            }
            run = joined.run;
            value = joined.value;
        } else {
            const coded_value symbol = bits.decode(table);
            if (symbol.size == 0 && symbol.run != longest_run) {
                end_of_band_run_ = read_run_length(bits, symbol.run);
                break;
            }
            run = symbol.run;
            value = symbol.value;
        }
        zeros = Target::without_first_few(zeros, run);
        if (zeros == 0) break;
        const int target = first_of(zeros);
        corrections.read(bits, target - k - run);
        store_coefficient(coefficients, nonzero, target, value << shift);
        zeros = without_first(zeros);
        k = target + 1;
    }
    if (end_of_band_run_ > 0) --end_of_band_run_;
    if (known == 0) return;
    corrections.read(bits, std::popcount(known) - corrections.count());
    corrections.apply(coefficients, known, shift, nonzero);
}

template <class Target>
void scan_decoder::decode_blocks(coefficient_planes& units, int32_t mcu_row) {
    planes<block>& blocks = units.blocks;
    if (frame_.mode == coding_mode::sequential) {
        walk_blocks<Target>(
            blocks, mcu_row,
            [](bit_cursor& bits, component_state& component, block& coefficients) {
                const int32_t difference = decode_dc_difference(bits, *component.dc_table);
                coefficients[0] = component.dc_predictor = static_cast<int16_t>(component.dc_predictor + difference);
                decode_sequential_ac(bits, *component.ac_table, coefficients);
            },
            no_block_passes);
        return;
    }
    // Scans of AC bands alone, each of which is one of two kinds, have loops of their own.
    if (scan_.first != 0 && band_first_ <= band_last_) {
        if (scan_.is_refinement()) {
            walk_bands<Target>(
                units, mcu_row,
                [&](bit_cursor& bits, component_state& component, block& coefficients, position_set& nonzero) {
                    refine_band<Target>(bits, *component.ac_table, coefficients, nonzero);
                },
                no_block_passes);
        } else {
            // A block within a run of empty bands takes no bits, so it is passed without a look at them.
            walk_bands<Target>(
                units, mcu_row,
                [&](bit_cursor& bits, component_state& component, block& coefficients, position_set& nonzero) {
                    decode_band<Target>(bits, *component.ac_table, coefficients, nonzero);
                },
                [&] { return end_of_band_run_ > 0 && (--end_of_band_run_, true); });
        }
        return;
    }
    // A scan without a band that does not begin at the DC coefficient has nothing to decode.
    if (band_first_ > band_last_) {
        walk_blocks<Target>(
            units.dc, mcu_row,
            [&](bit_cursor& bits, component_state& component, int16_t& coefficient) {
                if (scan_.first == 0) decode_dc<Target>(bits, component, coefficient);
            },
            no_block_passes);
        return;
    }
    walk_bands<Target>(
        units, mcu_row,
        [&](bit_cursor& bits, component_state& component, block& coefficients, position_set& nonzero) {
            decode_dc<Target>(bits, component, dc_of(units, component, coefficients));
            if (scan_.is_refinement()) {
                refine_band<Target>(bits, *component.ac_table, coefficients, nonzero);
            } else {
                decode_band<Target>(bits, *component.ac_table, coefficients, nonzero);
            }
        },
        no_block_passes);
}

}  // namespace qm::jpeg
