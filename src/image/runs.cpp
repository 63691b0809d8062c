/*
 * Converts packed 1-bit rows to run lists and back, and checks records that come from outside. One
 * scan finds the changes a machine word at a time and stores them as 16-bit record words or 32-bit
 * list entries. Records are built in place: the changes go behind the first word, then the frame
 * is closed around them.
 */
#include "image/runs.hpp"

#include <bit>
#include <cstring>

#include "image/bits.hpp"

namespace qm {
namespace {

// The widest word that the processor handles at once.
using word = size_t;
constexpr int32_t word_bits = sizeof(word) * 8;

/// Writes the changes of a packed row and returns their number.
template <class Column>
size_t find_changes(const_bytes row, int32_t width, Column* changes) {
    Column* next = changes;
    word previous_pixel = 1;
    // Pixels 0110 after a 1 are compared with 1011, which gives the edges 1101 and so changes at
    // columns 0, 1 and 3.
    const auto scan = [&](word pixels, int32_t column, word within_row) {
        // A bit of `edges` is set where a pixel differs from the one on its left.
        word edges = (pixels ^ ((pixels >> 1) | (previous_pixel << (word_bits - 1)))) & within_row;
        previous_pixel = pixels & 1;
        while (edges != 0) {
            const int32_t offset = std::countl_zero(edges);
            *next++ = static_cast<Column>(column + offset);
            edges ^= word{1} << (word_bits - 1 - offset);
        }
    };

    int32_t column = 0;
    for (; width - column >= word_bits; column += word_bits) scan(load_be<word>(&row[column / 8]), column, ~word{0});
    if (column < width) {
        // The last bytes go through a zeroed word, because a full load could read past the row.
        uint8_t tail[sizeof(word)] = {};
        std::ranges::copy(row.subspan(column / 8, (width - column + 7) / 8), tail);
        // Fewer than word_bits pixels are left, so the shift is defined. The mask drops padding
        // bits, which could otherwise pass for changes.
        scan(load_be<word>(tail), column, ~(~word{0} >> (width - column)));
    }
    return next - changes;
}

template <class Column>
void draw_runs(std::span<const Column> changes, int32_t width, bytes row) {
    std::ranges::fill(row, 0);
    for_each_run(changes, width, [&](int32_t first, int32_t end, bool bit) {
        if (bit) bits_fill(row, first, end, true);
    });
}

/// Frames changes that already stand in their words.
std::optional<runs_row> close_record(std::span<uint16_t> words, size_t change_count, int32_t width) {
    // The length in bytes has to fit 16 bits: 32763 changes make 65534 bytes, and one more would
    // wrap to 0.
    if (change_count > runs_row::max_changes) return std::nullopt;
    words[0] = static_cast<uint16_t>((change_count + runs_row::framing_words) * sizeof(uint16_t));
    std::ranges::fill(words.subspan(1 + change_count, runs_row::closing_words), static_cast<uint16_t>(width));
    return runs_row(words.data());
}

}  // namespace

std::optional<runs_row> runs_row::checked(std::span<const uint16_t> words, int32_t width) {
    const size_t count = words.empty() ? 0 : words[0] / sizeof(uint16_t);
    // The subspans below need at least the four framing words.
    if (count < framing_words || count > words.size() || count > max_words(width)) return std::nullopt;

    const auto entries = words.subspan(1, count - 1);
    const bool is_closed = std::ranges::count(entries.last(closing_words), width) == closing_words;
    // The sorted entries include the closing words, so no change can exceed the width. Equal
    // neighbours pass as empty runs.
    return is_closed && std::ranges::is_sorted(entries) ? std::optional(runs_row(words.data())) : std::nullopt;
}

std::optional<runs_row> runs_row::write(change_list changes, int32_t width, std::span<uint16_t> words) {
    if (width > max_width) return std::nullopt;
    std::ranges::transform(changes, words.subspan(1, changes.size()).begin(),
                           [](int32_t x) { return static_cast<uint16_t>(x); });
    return close_record(words, changes.size(), width);
}

std::optional<runs_row> runs_row::from_bits(const_bytes row, int32_t width, std::span<uint16_t> words) {
    if (width > max_width) return std::nullopt;
    return close_record(words, find_changes(row, width, words.subspan(1, width).data()), width);
}

void runs_row_to_bits(runs_row runs, bytes row) { draw_runs(runs.changes(), runs.width(), row); }

void runs_row_to_bits(change_list changes, int32_t width, bytes row) { draw_runs(changes, width, row); }

change_list changes_from_bits(const_bytes row, int32_t width, std::span<int32_t> changes) {
    return changes.first(find_changes(row, width, changes.first(width).data()));
}

// Strictly ascending columns below the width need at most one slot each, and the buffer's size
// also serves as width().
Result<runs_builder> runs_builder::create(int32_t width) {
    runs_builder builder;
    QM_TRY(builder.changes_.resize(width));
    return builder;
}

}  // namespace qm
