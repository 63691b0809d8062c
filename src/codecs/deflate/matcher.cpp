#include "codecs/deflate/matcher.hpp"

namespace qm::deflate {
namespace {

/// From further back, the shortest match costs more than its literals.
constexpr uint32_t farthest_short_match = 4096;

/// Most chains hold no more candidates than this, and most of those fail the probe: a search first settles that case
/// without a branch for each of them, which the processor could not foresee.
constexpr uint32_t screened_candidates = 2;

/// The bytes of a probe that a match of the shortest length agrees in.
constexpr uint32_t short_mask = 0xFFFFFF;

}  // namespace

void matcher::start(const search_effort& effort) {
    effort_ = effort;
    length_bound_ = longest_match;
    heads_.fill(no_position);
    links_.fill(no_position);
}

size_t matcher::append(const_bytes data) {
    if (end_ == capacity) slide();
    const size_t count = std::min<size_t>(data.size(), capacity - end_);
    std::memcpy(&window_[end_], data.data(), count);
    end_ += static_cast<uint32_t>(count);
    return count;
}

void matcher::slide() {
    std::memcpy(window_.data(), &window_[window_size], window_size);
    position_ -= window_size;
    end_ -= window_size;
    pending_.start -= window_size;
    length_bound_ = longest_match;

    const auto lowered = [](uint16_t entry) {
        return entry < window_size || entry == no_position ? no_position : static_cast<uint16_t>(entry - window_size);
    };
    for (uint16_t& entry : heads_) entry = lowered(entry);
    for (uint16_t& entry : links_) entry = lowered(entry);
}

inline uint32_t matcher::hash_at(uint32_t position) const {
    const uint8_t* const key = &window_[position];
    return static_cast<uint32_t>(key[0] << (2 * hash_shift) ^ key[1] << hash_shift ^ key[2]) % hash_size;
}

inline uint32_t matcher::rolled_hash(uint32_t hash, uint32_t position) const {
    return (hash << hash_shift ^ window_[position + shortest_match]) % hash_size;
}

inline void matcher::prefetch_head(uint32_t position) const { __builtin_prefetch(&heads_[hash_at(position)]); }

/// Most chains are short, so a search waits on a head, on the bytes of its first candidate and on that candidate's
/// link, each far off in memory. The look ahead two steps from here will need what this fetches: the first candidate
/// of the position of `hash`, and the head of the position after it.
inline void matcher::prefetch_ahead(uint32_t hash, uint32_t following_hash) const {
    __builtin_prefetch(&heads_[following_hash]);
    const uint32_t candidate = heads_[hash];
    __builtin_prefetch(&window_[candidate]);
    __builtin_prefetch(&links_[candidate % window_size]);
}

inline void matcher::insert(uint32_t position, uint32_t hash) {
    uint16_t& head = heads_[hash];
    links_[position % window_size] = head;
    head = static_cast<uint16_t>(position);
}

inline uint32_t matcher::common_length(uint32_t earlier, uint32_t position, uint32_t limit) const {
    for (uint32_t length = 0; length < limit; length += sizeof(size_t)) {
        const size_t difference =
            load_le<size_t>(&window_[earlier + length]) ^ load_le<size_t>(&window_[position + length]);
        if (difference != 0) return std::min(limit, length + static_cast<uint32_t>(std::countr_zero(difference)) / 8);
    }
    return limit;
}

/// False if the chain from `candidate` ends within the screened candidates and none of them passes the probe. Every
/// candidate lies behind the position, and no_position ahead of every position, so that its distance wraps. The bytes
/// and links of the screened candidates are read whether or not they lie in the chain, which the window's margin
/// allows. The limit of candidates per search is left to the walk that follows a true answer: leaving it out here
/// only makes a search with a smaller limit than the screen walk more often.
inline bool matcher::may_match(uint32_t candidate, uint32_t position, const uint8_t* probed, uint32_t wanted,
                               uint32_t mask) const {
    bool is_in_chain = position - candidate <= window_size;
    bool fits = false;
    for (uint32_t i = 0; i < screened_candidates; ++i) {
        fits |= is_in_chain & (((load_le<uint32_t>(probed + candidate) ^ wanted) & mask) == 0);
        candidate = links_[candidate % window_size];
        is_in_chain &= position - candidate <= window_size;
    }
    return fits | is_in_chain;
}

/// The nearest of the longest matches; its length is 0 if none beats the given one. Given `nearest_short`, a search
/// that is to beat a match of the shortest length also notes there the nearest candidate of that length, which is
/// what a search from the same position for any match would find, if this one finds none.
[[gnu::always_inline]] inline matcher::match matcher::search(uint32_t position, uint32_t hash, uint32_t length_to_beat,
                                                             uint32_t stop_length, match* nearest_short) const {
    const uint32_t limit = std::min(longest_match, end_ - position);
    match best{};
    if (length_to_beat >= limit) return best;

    // A longer match must agree in the bytes up to the one that makes it longer. Few candidates pass that test.
    uint32_t probe = length_to_beat < sizeof(uint32_t) ? 0 : length_to_beat + 1 - sizeof(uint32_t);
    uint32_t mask = length_to_beat < shortest_match ? short_mask : 0xFFFFFFFF;
    uint32_t wanted = load_le<uint32_t>(&window_[position + probe]);

    // The window seen from the probe, so that a candidate's bytes are one load at its own position.
    const uint8_t* probed = &window_[probe];
    uint32_t candidate = heads_[hash];
    if (nearest_short != nullptr) *nearest_short = {};
    if (!may_match(candidate, position, probed, wanted, nearest_short != nullptr ? short_mask : mask)) return best;
    for (uint32_t tries = effort_.chain_limit;;) {
        const uint32_t difference = (load_le<uint32_t>(probed + candidate) ^ wanted) & mask;
        if (nearest_short != nullptr && nearest_short->length == 0 && (difference & short_mask) == 0) {
            *nearest_short = {shortest_match, candidate};
        }
        if (difference == 0) [[unlikely]] {
            const uint32_t length = common_length(candidate, position, limit);
            if (length > length_to_beat && length >= shortest_match) {
                best = {length, candidate};
                if (length >= stop_length || length == limit) break;
                length_to_beat = length;
                probe = length + 1 - sizeof(uint32_t);
                probed = &window_[probe];
                mask = 0xFFFFFFFF;
                wanted = load_le<uint32_t>(&window_[position + probe]);
            }
        }
        if (--tries == 0) break;
        candidate = links_[candidate % window_size];
        if (position - candidate > window_size) break;
    }
    return best;
}

/// Where collect() has got to. It lives in collect()'s own frame, where the stores of tokens cannot be thought to
/// change it, so that the compiler keeps it in registers.
struct matcher::scan {
    search_effort effort;
    uint32_t stop;
    uint32_t position;
    // The hashes of this position and the two after it. Each is worked out once, for its search, its look ahead and
    // its entry in the chains, and rolled from the one before.
    uint32_t hash;
    uint32_t next_hash;
    uint32_t hash_after_next;
    match pending;
    uint32_t length_bound;
    /// Whether the look ahead from the position before has seen what a search at this position for any match finds.
    bool knows_short_match;
};

[[gnu::always_inline]] inline void matcher::move_to(scan& at, uint32_t position) const {
    at.position = position;
    at.hash = hash_at(position);
    at.next_hash = rolled_hash(at.hash, position);
    at.hash_after_next = rolled_hash(at.next_hash, position + 1);
}

[[gnu::always_inline]] inline void matcher::take_literal(scan& at, token_block::filler& tokens, uint32_t third_hash) {
    tokens.add_literal(window_[at.position]);
    insert(at.position++, at.hash);
    at.hash = at.next_hash;
    at.next_hash = at.hash_after_next;
    at.hash_after_next = third_hash;
}

/// Literals in a row (at the lazy levels only): the look ahead from the position before found nothing here, so this
/// position's literal is settled, and its look ahead is its one search.
[[gnu::always_inline]] inline void matcher::take_literal_run(scan& at, token_block::filler& tokens) {
    const uint32_t run_end = std::min(at.stop, at.position + tokens.literal_room());
    while (at.position < run_end) {
        const uint32_t third_hash = rolled_hash(at.hash_after_next, at.position + 2);
        prefetch_ahead(at.hash_after_next, third_hash);
        at.pending = search(at.position + 1, at.next_hash, 0, at.effort.lazy_stop_length, nullptr);
        const bool rejoins = at.hash == at.next_hash;
        take_literal(at, tokens, third_hash);
        if (rejoins) at.length_bound = longest_match;
        if (rejoins || at.pending.length != 0) break;
    }
}

/// The match at the position: the one that the look ahead from the position before found, the short one that it
/// noted, or else what a search finds.
[[gnu::always_inline]] inline matcher::match matcher::match_here(scan& at, const match& short_match) const {
    match best = at.pending;
    if (best.length == 0 && at.length_bound > 0) {
        best = at.knows_short_match
                   ? short_match
                   : search(at.position, at.hash, 0, std::min(at.effort.stop_length, at.length_bound), nullptr);
    }
    at.knows_short_match = false;
    return best;
}

/// Searches the next position for a match longer than `best`, into `at.pending`. True if it noted in `short_match`
/// what a search there for any match would find.
[[gnu::always_inline]] inline bool matcher::look_ahead(scan& at, const match& best, match& short_match) const {
    // A match of the shortest length that is too far to be worth its bits leaves a literal, and the next position is
    // searched for any match no longer than it: the look ahead walks the same chain.
    bool notes_short_match = best.length == shortest_match && at.hash != at.next_hash;
    at.pending = search(at.position + 1, at.next_hash, best.length, at.effort.lazy_stop_length,
                        notes_short_match ? &short_match : nullptr);
    // Without a branch: one here, which the processor could not foresee, made the save slower.
    notes_short_match &= end_ - (at.position + 1) > shortest_match;
    return notes_short_match;
}

/// Enters the `count` positions from `position` into the chains, given the hashes of the first two.
[[gnu::always_inline]] inline void matcher::insert_run(uint32_t position, uint32_t hash, uint32_t next_hash,
                                                       uint32_t count) {
    insert(position, hash);
    for (uint32_t i = 1; i < count; ++i) {
        insert(position + i, next_hash);
        next_hash = rolled_hash(next_hash, position + i);
    }
}

[[gnu::always_inline]] inline void matcher::take_match(scan& at, token_block::filler& tokens, uint32_t length,
                                                       uint32_t distance) {
    tokens.add_match(length, distance);
    prefetch_head(at.position + length);
    prefetch_head(at.position + length + 1);
    if (!at.effort.skips_long_matches || length < at.effort.lazy_stop_length) {
        insert_run(at.position, at.hash, at.next_hash, length);
    }
    move_to(at, at.position + length);
}

/// Settles the position with a match or a literal, after weighing the match there against one at the next position.
[[gnu::always_inline]] inline void matcher::take_best(scan& at, token_block::filler& tokens, match& short_match) {
    const uint32_t third_hash = rolled_hash(at.hash_after_next, at.position + 2);
    prefetch_ahead(at.hash_after_next, third_hash);
    const match best = match_here(at, short_match);

    at.pending = {};
    const bool looks_ahead = at.effort.is_lazy && best.length < at.effort.lazy_limit;
    bool notes_short_match = false;
    if (looks_ahead) notes_short_match = look_ahead(at, best, short_match);

    at.length_bound = longest_match;
    const uint32_t distance = at.position - best.start;
    const bool is_worthwhile = best.length > (distance > farthest_short_match ? shortest_match : 0);
    if (is_worthwhile && at.pending.length == 0) {
        take_match(at, tokens, best.length, distance);
    } else {
        // What the look ahead saw still holds, unless this position now joins the chain that it walked.
        if (looks_ahead && at.hash != at.next_hash) at.length_bound = best.length;
        at.knows_short_match = notes_short_match;
        take_literal(at, tokens, third_hash);
    }
}

void matcher::collect(token_block& block, bool is_input_over) {
    if (!is_input_over && end_ < capacity) return;
    scan at{.effort = effort_,
            .stop = is_input_over ? end_ : end_ - longest_match + 1,
            .pending = pending_,
            .length_bound = length_bound_,
            .knows_short_match = false};
    move_to(at, position_);
    // What a search at this position for any match finds, when the look ahead from the position before has seen it.
    match short_match{};
    token_block::filler tokens(block);
    while (at.position < at.stop && !tokens.is_full()) {
        if (at.pending.length == 0 && at.length_bound == 0) {
            take_literal_run(at, tokens);
        } else {
            take_best(at, tokens, short_match);
        }
    }
    position_ = at.position;
    pending_ = at.pending;
    length_bound_ = at.length_bound;
}

}  // namespace qm::deflate
