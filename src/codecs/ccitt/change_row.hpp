#pragma once

#include <cstdint>

#include "core/buffer.hpp"
#include "image/runs.hpp"
#include "io/rows.hpp"

namespace qm::ccitt {

/// A row as the coders want it: white is 1, and the changes ascend strictly and stay below the width. Guards on both
/// sides (one -1 before, the width three times behind) spare the inner loops their range checks.
class change_row {
public:
    /// A white row. Its memory keeps the width below 2^29.
    static Result<change_row> create(int32_t width);

    int32_t width() const { return width_; }
    change_list changes() const { return {begin(), count_}; }

    /// A decoder writes from begin() on, and then closes the row behind its last change.
    const int32_t* begin() const { return columns_.data() + 1; }
    int32_t* begin() { return columns_.data() + 1; }
    void close(int32_t* end) {
        count_ = end - begin();
        std::fill_n(end, closing_guards, width_);
    }

    /// From and to the rows of an image, in which white is 1 or 0. Their changes too ascend strictly.
    void assign(change_list changes, bool white_is_one);
    Status deliver(run_row_store& store, int32_t y, bool white_is_one);

    void clear() { close(begin()); }

    /// Makes everything from `column` on white or black. No change may lie beyond that column.
    void fill_from(int32_t column, bool is_white);

private:
    static constexpr int32_t opening_guard = -1;
    static constexpr int32_t closing_guards = 3;

    buffer<int32_t> columns_;
    size_t count_ = 0;
    int32_t width_ = 0;
};

/// Adds a change behind those that end at `end`, or cancels the last one if it is at the same column. Returns the new
/// end.
inline int32_t* flip_at(int32_t* end, int32_t column) {
    if (end[-1] == column) [[unlikely]] {
        return end - 1;
    }
    *end = column;
    return end + 1;
}

/// The row being coded and the one above it, which starts white.
struct row_pair {
    static Result<row_pair> create(int32_t width) {
        change_row first = QM_TRY(change_row::create(width));
        change_row second = QM_TRY(change_row::create(width));
        return row_pair{std::move(first), std::move(second)};
    }

    void advance() { std::swap(current, reference); }

    change_row current;
    change_row reference;
};

}  // namespace qm::ccitt
