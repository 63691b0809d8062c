/*
 * Builds Huffman tables for both directions out of a huffman_spec, and such a spec out of symbol
 * counts. for_each_code() hands out the canonical codes to the coding table and the decoding table
 * alike, so the two agree on each code. In decoding, codes of up to lookup_bits bits are found by
 * index, alone, joined with their value bits or in pairs, and longer ones by long_code()'s search
 * through the lengths.
 */
#include "codecs/jpeg/huffman.hpp"

#include <algorithm>

#include "codecs/code_lengths.hpp"

namespace qm::jpeg {
namespace {

/// Calls `visit(index, code, length)` for the canonical codes in their order (ITU-T T.81 Annex C).
void for_each_code(const huffman_spec& spec, auto visit) {
    // Within a length the codes count up by one, and each step to the next length appends a zero
    // bit. Counts of 0, 2 and 1 give 00 and 01, then 100, which is 2 << 1.
    uint32_t code = 0;
    int index = 0;
    for (int length = 1; length <= max_code_length; ++length, code <<= 1) {
        for (int i = 0; i < spec.counts[length - 1]; ++i) {
            // Stops at a code that needs more bits than its length, such as a third one of length
            // 1, or after 256 symbols. The table fills below rely on this to stay in bounds.
            if (code >> length != 0 || index == max_huffman_symbols) return;
            visit(index++, code++, length);
        }
    }
}

JPG_huff_table::entry make_entry(uint8_t symbol, int length) {
    return {.total_length = static_cast<uint8_t>(length + low_half(symbol)),
            .code_length = static_cast<uint8_t>(length),
            .run = static_cast<uint8_t>(high_half(symbol)),
            .size = static_cast<uint8_t>(low_half(symbol))};
}

/// In the standard AC tables, all symbols but the common ones have 16 bits and come in rising order.
constexpr huffman_spec with_rare_ac_symbols(huffman_spec spec) {
    constexpr int largest_size = 10;
    // Counts the codes under 16 bits. The first table lists 37 such symbols, two of them of size
    // 0, so the loops add 16 * 10 - 35 = 125, which is its last count.
    const auto common_end = spec.values.begin() + std::accumulate(spec.counts.begin(), spec.counts.end() - 1, 0);
    auto next = common_end;
    for (int run = 0; run <= longest_run; ++run) {
        for (int size = 1; size <= largest_size; ++size) {
            if (std::find(spec.values.begin(), common_end, halves(run, size)) == common_end)
                *next++ = halves(run, size);
        }
    }
    return spec;
}

constexpr std::array<huffman_spec, 2> standard_dc{{
    {{0, 1, 5, 1, 1, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    {{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
}};

constexpr std::array<huffman_spec, 2> standard_ac{
    with_rare_ac_symbols({{0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 125},
                          {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13,
                           0x51, 0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42,
                           0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72, 0x82}}),
    with_rare_ac_symbols({{0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 119},
                          {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
                           0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33,
                           0x52, 0xF0, 0x15, 0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1}}),
};

/// The entries of every index that begins with `code`. Where the value bits fit behind it, they are part of the index,
/// and each index has the value that they give (ITU-T T.81 F.2.2.1).
void fill_joined(std::span<JPG_huff_table::paired_entry> entries, uint32_t code, int length, uint8_t symbol,
                 uint8_t run) {
    const int size = low_half(symbol);
    const int spare_bits = JPG_huff_table::lookup_bits - length;
    if (length + size > JPG_huff_table::lookup_bits) return;
    for (uint32_t index = code << spare_bits; index < (code + 1) << spare_bits; ++index) {
        const auto bits = static_cast<int32_t>(index >> (spare_bits - size) & ((1U << size) - 1));
        // A leading 0 bit means a negative value: with size 3, bits 101 are 5 and bits 010 are 2 -
        // 7 = -5. Size 0 is tested first, as the shift would be by -1.
        const bool is_negative = size != 0 && bits >> (size - 1) == 0;
        entries[index].first = {.value = static_cast<int16_t>(is_negative ? bits - ((1 << size) - 1) : bits),
                                .run = run,
                                .total_length = static_cast<uint8_t>(length + size)};
    }
}

}  // namespace

const huffman_spec& standard_huffman_spec(table_class kind, int table) {
    return kind == dc_class ? standard_dc[table] : standard_ac[table];
}

huffman_spec JPG_huff_table_optimize(const symbol_counts& frequencies) {
    // One more symbol holds the place of the code of all ones, which the padding of a scan could be taken for.
    constexpr uint16_t reserved_symbol = max_huffman_symbols;
    std::array<uint32_t, max_huffman_symbols + 1> all;
    std::ranges::copy(frequencies, all.begin());
    all[reserved_symbol] = 1;
    code_lengths lengths = code_lengths_build(all, max_code_length);
    // Gives up one code of the greatest length, which is where the code of all ones lies. The
    // reserved symbol is then taken out of the list wherever it stands, and those behind it move
    // up, so counts and symbols match again.
    --*std::find_if(lengths.counts.rbegin(), lengths.counts.rend(), [](uint16_t count) { return count != 0; });

    huffman_spec spec;
    std::copy_n(lengths.counts.begin() + 1, max_code_length, spec.counts.begin());
    std::ranges::remove_copy(std::span(lengths.symbols).first(lengths.symbol_count), spec.values.begin(),
                             reserved_symbol);
    return spec;
}

huffman_codes JPG_huff_codes_from_spec(const huffman_spec& spec) {
    huffman_codes codes;
    for_each_code(spec, [&](int index, uint32_t code, int length) {
        codes[spec.values[index]] = {static_cast<uint16_t>(code), static_cast<uint16_t>(length)};
    });
    return codes;
}

JPG_huff_table::JPG_huff_table(const huffman_spec& spec, table_class kind)
    : values_(spec.values), is_defined_(spec.symbol_count() > 0) {
    for_each_code(spec, [&](int index, uint32_t code, int length) {
        code_ends_[length] = code + 1;
        // Code and index rise together within a length, so one offset serves all its codes: code
        // 100 at index 2 gives 2 - 4 = -2, and 101 at index 3 the same.
        index_offsets_[length] = index - static_cast<int32_t>(code);
        if (length > lookup_bits) return;
        const uint8_t symbol = values_[index];
        const int spare_bits = lookup_bits - length;
        // Every index that starts with the code gets the entry: code 100 of 3 bits leaves 7 spare,
        // so it fills 512 to 639.
        std::fill_n(lookup_.begin() + (code << spare_bits), 1 << spare_bits, make_entry(symbol, length));
        // Of the other AC symbols of size 0, which end a run of bands or skip sixteen places, the callers know more.
        const bool is_end_of_block = kind == ac_class && symbol == end_of_block;
        if (kind == dc_class || low_half(symbol) != 0 || is_end_of_block) {
            fill_joined(paired_, code, length, symbol,
                        is_end_of_block ? end_of_block_run : static_cast<uint8_t>(high_half(symbol)));
        }
    });
    // Needs the first symbols of all indexes, so it comes after the loop.
    if (kind == ac_class) pair_symbols();
}

JPG_huff_table::joined_entry JPG_huff_table::second_symbol(uint32_t index) const {
    const joined_entry joined = paired_[index].first;
    const entry plain = lookup_[index];
    if (joined.total_length != 0 || plain.total_length == 0 || halves(plain.run, plain.size) != sixteen_zeros)
        return joined;
    return {.value = 0, .run = longest_run, .total_length = plain.code_length};
}

/// The second symbol is known where all its bits lie within the index, after those of the first.
void JPG_huff_table::pair_symbols() {
    constexpr uint32_t index_mask = (1U << lookup_bits) - 1;
    for (uint32_t index = 0; index <= index_mask; ++index) {
        paired_entry& paired = paired_[index];
        const joined_entry first = paired.first;
        paired.second_value = first.value;
        paired.total_length = first.total_length;
        if (first.total_length == 0 || first.run == end_of_block_run) continue;
        // The bits after the first symbol move to the front, and zeros fill up behind them. The
        // next line refuses a second symbol that reaches into those zeros: after 4 bits, one of 7
        // exceeds the 6 left.
        const joined_entry second = second_symbol(index << first.total_length & index_mask);
        if (second.total_length == 0 || second.total_length > lookup_bits - first.total_length) continue;
        paired.second_value = second.value;
        paired.second_step = static_cast<uint8_t>(1 + second.run);
        paired.total_length = static_cast<uint8_t>(first.total_length + second.total_length);
    }
}

// Tries the lengths in rising order, so the first whose end lies above the leading bits is the
// right one. Call it only where short_code() gives all zeros: the bits of a short code could pass
// the test too and give a wrong index. A length without codes has the end 0 and is passed over.
JPG_huff_table::entry JPG_huff_table::long_code(uint32_t bits) const {
    for (int length = lookup_bits + 1; length <= max_code_length; ++length) {
        const uint32_t code = bits >> (max_code_length - length);
        if (code < code_ends_[length]) return make_entry(values_[code + index_offsets_[length]], length);
    }
    return make_entry(0, max_code_length);
}

}  // namespace qm::jpeg
