/*
 * Serves byte ranges from one held stretch of the stream and refills it when a request falls
 * outside. A refill reads at least the default buffer size, so that small ascending views share
 * one read.
 */
#include "io/window.hpp"

namespace qm {

const_bytes stream_window::view(int64_t position, size_t count) {
    if (position < 0 || position >= size_) return {};
    count = static_cast<size_t>(std::min<uint64_t>(count, size_ - position));
    if (position < position_ || position - position_ + static_cast<int64_t>(count) > std::ssize(held_)) {
        fill(position, count);
    }
    const const_bytes rest = held_.subspan(std::min(static_cast<size_t>(position - position_), held_.size()));
    return rest.first(std::min(count, rest.size()));
}

void stream_window::fill(int64_t position, size_t count) {
    if (const auto memory = IO_memory_get(*io_)) {
        // All of the memory is held from its start, so position_ stays 0.
        held_ = *memory;
        return;
    }
    position_ = position;
    // Dropped before the resize, which may free the bytes it points to.
    held_ = {};
    const size_t wanted = std::max(count, default_stream_buffer);
    if (storage_.size() < wanted && storage_.resize(static_cast<int64_t>(wanted)).failed()) return;
    IO_seek_to_read(*io_, position);
    held_ = storage_.span().first(IO_read(*io_, storage_.span().first(wanted)));
}

}  // namespace qm
