#pragma once

#include "core/buffer.hpp"
#include "io/stream.hpp"

namespace qm {

/// A file in memory that grows as it is written: for data that must be complete, or be recoded, before they go out.
class memory_file {
public:
    /// `io` becomes a copy of `like`, with the same image and tags, whose stream is this file.
    explicit memory_file(const IO_descriptor& like);
    memory_file(const memory_file&) = delete;
    memory_file& operator=(const memory_file&) = delete;

    /// Good until the next write.
    const_bytes contents() const { return storage_.span().first(size_); }

    IO_descriptor io;

private:
    static int32_t QM_CALL read(QM_file file, void* data, int32_t count);
    static int32_t QM_CALL write(QM_file file, const void* data, int32_t count);
    static int32_t QM_CALL seek(QM_file file, int32_t offset, int32_t origin);

    buffer<uint8_t> storage_;
    int32_t size_ = 0;
    int32_t position_ = 0;
};

}  // namespace qm
