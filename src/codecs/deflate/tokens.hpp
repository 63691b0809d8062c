// The literals and matches of one block, between the matcher and the block writer.
#pragma once

#include "codecs/deflate/alphabets.hpp"

namespace qm::deflate {

/// The distance symbol of a token that is no match.
inline constexpr uint8_t no_distance = distance_symbols - 1;

struct token {
    uint16_t symbol;  ///< of the literal alphabet
    uint8_t length_extra;
    uint8_t distance_symbol;
    uint16_t distance_extra;
};

/// The index in length_ranges of each match length.
inline constexpr auto length_range_of = [] {
    std::array<uint8_t, longest_match + 1> indices{};
    for (size_t i = 0; i < length_ranges.size(); ++i) {
        for (uint32_t length = length_ranges[i].base; length <= length_ranges[i].last(); ++length) {
            indices[length] = static_cast<uint8_t>(i);
        }
    }
    return indices;
}();

/// Each power of two is split between two symbols.
constexpr uint32_t distance_symbol_of(uint32_t distance) {
    const uint32_t extra_bits = static_cast<uint32_t>(std::bit_width((distance - 1) | 2)) - 2;
    return 2 * extra_bits + ((distance - 1) >> extra_bits);
}

class token_block {
public:
    class filler;

    void close() {
        tokens_[count_++] = {end_of_block, 0, no_distance, 0};
        ++literal_counts[end_of_block];
    }

    void clear() {
        count_ = weight_ = 0;
        literal_counts = {};
        distance_counts = {};
    }

    bool is_full() const { return weight_ >= full_weight; }
    std::span<const token> tokens() const { return {tokens_.data(), count_}; }

    /// A token weighs more than it takes bytes in the fixed codes, and no other codes are used unless they take less.
    static constexpr uint32_t most_coded_bytes = 65536;

    std::array<uint32_t, literal_symbols> literal_counts;
    std::array<uint32_t, distance_symbols> distance_counts;

private:
    static constexpr uint32_t literal_weight = 2;
    static constexpr uint32_t match_weight = 5;
    static constexpr uint32_t full_weight = most_coded_bytes - literal_weight - match_weight - literal_weight;

    std::array<token, most_coded_bytes / literal_weight> tokens_;
    uint32_t count_;
    uint32_t weight_;
};

/// Adds tokens to a block. The compiler keeps its place and weight in registers, where it would read the block's own
/// again after every byte of a token that it stores; the block learns of them when the filler ends.
class token_block::filler {
public:
    explicit filler(token_block& block) : block_(block), next_(&block.tokens_[block.count_]), weight_(block.weight_) {}
    filler(const filler&) = delete;
    filler& operator=(const filler&) = delete;
    ~filler() {
        block_.count_ = static_cast<uint32_t>(next_ - block_.tokens_.data());
        block_.weight_ = weight_;
    }

    bool is_full() const { return weight_ >= full_weight; }
    /// How many literals fill the block.
    uint32_t literal_room() const { return weight_ >= full_weight ? 0 : (full_weight - weight_ + 1) / literal_weight; }

    void add_literal(uint8_t byte) {
        *next_++ = {byte, 0, no_distance, 0};
        ++block_.literal_counts[byte];
        weight_ += literal_weight;
    }

    void add_match(uint32_t length, uint32_t distance) {
        const uint32_t range = length_range_of[length];
        const uint32_t distance_symbol = distance_symbol_of(distance);
        *next_++ = {static_cast<uint16_t>(first_length_symbol + range),
                    static_cast<uint8_t>(length - length_ranges[range].base), static_cast<uint8_t>(distance_symbol),
                    static_cast<uint16_t>(distance - distance_ranges[distance_symbol].base)};
        ++block_.literal_counts[first_length_symbol + range];
        ++block_.distance_counts[distance_symbol];
        weight_ += match_weight;
    }

private:
    token_block& block_;
    token* next_;
    uint32_t weight_;
};

}  // namespace qm::deflate
