/*
 * Moves bytes between a stream and a buffer in large pieces. The reader's window ends at
 * end_position_ in the stream, and refill, seek and limit keep the two in step. A failed read
 * shortens size_, so it looks like the end of the data; the writer keeps its first failure in
 * status_ and drops what follows.
 */
#include "io/buffered.hpp"

#include <algorithm>

namespace qm {
namespace {

/// From this size on, copying to memory through the buffer costs more than the call that it saves.
constexpr size_t least_direct_memory_write = 1024;

}  // namespace

buffered_reader::buffered_reader(IO_descriptor& io, std::endian order, size_t capacity)
    : io_(io), order_(order), capacity_(capacity) {
    const int64_t position = std::max(IO_tell(io), 0);
    // Memory becomes a single window with end_position_ equal to size_, so refill never reads and
    // seek only moves next_.
    if (const auto memory = IO_memory_get(io)) {
        end_position_ = size_ = std::ssize(*memory);
        first_ = memory->data();
        next_ = first_ + std::min(position, size_);
        end_ = first_ + size_;
    } else {
        end_position_ = position;
        size_ = std::max<int64_t>(IO_size(io), position);
    }
}

bool buffered_reader::refill(size_t count) {
    if (end_position_ >= size_) return false;

    const size_t kept = buffered();
    const auto wanted = static_cast<size_t>(std::min<uint64_t>(std::max(count, capacity_), remaining()));
    if (kept > 0) std::memmove(storage_.data(), next_, kept);
    const bool has_room = storage_.size() >= wanted || storage_.resize(static_cast<int64_t>(wanted)).ok();
    const size_t arrived = has_room ? IO_read(io_, storage_.span().subspan(kept, wanted - kept)) : 0;

    first_ = next_ = storage_.data();
    end_ = first_ + kept + arrived;
    end_position_ += static_cast<int64_t>(arrived);
    // A short read or a failed allocation ends the data here, so later calls do not try again.
    if (kept + arrived < wanted) size_ = end_position_;
    return buffered() >= count;
}

size_t buffered_reader::read(bytes data) {
    size_t done = 0;
    while (done < data.size()) {
        const const_bytes at_hand = window();
        if (at_hand.empty()) break;
        const size_t count = std::min(at_hand.size(), data.size() - done);
        std::memcpy(data.data() + done, at_hand.data(), count);
        next_ += count;
        done += count;
    }
    return done;
}

void buffered_reader::seek(int64_t position) {
    if (position < 0 || position > size_) position = size_;
    // Consumed bytes stay reachable until the next refill: in a window of 400 bytes that ends at
    // 1000, seeking to 700 puts next_ 300 bytes before end_.
    const int64_t before_end = end_position_ - position;
    if (before_end >= 0 && before_end <= end_ - first_) {
        next_ = end_ - before_end;
        return;
    }
    first_ = next_ = end_;
    end_position_ = position;
    if (IO_seek(io_, position) < 0) size_ = position;
}

void buffered_reader::limit(int64_t count) {
    size_ = tell() + std::clamp<int64_t>(count, 0, remaining());
    if (end_position_ <= size_) return;
    // Bytes beyond the new end leave the window, and the stream moves back to stand at
    // end_position_ again.
    end_ -= end_position_ - size_;
    end_position_ = size_;
    IO_seek(io_, end_position_);
}

bool buffered_reader::search(const_bytes pattern) {
    const int64_t start = tell();
    for (const_bytes at_hand; (at_hand = window(pattern.size())).size() >= pattern.size();) {
        const auto found = std::search(at_hand.begin(), at_hand.end(), pattern.begin(), pattern.end());
        if (found != at_hand.end() || pattern.empty()) {
            next_ += found - at_hand.begin();
            return true;
        }
        // The last pattern.size() - 1 bytes stay, since a match may begin in them and continue in
        // the next piece.
        next_ += at_hand.size() - pattern.size() + 1;
    }
    seek(start);
    return false;
}

void buffered_writer::note(Status outcome) {
    status_ = outcome;
    next_ = storage_.data();
    // After a failure no byte counts as free, so further output reaches make_room, which refuses
    // it.
    end_ = outcome.ok() ? storage_.end() : next_;
}

Status buffered_writer::flush() {
    if (status_.ok()) note(write_exactly(io_, {storage_.data(), next_}, error_));
    return status_;
}

bool buffered_writer::make_room(size_t count) {
    // The flush comes first, so no pending bytes have to survive the resize.
    if (flush().ok() && storage_.size() < count)
        note(storage_.resize(static_cast<int64_t>(std::max(count, capacity_))));
    return status_.ok();
}

void buffered_writer::write(const_bytes data) {
    if (data.size() >= (io_.memory ? least_direct_memory_write : capacity_)) {
        // Flushing first keeps earlier bytes ahead of these.
        if (flush().ok()) note(write_exactly(io_, data, error_));
    } else if (has_room(data.size())) {
        next_ = std::ranges::copy(data, next_).out;
    }
}

void buffered_writer::fill(size_t count, uint8_t value) {
    // One free byte is enough to go on, so count may exceed the buffer: 100000 bytes through an
    // empty one of 65536 go as 65536 and 34464.
    while (count > 0 && has_room(1)) {
        const size_t part = std::min(count, free_bytes());
        next_ = std::fill_n(next_, part, value);
        count -= part;
    }
}

}  // namespace qm
