#include "codecs/ccitt/change_row.hpp"

#include <algorithm>

#include "codecs/ccitt/codes.hpp"

namespace qm::ccitt {

Result<change_row> change_row::create(int32_t width) {
    if (width < 0) return fail(QM_ERR_OUT_OF_LIMITS, width);
    change_row row;
    QM_TRY(row.columns_.resize(int64_t{1} + width + closing_guards));
    row.columns_[0] = opening_guard;
    row.width_ = width;
    row.clear();
    return row;
}

// A row is inverted by adding a change at column 0, or by removing the one that is there.

void change_row::assign(change_list changes, bool white_is_one) {
    int32_t* next = begin();
    if (!white_is_one && width_ > 0) {
        if (!changes.empty() && changes[0] == 0) {
            changes = changes.subspan(1);
        } else {
            *next++ = 0;
        }
    }
    close(std::ranges::copy(changes, next).out);
}

Status change_row::deliver(run_row_store& store, int32_t y, bool white_is_one) {
    if (white_is_one || width_ == 0) return store.set(y, changes());
    if (*begin() == 0) return store.set(y, changes().subspan(1));

    // The guard lends its place to the added change.
    columns_[0] = 0;
    const Status status = store.set(y, change_list(columns_.data(), count_ + 1));
    columns_[0] = opening_guard;
    return status;
}

void change_row::fill_from(int32_t column, bool is_white) {
    if (column < width_ && is_white != (colour_after(count_) == white)) close(flip_at(begin() + count_, column));
}

}  // namespace qm::ccitt
