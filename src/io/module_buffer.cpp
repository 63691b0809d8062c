// Buffered I/O for add-on modules, which declare its record themselves. The library's own filters use buffered.hpp.
#include "core/arithmetic.hpp"
#include "core/frame.hpp"
#include "core/memory.hpp"
#include "io/stream.hpp"

namespace qm {
namespace {

using IOb = QM_IOb;
// Modules declare this record themselves, so its size is part of the interface and must not
// change.
static_assert(!has_32_bit_pointers || sizeof(IOb) == 44);

// A null record is reported as an error, while a missing buffer or the wrong direction just gives
// false.
bool is_open_for(const IOb* record, uint16_t mode) {
    return require(record).ok() && record->buffer && record->mode == mode;
}

// The sum of index and count stays the same. In reading, count is the bytes still unread; in
// writing, it is the room still free.
void advance(IOb& record, int32_t count) {
    record.index += count;
    record.count -= count;
}

// In reading, position is the place in the stream of the next byte the module will get, not the
// place where the stream itself stands after reading ahead.
void consume(IOb& record, int32_t count) {
    advance(record, count);
    record.position += count;
}

// Seeks before each read, because the stream may have been moved since by something else. A failed
// seek counts as no bytes read.
size_t read_at_position(IOb& record, bytes data) {
    return IO_seek(*record.io, record.position) < 0 ? 0 : IO_read(*record.io, data);
}

bool IOb_fill(IOb& record) {
    // Takes no more than the stream has left or the buffer holds: at position 900 of 1000 with a
    // buffer of 256, it is 100. Beyond the end it is 0.
    const int64_t left = std::clamp<int64_t>(int64_t{record.stream_size} - record.position, 0, record.buffer_size);
    record.index = 0;
    record.count = static_cast<int32_t>(read_at_position(record, {record.buffer, static_cast<size_t>(left)}));
    return record.count > 0;
}

bool IOb_flush(IOb& record) {
    // The index is reset before the write, so the buffer is empty afterwards even if the write
    // fails, and the same bytes are not sent twice.
    const auto used = static_cast<size_t>(std::exchange(record.index, 0));
    record.count = record.buffer_size;
    return IO_write(*record.io, {record.buffer, used}) == used;
}

void move_to(IOb& record, int32_t position) {
    const int64_t distance = int64_t{position} - record.position;
    // The buffer still holds index bytes behind the position and count bytes ahead. At position
    // 500 with index 20 and count 80, targets from 480 to 580 need no read; a negative distance
    // steps back.
    if (distance >= -record.index && distance <= record.count) return consume(record, static_cast<int32_t>(distance));
    record.position = position;
    IOb_fill(record);
}

Status IOb_init(IO_descriptor& io, uint32_t tag, IOb& record, int32_t size, uint16_t mode) {
    // Overwrites the whole record, so it need not be initialised before, but a buffer still open
    // in it would be lost.
    record = {.io = &io, .byte_order = io.byte_order, .mode = mode, .tag = tag, .buffer_size = size};
    // A negative size is not allocated and ends in the same error as a lack of memory.
    if (size >= 0) record.buffer = static_cast<uint8_t*>(mem_alloc(mem_tag{tag}, size));
    if (!record.buffer) return fail(QM_ERR_NO_MEMORY, size, tag);

    if (mode == QM_IOB_READ) {
        // Reading starts where the stream stands now. Nothing is fetched until the first read asks
        // for it.
        record.position = IO_tell(io);
        record.stream_size = IO_size(io);
    } else if (mode == QM_IOB_WRITE) {
        // The whole buffer is free at first.
        record.count = size;
    } else {
        return fail(QM_ERR_NO_MEMORY);
    }
    return {};
}

void IOb_done(IOb& record) {
    if (record.mode == QM_IOB_READ) {
        // The buffer may have read ahead, so the stream is put back to where the module stopped,
        // and whoever reads next goes on from there.
        IO_seek(*record.io, record.position);
    } else if (record.mode == QM_IOB_WRITE) {
        // A file's short write has been reported already; memory takes one silently, and the module would learn of
        // the lost end of its stream from nothing else.
        const int32_t left = record.index;
        // The number of bytes was saved above because the flush sets the index to 0 whatever its
        // result.
        if (!IOb_flush(record) && record.io->memory) fail(QM_ERR_FILE_WRITE, left).ignore();
    } else {
        fail(QM_ERR_NO_MEMORY).ignore();
    }
    // Freed under the tag it was allocated with. The pointer becomes null, so later reads and
    // writes are refused and a second call frees nothing.
    if (record.buffer) mem_free(mem_tag{record.tag}, std::exchange(record.buffer, nullptr));
}

Status checked_init(QM_IO_descriptor* io, uint32_t tag, QM_IOb* buffered, int32_t size, uint16_t mode) {
    return io && buffered ? IOb_init(*io, tag, *buffered, size, mode) : fail(QM_ERR_POINTER);
}

void checked_done(QM_IOb* buffered) {
    if (require(buffered).ok()) IOb_done(*buffered);
}

}  // namespace

QM_API int32_t QM_CALL QPb_IOb_init(QM_IO_descriptor* io, uint32_t tag, QM_IOb* buffered, int32_t size, uint16_t mode) {
    return unframed([&] { return checked_init(io, tag, buffered, size, mode); });
}

QM_API int32_t QM_CALL QPb_IOb_done(QM_IOb* buffered) {
    return unframed([&] { checked_done(buffered); });
}

namespace {

/// Each of these answers 0 or -1 for a buffer that is missing or not open for the direction.
int32_t read_buffered(IOb* buffered, void* data, int32_t count) {
    if (!is_open_for(buffered, QM_IOB_READ) || count < 0 || require(data).failed()) return 0;
    IOb& record = *buffered;
    const bytes target(static_cast<uint8_t*>(data), count);

    // What the buffer holds is used first, and the rest goes straight into the target. For 300
    // bytes with 100 at hand, 200 are read directly, so a large read is not split into
    // buffer-sized pieces.
    const int32_t at_hand = std::min(count, record.count);
    std::copy_n(record.buffer + record.index, at_hand, target.begin());
    consume(record, at_hand);
    if (at_hand == count) return 1;

    const auto arrived = static_cast<int32_t>(read_at_position(record, target.subspan(at_hand)));
    // The buffer's old bytes no longer lie just behind the position. With index and count both 0,
    // move_to cannot take them for the stream's neighbouring bytes.
    record.index = 0;
    record.position = saturated<int32_t>(int64_t{record.position} + arrived);
    // Answers 1 only for the full count. After a short read the position has still moved past the
    // bytes that arrived.
    return at_hand + arrived == count;
}

int32_t read_buffered_byte(IOb* buffered, uint8_t* value) {
    if (!is_open_for(buffered, QM_IOB_READ) || require(value).failed()) return 0;
    // The end of the stream is tested before filling, so reading there costs no access to the
    // stream.
    if (buffered->count < 1 && (buffered->position >= buffered->stream_size || !IOb_fill(*buffered))) return 0;
    *value = buffered->buffer[buffered->index];
    consume(*buffered, 1);
    return 1;
}

int32_t write_buffered(IOb* buffered, const void* data, int32_t count) {
    if (!is_open_for(buffered, QM_IOB_WRITE) || count < 0 || require(data).failed()) return 0;
    IOb& record = *buffered;
    // A write larger than the buffer is refused: 300 bytes do not go through a buffer of 256. A
    // smaller one that does not fit the free room first flushes, after which the whole buffer is
    // free.
    if (count > record.buffer_size || (count > record.count && !IOb_flush(record))) return 0;
    std::memcpy(record.buffer + record.index, data, count);
    advance(record, count);
    return 1;
}

/// A buffer for writing does not move; it answers where it stands.
int32_t seek_buffered(IOb* buffered, int32_t offset, int32_t origin) {
    if (require(buffered).failed()) return -1;
    IOb& record = *buffered;
    if (!is_open_for(buffered, QM_IOB_READ)) {
        fail(QM_ERR_NOT_IMPLEMENTED).ignore();
        return record.position;
    }

    // The last byte is the limit, not the place after it: in a stream of 1000 the highest target
    // is 999. An empty stream gives 0.
    const int64_t last = std::max(record.stream_size - 1, 0);
    const auto within_stream = [&](int64_t target) {
        return static_cast<int32_t>(std::clamp<int64_t>(target, 0, last));
    };
    // At most one of these three tests holds, and with an unknown origin the position stays as it
    // is.
    if (origin == QM_SEEK_START) move_to(record, within_stream(offset));
    if (origin == QM_SEEK_CURRENT) move_to(record, saturated<int32_t>(int64_t{record.position} + offset));
    // The offset counts backwards from the last byte: in a stream of 1000, 0 leads to 999 and 10
    // to 989.
    if (origin == QM_SEEK_END) move_to(record, within_stream(last - offset));
    return record.position;
}

int32_t tell_buffered(const IOb* buffered) {
    if (require(buffered).failed()) return -1;
    if (buffered->mode != QM_IOB_WRITE) return buffered->position;
    // Bytes still in the buffer count as written: with the stream at 4096 and 100 bytes waiting,
    // the answer is 4196.
    return saturated<int32_t>(int64_t{IO_tell(*buffered->io)} + buffered->index);
}

}  // namespace

QM_API int32_t QM_CALL QPb_IOb_read(QM_IOb* buffered, void* data, int32_t count) {
    return read_buffered(buffered, data, count);
}

QM_API int32_t QM_CALL QPb_IOb_byte_read(QM_IOb* buffered, uint8_t* value) {
    return read_buffered_byte(buffered, value);
}

QM_API int32_t QM_CALL QPb_IOb_write(QM_IOb* buffered, const void* data, int32_t count) {
    return write_buffered(buffered, data, count);
}

// One byte takes the same path as a block, so it too flushes a full buffer first.
QM_API int32_t QM_CALL QPb_IOb_byte_write(QM_IOb* buffered, uint8_t value) {
    return write_buffered(buffered, &value, 1);
}

QM_API int32_t QM_CALL QPb_IOb_seek(QM_IOb* buffered, int32_t offset, int32_t origin) {
    return seek_buffered(buffered, offset, origin);
}

QM_API int32_t QM_CALL QPb_IOb_tell(QM_IOb* buffered) { return tell_buffered(buffered); }

}  // namespace qm
