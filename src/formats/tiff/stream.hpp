#pragma once

#include "io/stream.hpp"

namespace qm::tiff {

struct file_header {
    static constexpr uint32_t size = 8;
    static constexpr uint32_t link_offset = 4;  ///< of first_directory
    static constexpr uint16_t little_endian_mark = 0x4949;
    static constexpr uint16_t big_endian_mark = 0x4D4D;
    static constexpr uint16_t tiff_version = 42;

    static constexpr bool is_mark(uint16_t word) { return word == little_endian_mark || word == big_endian_mark; }

    std::endian order() const { return mark == little_endian_mark ? std::endian::little : std::endian::big; }

    uint16_t mark = little_endian_mark;
    uint16_t version = tiff_version;
    uint32_t first_directory = 0;
};

/// TIFF data that begins at the descriptor's position, wherever that is: every offset counts from there. Only what the
/// stream held when this was opened can be read.
class stream {
public:
    static Result<stream> open(IO_descriptor& io);

    IO_descriptor& io() const { return *io_; }
    int64_t base() const { return base_; }
    uint32_t size() const { return size_; }

    /// The library's own reads and writes name this order; the descriptor takes it too, for add-on coders.
    std::endian order() const { return order_; }
    void set_order(std::endian order);

    /// Also sets the byte order. Any mark but "II" counts as "MM".
    Result<file_header> read_header();

    /// The number of bytes read.
    size_t read_at(uint64_t offset, bytes data) const;

    /// Whether a read came up short of bytes that the stream holds, which is a failing device, not a damaged file.
    bool has_failed_read() const { return has_failed_read_; }

    /// The `Size` bytes at `offset`, or as many as the stream holds there, for fields that are parsed together: read
    /// them in order(), and ask is_whole() before trusting them. Bytes that did not arrive read as zeros.
    template <size_t Size>
    header_bytes<Size> fields_at(uint64_t offset) const {
        return header_bytes<Size>([&](bytes into) { return read_at(offset, into); });
    }

    /// For decoders that read on by themselves.
    void seek_to_read(uint64_t offset) const { IO_seek_to_read(*io_, base_ + static_cast<int64_t>(offset)); }

    Status seek_to_write(uint64_t offset) const;
    Status write_at(uint64_t offset, const_bytes data, int32_t error) const;

    /// The offset of a position of the descriptor. It fails for a stream that has outgrown 32-bit positions.
    Result<uint32_t> offset_of(int64_t position) const;
    Result<uint32_t> offset_here() const { return offset_of(IO_tell(*io_)); }

private:
    stream(IO_descriptor& io, int64_t base, uint32_t size) : io_(&io), base_(base), size_(size) {}

    IO_descriptor* io_;
    int64_t base_;
    uint32_t size_;
    std::endian order_ = std::endian::little;
    mutable bool has_failed_read_ = false;
};

}  // namespace qm::tiff
