#include "codecs/deflate/decode_table.hpp"

namespace qm::deflate {
namespace {

/// Literal codes at least this long leave room for pairs of them only in the widest literal table.
constexpr uint32_t shortest_for_widest_table = 6;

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
    if constexpr (Alphabet == alphabet::literals) {
        index_bits_ = shortest_code_length() >= shortest_for_widest_table ? most_index_bits : narrow_literal_index_bits;
        index_mask_ = (size_t{1} << index_bits_) - 1;
    }

    // The table for one more bit is two copies of the table so far, and the codes of the new length.
    entries_[0] = decode_entry::unknown;
    for (uint32_t length = 1; length <= index_bits_; ++length) {
        const uint32_t size = 1U << length;
        std::copy_n(entries_.begin(), size / 2, entries_.begin() + size / 2);
        const uint32_t first = code_.first_codes[length];
        for (uint32_t code = first; code < std::min(first + code_.counts[length], size); ++code) {
            entries_[bits_reverse(code, length)] = ranked_[first_ranks_[length] + code - first];
        }
    }
    if constexpr (Alphabet == alphabet::literals) join_literals();
}

/// Where an index holds up to three whole literals, one look-up gives them all. What follows a first literal of
/// `length` bits is the same for each first literal of that length, so it is worked out once per length, from the
/// single entries, and then added to the entries of each such literal; no other entry is touched.
template <alphabet Alphabet>
void decode_table<Alphabet>::join_literals() {
    const uint32_t shortest_length = shortest_code_length();
    if (2 * shortest_length > index_bits_) return;
    const uint32_t longest_first = index_bits_ - shortest_length;

    // What the `room` bits that a first literal leaves of an index hold, for each value of them: one or two literals,
    // or nothing. Those of `room` bits lie from 2^room - 1 on.
    std::array<decode_entry, size_t{1} << most_index_bits> followers;
    const auto fits = [](decode_entry entry, uint32_t room) {
        return entry.has_literals() && entry.total_bits() <= room;
    };
    for (uint32_t length = shortest_length; length <= longest_first; ++length) {
        if (code_.counts[length] == 0) continue;
        const uint32_t room = index_bits_ - length;
        for (size_t rest = 0; rest < size_t{1} << room; ++rest) {
            const decode_entry second = entries_[rest];
            const decode_entry third = entries_[rest >> second.total_bits()];
            const decode_entry pair = fits(third, room - second.total_bits()) ? second.followed_by(third) : second;
            followers[(size_t{1} << room) - 1 + rest] =
                (fits(second, room) ? pair : decode_entry{}).after_one_literal();
        }
    }

    for (uint32_t length = shortest_length; length <= longest_first; ++length) {
        const uint32_t room = index_bits_ - length;
        const decode_entry* const followers_of_length = &followers[(size_t{1} << room) - 1];
        const uint32_t first = code_.first_codes[length];
        for (uint32_t code = first; code < std::min(first + code_.counts[length], 1U << length); ++code) {
            const decode_entry literal = ranked_[first_ranks_[length] + code - first];
            if (!literal.has_literals()) continue;
            const decode_entry* follower = followers_of_length;
            for (size_t index = bits_reverse(code, length); index <= index_mask_; index += size_t{1} << length) {
                entries_[index] = literal.plus(*follower++);
            }
        }
    }
}

template <alphabet Alphabet>
uint32_t decode_table<Alphabet>::shortest_code_length() const {
    const auto shortest = std::ranges::find_if(code_.counts, [](uint32_t count) { return count != 0; });
    return static_cast<uint32_t>(shortest - code_.counts.begin());
}

template <alphabet Alphabet>
decode_entry decode_table<Alphabet>::find_long(size_t bits) const {
    const uint32_t longest = bits_reverse(bits % (1U << longest_code), longest_code);
    for (uint32_t length = index_bits_ + 1; length <= longest_code; ++length) {
        const uint32_t rank = (longest >> (longest_code - length)) - code_.first_codes[length];
        if (rank < code_.counts[length]) return ranked_[first_ranks_[length] + rank];
    }
    return decode_entry::unknown;
}

template class decode_table<alphabet::literals>;
template class decode_table<alphabet::distances>;
template class decode_table<alphabet::header>;

}  // namespace qm::deflate
