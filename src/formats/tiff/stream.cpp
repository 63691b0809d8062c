/*
 * Places TIFF data inside a descriptor that may hold other things before it, and turns offsets of
 * the data into positions and back. open() takes the current position as the base, and
 * read_header() then settles the byte order in which later fields are parsed. Reads are clipped to
 * the size taken at opening, while writes may go past it.
 */
#include "formats/tiff/stream.hpp"

#include <algorithm>

namespace qm::tiff {

Result<stream> stream::open(IO_descriptor& io) {
    const int32_t base = IO_tell(io);
    const int32_t end = IO_size(io);
    if (base < 0 || end < 0) return fail(QM_ERR_TIFF_SEEK, base, end);
    // A descriptor that stands past its end gives a size of 0, so that reads return nothing.
    return stream(io, base, std::max(end - base, 0));
}

void stream::set_order(std::endian order) {
    order_ = order;
    // The coders of add-on modules that TIFF runs on the descriptor read and write their words in its order.
    IO_byte_order_set(*io_, order);
}

Result<file_header> stream::read_header() {
    const auto stored = fields_at<file_header::size>(0);
    if (!stored.is_whole()) {
        const size_t count = stored.count();
        return fail(QM_ERR_HEADER_READ, count < sizeof(uint16_t) ? sizeof(uint16_t) : file_header::size, count);
    }

    // The mark names the order of all that follows, and reads the same in both.
    file_header header{.mark = stored.reader(std::endian::little).read<uint16_t>()};
    set_order(header.order());
    byte_reader fields = stored.reader(order_);
    fields.skip(sizeof header.mark);
    header.version = fields.read<uint16_t>();
    header.first_directory = fields.read<uint32_t>();
    return header;
}

size_t stream::read_at(uint64_t offset, bytes data) const {
    if (offset >= size_) return 0;
    seek_to_read(offset);
    const auto held = static_cast<size_t>(std::min<uint64_t>(data.size(), size_ - offset));
    const size_t count = IO_read(*io_, data.first(held));
    // Bytes past size_ were never asked for. With 8 wanted and 5 left, held is 5, and just a count
    // below 5 sets the flag.
    has_failed_read_ |= count < held;
    return count;
}

Status stream::seek_to_write(uint64_t offset) const {
    const int64_t position = base_ + static_cast<int64_t>(offset);
    return IO_seek(*io_, position) == position ? Status() : fail(QM_ERR_TIFF_SEEK, offset);
}

Status stream::write_at(uint64_t offset, const_bytes data, int32_t error) const {
    QM_TRY(seek_to_write(offset));
    return write_exactly(*io_, data, error);
}

Result<uint32_t> stream::offset_of(int64_t position) const {
    // The upper bound keeps the difference within 32 bits.
    if (position < base_ || position > INT32_MAX) return fail(QM_ERR_TIFF_SEEK, position);
    return static_cast<uint32_t>(position - base_);
}

}  // namespace qm::tiff
