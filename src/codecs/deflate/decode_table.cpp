#include "codecs/deflate/decode_table.hpp"

namespace qm::deflate {
namespace {

constexpr decode_entry range_entry(std::span<const value_range> ranges, uint32_t index) {
    if (index >= ranges.size()) return decode_entry::unknown;
    return {decode_entry::range, ranges[index].base, ranges[index].extra_bits};
}

constexpr decode_entry meaning_of(alphabet which, uint32_t symbol) {
    if (which == alphabet::distances) return range_entry(distance_ranges, symbol);
    if (symbol < end_of_block) return {decode_entry::literal, symbol};
    if (symbol == end_of_block) return decode_entry::block_end;
    return range_entry(length_ranges, symbol - first_length_symbol);
}

}  // namespace

template <alphabet Alphabet>
void decode_table<Alphabet>::sort_symbols(const_bytes lengths) {
    first_ranks_[0] = 0;
    for (uint32_t length = 1; length <= longest_code; ++length) {
        first_ranks_[length] = static_cast<uint16_t>(first_ranks_[length - 1] + code_.counts[length - 1]);
    }
    auto next_ranks = first_ranks_;
    for (uint32_t symbol = 0; symbol < lengths.size(); ++symbol) {
        if (const uint8_t length = lengths[symbol]) {
            ranked_[next_ranks[length]++] = meaning_of(Alphabet, symbol).with_code_length(length);
        }
    }
}

template <alphabet Alphabet>
void decode_table<Alphabet>::build(const_bytes lengths) {
    code_ = canonical_code(lengths);
    sort_symbols(lengths);

    // The table for one more bit is two copies of the table so far, and the codes of the new length.
    entries_[0] = decode_entry::unknown;
    for (uint32_t length = 1; length <= index_bits; ++length) {
        const uint32_t size = 1U << length;
        std::copy_n(entries_.begin(), size / 2, entries_.begin() + size / 2);
        const uint32_t first = code_.first_codes[length];
        for (uint32_t code = first; code < std::min(first + code_.counts[length], size); ++code) {
            entries_[bits_reverse(code, length)] = ranked_[first_ranks_[length] + code - first];
        }
    }
    if constexpr (Alphabet == alphabet::literals) join_literals();
}

/// Where an index holds up to three whole literals, one look-up gives them all. The choices are made without branches,
/// which would be mispredicted about as often as not.
template <alphabet Alphabet>
void decode_table<Alphabet>::join_literals() {
    const auto shortest = std::ranges::find_if(code_.counts, [](uint32_t count) { return count != 0; });
    const auto shortest_length = static_cast<uint32_t>(shortest - code_.counts.begin());
    if (2 * shortest_length > index_bits) return;

    // Downwards, so that the entries of the remaining bits are still single.
    const auto join = [&](decode_entry joined, size_t index) {
        const decode_entry next = entries_[index >> joined.total_bits()];
        const bool fits = joined.total_bits() + next.total_bits() <= index_bits;
        return fits && joined.has_literals() && next.has_literals() ? joined.followed_by(next) : joined;
    };
    for (size_t index = entries_.size(); index-- > 0;) {
        const decode_entry pair = join(entries_[index], index);
        entries_[index] = pair.literal_count() == 2 ? join(pair, index) : pair;
    }
}

template <alphabet Alphabet>
decode_entry decode_table<Alphabet>::find_long(size_t bits) const {
    const uint32_t longest = bits_reverse(bits % (1U << longest_code), longest_code);
    for (uint32_t length = index_bits + 1; length <= longest_code; ++length) {
        const uint32_t rank = (longest >> (longest_code - length)) - code_.first_codes[length];
        if (rank < code_.counts[length]) return ranked_[first_ranks_[length] + rank];
    }
    return decode_entry::unknown;
}

template class decode_table<alphabet::literals>;
template class decode_table<alphabet::distances>;
template class decode_table<alphabet::header>;

}  // namespace qm::deflate
