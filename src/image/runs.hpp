// Bitonal rows as run lists.
//
// A row is its changes: the columns at which the pixel value flips. It starts with 1-bits, so a row whose first pixel
// is 0 has a change at column 0. Changes never descend and never pass the width, and there are at most as many as the
// width. Those that the library makes ascend strictly and stay below the width; a caller's may hold empty runs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "core/buffer.hpp"
#include "core/bytes.hpp"

namespace qm {

/// Changes of a row of any width.
using change_list = std::span<const int32_t>;

/// Calls `visit(first, end, bit)` for each run that is not empty, from left to right.
template <class Column, class Visit>
void for_each_run(std::span<const Column> changes, int32_t width, Visit&& visit) {
    int32_t first = 0;
    bool bit = true;
    for (const int32_t end : changes) {
        if (first < end) visit(first, end, bit);
        first = end;
        bit = !bit;
    }
    if (first < width) visit(first, width, bit);
}

/// A stored record, in 16-bit words: its length in bytes, the changes, and the width three times.
class runs_row {
public:
    static constexpr size_t closing_words = 3;
    static constexpr size_t framing_words = 1 + closing_words;
    static constexpr int32_t max_width = UINT16_MAX;
    static constexpr size_t max_changes = UINT16_MAX / sizeof(uint16_t) - framing_words;

    /// The words of the longest record of a row.
    static constexpr size_t max_words(int32_t width) { return static_cast<size_t>(width) + framing_words; }

    /// A record that is known to be sound.
    explicit runs_row(const uint16_t* record) : record_(record) {}

    /// The record at the start of `words` that came from outside, if it lies within them and is sound.
    static std::optional<runs_row> checked(std::span<const uint16_t> words, int32_t width);

    /// Writes a record into at least changes.size() + framing_words words. Nothing when it would not fit 16 bits.
    static std::optional<runs_row> write(change_list changes, int32_t width, std::span<uint16_t> words);

    /// The same from a packed row, into max_words(width) words.
    static std::optional<runs_row> from_bits(const_bytes row, int32_t width, std::span<uint16_t> words);

    std::span<const uint16_t> words() const { return {record_, record_[0] / sizeof(uint16_t)}; }
    std::span<const uint16_t> changes() const { return words().subspan(1, words().size() - framing_words); }
    int32_t width() const { return words().back(); }

    bool pixel(int32_t x) const { return (std::ranges::upper_bound(changes(), x) - changes().begin()) % 2 == 0; }

    template <class Visit>
    void for_each_run(Visit&& visit) const {
        qm::for_each_run(changes(), width(), visit);
    }

private:
    const uint16_t* record_;
};

/// Overwrites a packed row; the bits past the width become 0.
void runs_row_to_bits(runs_row runs, bytes row);
void runs_row_to_bits(change_list changes, int32_t width, bytes row);

/// Finds the changes of a packed row. `changes` has room for `width` of them.
change_list changes_from_bits(const_bytes row, int32_t width, std::span<int32_t> changes);

/// Collects the changes of one row after another, from left to right. It drops empty runs and whatever passes the
/// width.
class runs_builder {
public:
    static Result<runs_builder> create(int32_t width);

    /// Starts a row of 1-bits.
    void clear() { count_ = 0; }

    /// Flips the value from `column` on. A column before the last change counts as that change's column.
    void flip_from(int32_t column) {
        if (column >= width()) return;
        if (count_ > 0 && column <= changes_[count_ - 1]) {
            --count_;
        } else if (width() > 0) {
            changes_[count_++] = std::max(column, 0);
        }
    }

    /// Gives the pixels from `column` on this value.
    void set_from(int32_t column, bool bit) {
        if (bit != (count_ % 2 == 0)) flip_from(column);
    }

    /// Replaces the row by a packed one.
    void assign_bits(const_bytes row) { count_ = changes_from_bits(row, width(), changes_).size(); }

    change_list changes() const { return changes_.span().first(count_); }
    int32_t width() const { return static_cast<int32_t>(changes_.size()); }

private:
    buffer<int32_t> changes_;
    size_t count_ = 0;
};

}  // namespace qm
