// Finds repetitions (LZ77) through hash chains over a sliding window.
#pragma once

#include "codecs/deflate/tokens.hpp"

namespace qm::deflate {

/// How hard a compression level looks.
struct search_effort {
    uint32_t lazy_stop_length;  ///< a match this long ends the look at the next position
    uint32_t lazy_limit;        ///< only a shorter match is weighed against the next position
    uint32_t stop_length;       ///< a match this long ends a search
    uint32_t chain_limit;       ///< candidates per search
    bool is_lazy;
    bool skips_long_matches;  ///< the inside of a match of lazy_stop_length or more is not entered into the chains
};

/// It is large and made in zeroed memory; start() sets it up.
class matcher {
public:
    void start(const search_effort& effort);

    /// Takes as many bytes as the window has room for and returns their number. A full window must be worked off by
    /// collect() first.
    size_t append(const_bytes data);

    /// Adds tokens until the block is full or the window is worked off. Before the end of the input that leaves the
    /// bytes that a match might need more input for, and all of a window that is not yet full.
    void collect(token_block& block, bool is_input_over);

private:
    struct match {
        uint32_t length;
        uint32_t start;
    };

    static constexpr uint32_t capacity = 2 * window_size;
    static constexpr uint32_t hash_shift = 5;
    static constexpr uint32_t hash_size = 1U << (shortest_match * hash_shift);
    static constexpr uint16_t no_position = 0xFFFF;

    uint32_t hash_at(uint32_t position) const;
    /// The hash of the next position, from that of `position`.
    uint32_t rolled_hash(uint32_t hash, uint32_t position) const;
    void prefetch_head(uint32_t position) const;
    void prefetch_ahead(uint32_t hash, uint32_t following_hash) const;
    void insert(uint32_t position, uint32_t hash);
    void slide();
    uint32_t common_length(uint32_t earlier, uint32_t position, uint32_t limit) const;
    bool may_match(uint32_t candidate, uint32_t position, const uint8_t* probed, uint32_t wanted, uint32_t mask) const;
    match search(uint32_t position, uint32_t hash, uint32_t length_to_beat, uint32_t stop_length,
                 match* nearest_short) const;

    struct scan;
    void move_to(scan& at, uint32_t position) const;
    void take_literal(scan& at, token_block::filler& tokens, uint32_t third_hash);
    void take_literal_run(scan& at, token_block::filler& tokens);
    match match_here(scan& at, const match& short_match) const;
    bool look_ahead(scan& at, const match& best, match& short_match) const;
    void insert_run(uint32_t position, uint32_t hash, uint32_t next_hash, uint32_t count);
    void take_match(scan& at, token_block::filler& tokens, uint32_t length, uint32_t distance);
    void take_best(scan& at, token_block::filler& tokens, match& short_match);

    search_effort effort_;
    uint32_t position_;
    uint32_t end_;
    match pending_;          ///< at position_, if the look ahead from the position before found one
    uint32_t length_bound_;  ///< no match at position_ is longer, as that look showed

    /// Bytes are compared by the word, and probed up to a longest match beyond the position that stands for none.
    std::array<uint8_t, capacity + longest_match + sizeof(size_t)> window_;
    std::array<uint16_t, hash_size> heads_;
    std::array<uint16_t, window_size> links_;
};

}  // namespace qm::deflate
