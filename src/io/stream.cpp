/*
 * Moves bytes between a caller's buffers and one of three backings. Without `memory` the
 * descriptor's file functions do the work; with `counts_only` set a write only advances the
 * position; otherwise bytes are copied to or from memory. `stream` is the file handle in the first
 * case and the position in the others. A stream must be chosen first, since that resets the
 * position, flags and high-water mark on which the transfers build.
 */
#include "io/stream.hpp"

#include <algorithm>
#include <utility>

namespace qm {
namespace {

/// The bits of `library_flags`.
enum : uint32_t { acts_as_file = 1, overflowed = 2 };

constexpr uint32_t largest_stream = INT32_MAX;

/// The memory of a sink: an address that is never read or written, since a sink stores nothing.
uint8_t* sink_memory() { return reinterpret_cast<uint8_t*>(UINTPTR_MAX); }

uint32_t position_of(const IO_descriptor& io) { return static_cast<uint32_t>(io.stream); }

// A sink has nothing to read. File-like memory ends at the high-water mark, while plain memory can
// be read to its full size, even past the `used` bytes it was set up with.
uint32_t readable_size(const IO_descriptor& io) {
    if (io.counts_only) return 0;
    return io.library_flags & acts_as_file ? io.high_water_mark : io.memory_size;
}

// Zero, not a wrapped difference, when the position is past `end`: with end 10 and position 12
// this is 10 - 10.
size_t bytes_before(const IO_descriptor& io, uint32_t end) { return end - std::min(end, position_of(io)); }

void move_to(IO_descriptor& io, size_t position) {
    io.stream = static_cast<intptr_t>(position);
    io.high_water_mark = std::max(io.high_water_mark, position_of(io));
}

int32_t file_count(size_t size) { return static_cast<int32_t>(std::min<size_t>(size, largest_stream)); }

/// The caller's file functions may answer anything, -1 above all.
size_t transferred(int32_t answer, size_t asked) { return std::clamp(answer, 0, file_count(asked)); }

/// The file functions of a caller, like a pipe, may answer fewer bytes than asked before the end: only an answer of
/// none ends the data.
size_t read_from_file(IO_descriptor& io, bytes data) {
    size_t count = 0;
    while (count < data.size()) {
        const bytes rest = data.subspan(count);
        const size_t read = transferred(io.read(io.stream, rest.data(), file_count(rest.size())), rest.size());
        if (read == 0) break;
        count += read;
    }
    return count;
}

int32_t seek_in_memory(IO_descriptor& io, int32_t offset, int32_t origin) {
    if (origin < QM_SEEK_START || origin > QM_SEEK_END) return -1;
    const int64_t origins[] = {0, position_of(io), io.high_water_mark};
    // The sum has 64 bits, so a position of 2,000,000,000 plus an offset of the same size is
    // refused below instead of wrapping.
    const int64_t target = origins[origin] + offset;
    if (target < 0) return -1;

    if (io.library_flags & acts_as_file && !io.counts_only) {
        if (target > io.memory_size) {
            io.library_flags |= overflowed;
        } else if (target > io.high_water_mark) {
            // Bytes past the mark may be old ones, which must not become readable when move_to()
            // raises it: from mark 10, a seek to 15 clears bytes 10 to 14.
            std::fill(io.memory + io.high_water_mark, io.memory + target, 0);
        }
    }
    if (target > io.memory_size) return -1;
    move_to(io, static_cast<size_t>(target));
    return static_cast<int32_t>(target);
}

void set_stream(IO_descriptor& io, intptr_t stream, uint8_t* memory, uint32_t size, uint32_t used) {
    io.library_flags = 0;
    io.stream = stream;
    io.memory = memory;
    io.memory_size = std::min(size, largest_stream);
    io.high_water_mark = std::min(used, io.memory_size);
}

}  // namespace

size_t IO_read(IO_descriptor& io, bytes data) {
    if (!io.memory) return read_from_file(io, data);

    const size_t count = std::min(data.size(), bytes_before(io, readable_size(io)));
    if (count == 0) return 0;
    std::memcpy(data.data(), io.memory + position_of(io), count);
    move_to(io, position_of(io) + count);
    return count;
}

size_t IO_write(IO_descriptor& io, const_bytes data) {
    if (data.empty()) return 0;
    if (!io.memory) {
        const size_t count = transferred(io.write(io.stream, data.data(), file_count(data.size())), data.size());
        if (count < data.size()) fail(QM_ERR_FILE_WRITE, data.size(), count).ignore();
        return count;
    }

    const size_t count = std::min(data.size(), bytes_before(io, io.memory_size));
    if (count < data.size()) io.library_flags |= overflowed;
    // The data may overlap the stream's own memory, hence memmove. A sink's address must not be
    // touched.
    if (!io.counts_only) std::memmove(io.memory + position_of(io), data.data(), count);
    move_to(io, position_of(io) + count);
    return count;
}

int32_t IO_seek(IO_descriptor& io, int64_t offset, int32_t origin) {
    if (!std::in_range<int32_t>(offset)) return -1;
    const auto distance = static_cast<int32_t>(offset);
    return io.memory ? seek_in_memory(io, distance, origin) : io.seek(io.stream, distance, origin);
}

void IO_seek_to_read(IO_descriptor& io, int64_t position) {
    // Checked before seeking, because in file-like memory a seek past the mark can succeed, and
    // would then fill the gap with zeros and raise the mark.
    const bool is_past_memory = io.memory && position > readable_size(io);
    if (is_past_memory || IO_seek(io, position) < 0) IO_seek(io, 0, QM_SEEK_END);
}

// A file is measured by going to its end and back. One that cannot tell its position counts as
// empty; one that cannot tell its end counts as the largest stream.
int32_t IO_size(IO_descriptor& io) {
    if (io.memory) return static_cast<int32_t>(io.high_water_mark);
    const int32_t position = IO_tell(io);
    if (position < 0) return 0;
    IO_seek(io, 0, QM_SEEK_END);
    const int32_t size = IO_tell(io);
    IO_seek(io, position);
    return size < 0 ? largest_stream : size;
}

// `counts_only` must be settled before the call, since it decides what null or empty memory means.
// True only if real memory was taken.
bool IO_mem_IO_set(IO_descriptor& io, void* memory, uint32_t size, uint32_t used) {
    if (memory && size != 0) {
        set_stream(io, 0, static_cast<uint8_t*>(memory), size, used);
        return true;
    }
    if (io.counts_only) {
        set_stream(io, 0, sink_memory(), largest_stream, 0);
    } else {
        set_stream(io, QM_NO_FILE, nullptr, 0, 0);
    }
    return false;
}

void IO_use_file(IO_descriptor& io, QM_file file) {
    io.counts_only = 0;
    set_stream(io, file, nullptr, 0, 0);
}

void IO_read_from_memory(IO_descriptor& io, const_bytes data) {
    io.counts_only = 0;
    // The descriptor has one pointer for both directions, so const is cast away; such a stream
    // must not be written to.
    IO_mem_IO_set(io, const_cast<uint8_t*>(data.data()), file_count(data.size()), file_count(data.size()));
}

void IO_write_to_memory(IO_descriptor& io, bytes memory, uint32_t used) {
    io.counts_only = 0;
    IO_mem_IO_set(io, memory.data(), file_count(memory.size()), used);
    // Set last, because IO_mem_IO_set() clears the flags.
    io.library_flags = acts_as_file;
}

void IO_count_only(IO_descriptor& io) {
    io.counts_only = 1;
    IO_mem_IO_set(io, nullptr, 0, 0);
}

bool IO_has_overflowed(const IO_descriptor& io) { return io.library_flags & overflowed; }

std::optional<const_bytes> IO_memory_get(const IO_descriptor& io) {
    if (!io.memory || io.counts_only) return std::nullopt;
    return const_bytes(io.memory, readable_size(io));
}

Status read_exactly(IO_descriptor& io, bytes data, int32_t error, std::source_location where) {
    const size_t count = data.empty() ? 0 : IO_read(io, data);
    return count == data.size() ? Status() : fail(error, data.size(), count, nullptr, where);
}

Status write_exactly(IO_descriptor& io, const_bytes data, int32_t error, count_order order,
                     std::source_location where) {
    // A short write to a file leaves two errors, QM_ERR_FILE_WRITE from IO_write() and then this
    // one. With 4 of 10 bytes written the counts are 4, 10 or 10, 4, as `order` says.
    const size_t count = IO_write(io, data);
    if (count == data.size()) return {};
    return order == count_order::written_first ? fail(error, count, data.size(), nullptr, where)
                                               : fail(error, data.size(), count, nullptr, where);
}

}  // namespace qm
