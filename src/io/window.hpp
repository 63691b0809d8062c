// For files that keep the parts of a row far apart: each part is read through a window of its own.
#pragma once

#include "io/buffered.hpp"

namespace qm {

/// Reads at any position of a stream, and is fast while the positions ascend. Any number of windows may share a stream,
/// whose own position they leave anywhere. Memory is read in place.
class stream_window {
public:
    explicit stream_window(IO_descriptor& io) : io_(&io), size_(IO_size(io)) {}

    /// The `count` bytes at a position, or as many as there are. They are good until the next call. A buffer that
    /// cannot be allocated is pushed as an error and looks like the end.
    const_bytes view(int64_t position, size_t count);

private:
    void fill(int64_t position, size_t count);

    IO_descriptor* io_;
    int64_t size_;
    int64_t position_ = 0;  // of held_
    const_bytes held_;
    buffer<uint8_t> storage_;
};

}  // namespace qm
