// From the next bits of a deflate stream to what they mean, in one look-up.
#pragma once

#include "codecs/deflate/alphabets.hpp"

namespace qm::deflate {

/// What a code means and how many bits it takes, in one word. The low six bits hold all its bits (extra bits included),
/// so that a shift by the word itself drops them. Literals have their number, from 1 to 3, in the two bits above, and
/// the bytes one after another from the second byte up. The other kinds have the code length and the kind in the
/// second byte and 16 bits of value above.
class decode_entry {
public:
    enum kind : uint32_t {
        range = 0,
        block_end = 0x1000,
        unknown = 0x2000,  ///< a code too long for the table, or no valid code at all
        literal = 0x40,
    };

    decode_entry() = default;
    constexpr decode_entry(kind meaning, uint32_t value = 0, uint32_t extra_bits = 0)
        : word_(meaning == literal ? value << 8 | literal : value << 16 | meaning | extra_bits) {}

    constexpr decode_entry with_code_length(uint32_t length) const {
        return from_word(word_ + (has_literals() ? 0 : length << 8) + length);
    }

    /// These literals and then those of `next`, at most three in all.
    constexpr decode_entry followed_by(decode_entry next) const {
        return from_word(word_ + (next.literals() << 8 * (1 + literal_count())) + next.literal_count() * literal +
                         next.total_bits());
    }

    /// These literals as they follow a single one: that one's entry plus() this is the two joined. An entry without
    /// literals and bits gives one that adds nothing.
    constexpr decode_entry after_one_literal() const {
        return from_word((literals() << 16) + literal_count() * literal + total_bits());
    }
    constexpr decode_entry plus(decode_entry moved) const { return from_word(word_ + moved.word_); }

    /// Only for an entry without literals.
    constexpr bool is(uint32_t kinds) const { return (word_ & kinds) != 0; }
    constexpr bool has_literals() const { return (word_ & literal_mask) != 0; }
    constexpr uint32_t literal_count() const { return (word_ & literal_mask) / literal; }
    /// The first in the lowest byte.
    constexpr uint32_t literals() const { return word_ >> 8; }

    /// Of an entry without literals.
    constexpr uint32_t value() const { return word_ >> 16; }
    constexpr uint32_t total_bits() const { return word_ & total_bits_mask; }

    /// The value of a range with its extra bits added. `bits` begins with the code.
    constexpr uint32_t value_in(uint32_t bits) const {
        return value() + ((bits & ((1U << total_bits()) - 1)) >> ((word_ >> 8) & 0xF));
    }

private:
    static constexpr uint32_t total_bits_mask = 0x3F;
    static constexpr uint32_t literal_mask = 3 * literal;

    static constexpr decode_entry from_word(uint32_t word) { return std::bit_cast<decode_entry>(word); }

    uint32_t word_;
};

enum class alphabet { literals, distances, header };

/// A code that leaves bit patterns unused, or has more codes than patterns, is taken as it is: only meeting an unused
/// pattern is an error.
template <alphabet Alphabet>
class decode_table {
public:
    /// A literal table looks at more bits when its codes are long, so that pairs of them fit, and at fewer when they
    /// are short, where pairs and triples fit anyway and more entries cost more to join than they save.
    static constexpr uint32_t most_index_bits = Alphabet == alphabet::literals    ? 12
                                                : Alphabet == alphabet::distances ? 9
                                                                                  : longest_header_code;
    static constexpr uint32_t narrow_literal_index_bits = 11;

    void build(const_bytes lengths);

    uint32_t index_bits() const { return index_bits_; }
    decode_entry find(size_t bits) const {
        if constexpr (Alphabet == alphabet::literals) return entries_[bits & index_mask_];
        return find_in<most_index_bits>(bits);  // only literal tables change their size
    }

    /// find() for a caller that knows index_bits() already, which saves reading it for every look-up.
    template <uint32_t IndexBits>
    decode_entry find_in(size_t bits) const {
        return entries_[bits % (size_t{1} << IndexBits)];
    }

    /// For the bits that find() does not know. The result is unknown too if they are no valid code.
    decode_entry find_long(size_t bits) const;

private:
    void sort_symbols(const_bytes lengths);
    uint32_t shortest_code_length() const;
    void join_literals();

    std::array<decode_entry, size_t{1} << most_index_bits> entries_;
    uint32_t index_bits_ = most_index_bits;
    size_t index_mask_ = entries_.size() - 1;
    canonical_code code_;
    std::array<uint16_t, longest_code + 1> first_ranks_;  ///< where each length begins in ranked_
    std::array<decode_entry, literal_symbols> ranked_;    ///< by code length, then by symbol
};

}  // namespace qm::deflate
