// The byte stream of a descriptor: a file, memory, or a sink that only counts. Each call may reach the system, so work
// byte by byte through buffered.hpp.
#pragma once

#include <array>
#include <bit>
#include <optional>
#include <string_view>

#include "core/bytes.hpp"
#include "core/status.hpp"
#include "io/descriptor.hpp"

namespace qm {

/// The number of bytes transferred. A read of a file asks again until it has all or the file answers none. A short
/// write to a file pushes QM_ERR_FILE_WRITE; nothing else is reported.
///
/// These are the stream's primitives, which the module exports hand on as they are, and under which the readers and
/// writers are built: read bytes from outside through a buffered_reader, a byte_reader over bytes at hand or
/// read_exactly(), which tell a short read as the rest of the library does; a header of fixed size through
/// header_bytes below. A count suits only streams of unknown length and the loops that copy them.
size_t IO_read(IO_descriptor& io, bytes data);
size_t IO_write(IO_descriptor& io, const_bytes data);

/// The new position, or -1 with the stream unmoved. Memory, unlike a file, has no positions past its size.
int32_t IO_seek(IO_descriptor& io, int64_t offset, int32_t origin = QM_SEEK_START);
inline int32_t IO_tell(IO_descriptor& io) { return IO_seek(io, 0, QM_SEEK_CURRENT); }

/// Goes to a position that came from a file. Where there is no such place it goes to the end, so that the next read
/// finds nothing, in memory as in a file.
void IO_seek_to_read(IO_descriptor& io, int64_t position);

/// Where the stream ends. The position stays.
int32_t IO_size(IO_descriptor& io);

/// The descriptor's own byte order is for add-on modules and the callers of the exports that read or write in it. The
/// library's readers and writers name the order of their file instead, and never read this one.
inline std::endian IO_byte_order_get(const IO_descriptor& io) {
    return io.byte_order == QM_BIG_ENDIAN ? std::endian::big : std::endian::little;
}

inline void IO_byte_order_set(IO_descriptor& io, std::endian order) {
    io.byte_order = order == std::endian::big ? QM_BIG_ENDIAN : QM_LITTLE_ENDIAN;
}

/// @name Choosing the stream
/// @{
/// Memory of which `used` bytes hold data. Without memory: a sink if `counts_only` is set, else no file. See
/// QPb_IO_mem_IO_set.
bool IO_mem_IO_set(IO_descriptor& io, void* memory, uint32_t size, uint32_t used);

void IO_use_file(IO_descriptor& io, QM_file file);
void IO_read_from_memory(IO_descriptor& io, const_bytes data);

/// Behaves as a file of `used` bytes would: reads stop at what was written, and gaps are zeros.
void IO_write_to_memory(IO_descriptor& io, bytes memory, uint32_t used = 0);

/// Stores nothing; IO_mem_file_size_get() tells what was written.
void IO_count_only(IO_descriptor& io);
/// @}

inline uint32_t IO_mem_file_size_get(const IO_descriptor& io) { return io.high_water_mark; }

/// Whether a write did not fit into memory.
bool IO_has_overflowed(const IO_descriptor& io);

/// All the bytes that a memory stream can read, in place; nothing for any other stream.
std::optional<const_bytes> IO_memory_get(const IO_descriptor& io);

/// @name Transfers that must be complete
/// @{
/// Fails with `error`, the bytes asked and the bytes read.
Status read_exactly(IO_descriptor& io, bytes data, int32_t error,
                    std::source_location where = std::source_location::current());

/// Formats differ in which count of a short write comes first in its record.
enum class count_order { written_first, asked_first };

/// Fails with `error` and both counts.
Status write_exactly(IO_descriptor& io, const_bytes data, int32_t error, count_order order = count_order::written_first,
                     std::source_location where = std::source_location::current());

/// The next `Size` bytes of the stream, or as many as it holds, for a header whose fields are parsed together. A
/// short read is no failure here: the bytes that did not arrive read as zeros, count() tells how many did, and the
/// caller decides what the end of the data means, so that a detection can push nothing.
template <size_t Size>
class header_bytes {
public:
    explicit header_bytes(IO_descriptor& io) : count_(IO_read(io, stored_)) {}

    /// From a reader of its own, which fills what it can of the bytes it is given and says how many it filled.
    template <std::invocable<bytes> Read>
    explicit header_bytes(Read&& read) : count_(read(bytes(stored_))) {}

    /// Over all `Size` bytes.
    byte_reader reader(std::endian order) const { return {stored_, order}; }
    const_bytes all() const { return stored_; }

    size_t count() const { return count_; }
    bool is_whole() const { return count_ == Size; }

private:
    std::array<uint8_t, Size> stored_{};
    size_t count_;
};

/// A number in the byte order named.
template <std::integral T>
Result<T> read_number(IO_descriptor& io, std::endian order, int32_t error = QM_ERR_HEADER_READ,
                      std::source_location where = std::source_location::current()) {
    uint8_t stored[sizeof(T)];
    QM_TRY(read_exactly(io, stored, error, where));
    return load<T>(stored, order);
}

template <std::integral T>
Status write_number(IO_descriptor& io, std::endian order, std::type_identity_t<T> value,
                    int32_t error = QM_ERR_HEADER_WRITE, std::source_location where = std::source_location::current()) {
    uint8_t stored[sizeof(T)];
    store<T>(stored, value, order);
    return write_exactly(io, stored, error, count_order::written_first, where);
}
/// @}

/// The bytes of a text, and of an array of plain records such as a palette.
inline const_bytes text_bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

template <class T, size_t Count>
auto raw_bytes(std::span<T, Count> values) {
    using byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
    return std::span<byte>(reinterpret_cast<byte*>(values.data()), values.size_bytes());
}

}  // namespace qm
