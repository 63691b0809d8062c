#include "codecs/code_lengths.hpp"

#include <algorithm>
#include <functional>

namespace qm {
namespace {

constexpr size_t max_symbols = code_lengths::max_symbols;

/// No tree is deeper than its number of leaves, so one size serves tables by symbol and by depth.
using small_numbers = std::array<uint16_t, max_symbols + 1>;

struct subtree {
    uint64_t frequency;
    uint16_t symbol;  ///< that of the rarer half, which stands for the whole in ties
    uint16_t node;

    auto operator<=>(const subtree&) const = default;
};

/// Puts `value` in place of the rarest subtree, at the top of the heap, and moves it down to where it belongs.
void replace_rarest(std::span<subtree> heap, const subtree& value) {
    size_t hole = 0;
    for (size_t child = 1; child < heap.size(); child = 2 * hole + 1) {
        if (child + 1 < heap.size() && heap[child + 1] < heap[child]) ++child;
        if (!(heap[child] < value)) break;
        heap[hole] = heap[child];
        hole = child;
    }
    heap[hole] = value;
}

/// The depth of each symbol in the unlimited tree (Figure K.1).
small_numbers leaf_depths(std::span<const uint32_t> frequencies) {
    const auto count = static_cast<uint16_t>(frequencies.size());
    std::array<subtree, max_symbols> heap;
    auto end = heap.begin();
    for (uint16_t symbol = 0; symbol < count; ++symbol) {
        if (frequencies[symbol] != 0) *end++ = {frequencies[symbol], symbol, symbol};
    }
    small_numbers depths{};
    if (end - heap.begin() == 1) depths[heap[0].symbol] = 1;

    const auto take_rarest = [&] {
        std::pop_heap(heap.begin(), end, std::greater());
        return *--end;
    };
    std::array<uint16_t, 2 * max_symbols> parents{};
    uint16_t next_node = max_symbols;
    std::make_heap(heap.begin(), end, std::greater());
    while (end - heap.begin() > 1) {
        // No two subtrees compare equal, so the order in which they leave the heap does not depend on its layout.
        const subtree first = take_rarest();
        const subtree second = heap.front();
        parents[first.node] = parents[second.node] = next_node;
        replace_rarest({heap.begin(), end}, {first.frequency + second.frequency, first.symbol, next_node++});
    }

    for (size_t symbol = 0; symbol < frequencies.size(); ++symbol) {
        for (size_t node = parents[symbol]; node != 0; node = parents[node]) ++depths[symbol];
    }
    return depths;
}

/// Moves codes that are too long up the tree, two at a time (Figure K.3).
void limit_depth(small_numbers& counts, size_t limit) {
    for (size_t depth = max_symbols; depth > limit; --depth) {
        while (counts[depth] > 0) {
            size_t donor = depth - 2;
            while (counts[donor] == 0) --donor;
            counts[depth] -= 2;
            counts[depth - 1] += 1;
            counts[donor + 1] += 2;
            counts[donor] -= 1;
        }
    }
}

}  // namespace

void code_lengths::by_symbol(std::span<uint8_t> lengths) const {
    std::ranges::fill(lengths, 0);
    size_t next = 0;
    for (uint8_t length = 1; length <= max_length; ++length) {
        for (int i = 0; i < counts[length]; ++i) lengths[symbols[next++]] = length;
    }
}

code_lengths code_lengths_build(std::span<const uint32_t> frequencies, int length_limit) {
    const auto count = static_cast<uint16_t>(frequencies.size());
    const small_numbers depths = leaf_depths(frequencies);
    code_lengths result;
    small_numbers counts{};
    for (uint16_t symbol = 0; symbol < count; ++symbol) {
        if (depths[symbol] == 0) continue;
        ++counts[depths[symbol]];
        result.symbols[result.symbol_count++] = symbol;
    }
    std::ranges::sort(std::span(result.symbols).first(result.symbol_count), {},
                      [&](uint16_t symbol) { return std::pair(depths[symbol], symbol); });
    limit_depth(counts, length_limit);
    std::copy_n(counts.begin(), result.counts.size(), result.counts.begin());
    return result;
}

}  // namespace qm
