#include "codecs/deflate/block_writer.hpp"

#include <numeric>
#include <vector>

#include "codecs/code_lengths.hpp"

namespace qm::deflate {
namespace {

/// Writes whole words, so it needs room for one behind its last byte.
struct bit_writer {
    uint8_t* next;
    uint64_t bits;
    uint32_t count;

    /// Up to 56 bits can be added between flushes.
    void add(uint32_t value, uint32_t bit_count) {
        bits |= uint64_t{value} << count;
        count += bit_count;
    }

    void flush() {
        store_le<uint64_t>(next, bits);
        next += count / 8;
        bits >>= count / 8 * 8;
        count %= 8;
    }

    void write(uint32_t value, uint32_t bit_count) {
        add(value, bit_count);
        flush();
    }

    void write(uint32_t value, value_range range) { write(value - range.base, range.extra_bits); }
};

struct code_word {
    uint16_t bits = 0;  ///< in the order in which they are sent
    uint8_t length = 0;
    uint8_t length_with_extra = 0;
};

/// The symbols from `first_range` on are followed by extra bits.
template <size_t Count>
std::array<code_word, Count> assign_codes(const std::array<uint8_t, Count>& lengths,
                                          std::span<const value_range> ranges = {}, size_t first_range = 0) {
    auto next_codes = canonical_code(lengths).first_codes;
    std::array<code_word, Count> codes;
    for (size_t symbol = 0; symbol < Count; ++symbol) {
        const uint8_t length = lengths[symbol];
        if (length > 0)
            codes[symbol] = {static_cast<uint16_t>(bits_reverse(next_codes[length]++, length)), length, length};
    }
    for (size_t i = 0; i < ranges.size(); ++i) codes[first_range + i].length_with_extra += ranges[i].extra_bits;
    return codes;
}

template <size_t Count>
std::array<uint8_t, Count> lengths_for(const std::array<uint32_t, Count>& counts, uint32_t longest) {
    std::array<uint8_t, Count> lengths{};
    code_lengths_build(counts, static_cast<int>(longest)).by_symbol(lengths);
    return lengths;
}

/// Without the extra bits, which are the same in any code, and without the header.
uint32_t cost_in_bits(const token_block& block, const block_code_lengths& lengths) {
    return std::inner_product(lengths.literals.begin(), lengths.literals.end(), block.literal_counts.begin(), 0U) +
           std::inner_product(lengths.distances.begin(), lengths.distances.end(), block.distance_counts.begin(), 0U);
}

/// One symbol of a dynamic header, and how many code lengths it stands for.
struct length_run {
    uint32_t symbol;
    uint32_t count;
};

length_run run_at(const_bytes lengths, size_t first) {
    const uint8_t length = lengths[first];
    const auto count_up_to = [&](uint32_t most) {
        uint32_t count = 1;
        while (count < most && first + count < lengths.size() && lengths[first + count] == length) ++count;
        return count;
    };
    const uint32_t shortest_run = header_range(repeat_symbol).base;
    if (first + shortest_run < lengths.size() && count_up_to(shortest_run) == shortest_run) {
        if (length == 0) {
            const uint32_t count = count_up_to(header_range(many_zeros_symbol).last());
            return {count > header_range(few_zeros_symbol).last() ? many_zeros_symbol : few_zeros_symbol, count};
        }
        if (first > 0 && lengths[first - 1] == length) {
            return {repeat_symbol, count_up_to(header_range(repeat_symbol).last())};
        }
    }
    return {length, 1};
}

/// Drops the unused symbols at the end, as far as the field that counts them allows.
const_bytes trimmed(const_bytes lengths, value_range count_field) {
    while (lengths.size() > count_field.base && lengths.back() == 0) lengths = lengths.first(lengths.size() - 1);
    return lengths;
}

void write_dynamic_header(bit_writer& writer, const block_code_lengths& lengths) {
    const const_bytes literals = trimmed(lengths.literals, literal_count_field);
    const const_bytes distances = trimmed(lengths.distances, distance_count_field);

    std::vector<length_run> runs;
    std::array<uint32_t, header_symbols> counts{};
    for (const const_bytes table : {literals, distances}) {
        for (size_t i = 0; i < table.size(); i += runs.back().count) {
            ++counts[runs.emplace_back(run_at(table, i)).symbol];
        }
    }
    const auto codes = assign_codes(lengths_for(counts, longest_header_code));

    writer.write(static_cast<uint32_t>(literals.size()), literal_count_field);
    writer.write(static_cast<uint32_t>(distances.size()), distance_count_field);
    writer.write(header_symbols, header_count_field);
    for (const uint8_t symbol : header_symbol_order) writer.write(codes[symbol].length, header_length_bits);
    for (const length_run& run : runs) {
        writer.add(codes[run.symbol].bits, codes[run.symbol].length);
        writer.write(run.count, header_range(run.symbol));
    }
}

bit_writer write_tokens(bit_writer writer, std::span<const token> tokens, const block_code_lengths& lengths) {
    const auto literals = assign_codes(lengths.literals, length_ranges, first_length_symbol);
    const auto distances = assign_codes(lengths.distances, distance_ranges);

    const auto add = [&](code_word code, uint32_t extra) {
        writer.add(code.bits | extra << code.length, code.length_with_extra);
    };
    for (const token& next : tokens) {
        add(literals[next.symbol], next.length_extra);
        // Where literals and matches alternate without a pattern, matches are long and tokens few; where tokens are
        // many, most are literals. So a branch costs less than the empty distance code of each literal.
        if (next.distance_symbol != no_distance) add(distances[next.distance_symbol], next.distance_extra);
        writer.flush();
    }
    return writer;
}

}  // namespace

const_bytes block_writer::write(const token_block& block, bool allows_dynamic_codes, bool is_final) {
    block_code_lengths own;
    if (allows_dynamic_codes) {
        own = {lengths_for(block.literal_counts, longest_code), lengths_for(block.distance_counts, longest_code)};
    }
    const bool is_dynamic = allows_dynamic_codes && cost_in_bits(block, own) <= cost_in_bits(block, fixed_code_lengths);

    bit_writer writer{output_.data(), odd_bits_, odd_bit_count_};
    writer.write(is_final, final_flag_bits);
    writer.write(static_cast<uint32_t>(is_dynamic ? block_type::dynamic : block_type::fixed), block_type_bits);
    if (is_dynamic) write_dynamic_header(writer, own);
    writer = write_tokens(writer, block.tokens(), is_dynamic ? own : fixed_code_lengths);
    if (is_final) writer.write(0, (8 - writer.count) % 8);

    odd_bits_ = static_cast<uint32_t>(writer.bits);
    odd_bit_count_ = writer.count;
    return {output_.data(), writer.next};
}

}  // namespace qm::deflate
