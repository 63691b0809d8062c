// Reading and writing in small pieces. While one of these lives, the stream under it must not be used directly.
#pragma once

#include "core/buffer.hpp"
#include "io/stream.hpp"

namespace qm {

inline constexpr size_t default_stream_buffer = size_t{64} * 1024;

/// Reads from the stream's position on, and leaves the stream after the last byte consumed. Memory is read in place.
/// Spans are good until the next call. The end of the data is no error; a buffer that cannot be allocated is pushed as
/// one and then looks like the end. Numbers are in the byte order the reader is made with, as in a byte_reader; the
/// descriptor's own order is for add-on modules and does not change what this reads.
///
/// A field that the data lack reads as zero and is remembered, as in a byte_reader: read the fields, then ask
/// overran() once, or right after a field where the caller stops. The memory does not fade, so a caller that reads on
/// past a field it let run out asks take() for its bytes instead. read_number() below turns a missing number into a
/// failure.
class buffered_reader {
public:
    buffered_reader(IO_descriptor& io, std::endian order, size_t capacity = default_stream_buffer);
    buffered_reader(const buffered_reader&) = delete;
    buffered_reader& operator=(const buffered_reader&) = delete;
    ~buffered_reader() { IO_seek(io_, tell()); }

    /// A number, or zero with nothing consumed at the end of the data, which overran() then tells.
    template <std::integral T>
    T read() {
        if (has(sizeof(T))) return load<T>(std::exchange(next_, next_ + sizeof(T)), order_);
        overran_ = true;
        return T{0};
    }

    /// Whether read() ran past the end of the data.
    bool overran() const { return overran_; }

    std::endian byte_order() const { return order_; }

    /// The next `count` bytes, however many; or none, with nothing consumed, if there are fewer.
    const_bytes take(size_t count) {
        if (!has(count)) return {};
        return {std::exchange(next_, next_ + count), count};
    }

    /// The next `count` bytes, or as many as there are, without consuming them.
    const_bytes peek(size_t count) {
        const const_bytes at_hand = window(count);
        return at_hand.first(std::min(count, at_hand.size()));
    }

    /// For decoders with a loop of their own: all that is at hand, which is less than `least` only at the end of the
    /// data. Follow it with skip().
    const_bytes window(size_t least = 1) {
        has(least);
        return {next_, end_};
    }

    /// Copies as many bytes as there are and returns their number.
    size_t read(bytes data);

    /// Positions are those of the stream. One outside the data is its end.
    int64_t tell() const { return end_position_ - static_cast<int64_t>(buffered()); }
    void seek(int64_t position);
    void skip(int64_t count) {
        if (static_cast<uint64_t>(count) <= buffered()) {
            next_ += count;
        } else {
            seek(tell() + count);
        }
    }

    int64_t size() const { return size_; }
    int64_t remaining() const { return size_ - tell(); }

    /// Treats the data as ending after at most `count` more bytes.
    void limit(int64_t count);

    /// Moves to the next place where `pattern` begins. Without one the position stays.
    bool search(const_bytes pattern);

private:
    size_t buffered() const { return static_cast<size_t>(end_ - next_); }
    bool has(size_t count) { return __builtin_expect(buffered() >= count, 1) || refill(count); }
    bool refill(size_t count);

    IO_descriptor& io_;
    std::endian order_;
    const uint8_t* first_ = nullptr;
    const uint8_t* next_ = nullptr;
    const uint8_t* end_ = nullptr;
    int64_t end_position_ = 0;  // of end_ in the stream; a file stands there
    int64_t size_ = 0;
    size_t capacity_;
    bool overran_ = false;
    buffer<uint8_t> storage_;
};

/// A number, or a failure with `error`, its size and the bytes left, with nothing consumed.
template <std::integral T>
Result<T> read_number(buffered_reader& in, int32_t error = QM_ERR_HEADER_READ,
                      std::source_location where = std::source_location::current()) {
    const const_bytes stored = in.take(sizeof(T));
    if (stored.empty()) return fail(error, sizeof(T), in.remaining(), nullptr, where);
    return load<T>(stored.data(), in.byte_order());
}

/// Collects bytes and writes them in large pieces. The first failure is pushed and remembered, and all that follows it
/// is dropped: so write without checking, test status() once per row, and end with `return out.flush();`. Numbers are
/// in the byte order the writer is made with, as in a buffered_reader.
class buffered_writer {
public:
    /// A short write fails with `error`, the bytes written and the bytes asked.
    buffered_writer(IO_descriptor& io, std::endian order, int32_t error = QM_ERR_PIXELS_WRITE,
                    size_t capacity = default_stream_buffer)
        : io_(io), order_(order), error_(error), capacity_(capacity) {}
    buffered_writer(const buffered_writer&) = delete;
    buffered_writer& operator=(const buffered_writer&) = delete;

    void byte(uint8_t value) {
        if (has_room(1)) *next_++ = value;
    }

    template <std::integral T>
    void number(std::type_identity_t<T> value) {
        if (has_room(sizeof(T))) store<T>(std::exchange(next_, next_ + sizeof(T)), value, order_);
    }

    std::endian byte_order() const { return order_; }

    void write(const_bytes data);
    void text(std::string_view characters) { write(text_bytes(characters)); }
    void fill(size_t count, uint8_t value = 0);

    /// For coders with a loop of their own: room for `least` bytes or more, however many. Follow it with advance().
    Result<bytes> room(size_t least) {
        if (!has_room(std::max<size_t>(least, 1))) return status_;
        return bytes(next_, end_);
    }
    void advance(size_t count) { next_ += count; }

    /// The position in the stream of the next byte.
    int64_t tell() const { return int64_t{IO_tell(io_)} + (next_ - storage_.data()); }

    Status status() const { return status_; }

    /// Writes what is left. Nothing else does, the destructor included.
    Status flush();

private:
    size_t free_bytes() const { return static_cast<size_t>(end_ - next_); }
    bool has_room(size_t count) { return __builtin_expect(free_bytes() >= count, 1) || make_room(count); }
    bool make_room(size_t count);
    void note(Status outcome);

    IO_descriptor& io_;
    std::endian order_;
    uint8_t* next_ = nullptr;
    uint8_t* end_ = nullptr;
    int32_t error_;
    size_t capacity_;
    Status status_;
    buffer<uint8_t> storage_;
};

}  // namespace qm
