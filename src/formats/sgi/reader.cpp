/*
 * Loads SGI images, whose channels lie in separate planes. SGI_header_read checks the header and
 * evens out its sizes, and describe turns them into an 8-bit gray or a 24-bit bitmap.
 * SGI_raster_read then opens one plane_reader for each channel of the bitmap and takes the same
 * row from each of them to build a bitmap row. Every plane_reader has its own window, tables and
 * row buffer, so the rows of three planes can be held at once.
 */
#include <climits>

#include "formats/frame/channels.hpp"
#include "formats/frame/conventions.hpp"
#include "formats/sgi/layout.hpp"
#include "image/resolution.hpp"
#include "io/window.hpp"

namespace qm::sgi {
namespace {

/// The sizes that the dimension leaves unused come back as 1.
Result<SGI_header> SGI_header_read(IO_descriptor& io) {
    SGI_header header;
    QM_TRY(header_fields.read(io, std::endian::big, header));
    if (header.magic != magic_number) return fail(QM_ERR_FILE_TYPE, header.magic, magic_number);
    if (header.color_map == color_map_only) return fail(QM_ERR_FILE_TYPE, header.color_map);
    // Reported before the sizes are adjusted below, so the tags show what the file holds.
    header_fields.report(io, header);

    if (header.dimension < one_row || header.dimension > several_planes)
        return fail(QM_ERR_FILE_TYPE, header.dimension);
    if (header.bytes_per_channel == 2) return fail(QM_ERR_FORMAT_BIT_COUNT, header.bytes_per_channel * CHAR_BIT);
    if (header.dimension == one_row) header.height = 1;
    // A file of dimension 2 that claims 3 channels is read as one plane. The later steps rely on
    // at least one channel, both for the depth and for the size of the tables.
    if (header.dimension != several_planes || header.channels == 0) header.channels = 1;
    return header;
}

page_info describe(const SGI_header& header) {
    // One or two channels give a gray bitmap from the first plane. Three or more give color from
    // the first three, so a fourth plane is not shown.
    const bool is_gray = header.channels < red_green_blue.size();
    return {{DIB_init_resolution(header.width, header.height, is_gray ? 8 : 24, QM_STORAGE_PLAIN, no_resolution),
             is_gray ? gray_ramp() : palette_table{}},
            header.storage == run_length ? QM_COMPRESSION_RLE : QM_COMPRESSION_NONE};
}

/// A count of 0, or one that the row has no room for, leaves the rest black. False when a packet lacks its data.
bool SGI_rle_row_decode(const_bytes coded, bytes row) {
    while (!row.empty() && !coded.empty()) {
        // The low seven bits are the count: 0x83 announces three literal bytes, while 0x03 0x20
        // stands for three times 0x20.
        const size_t count = coded[0] & longest_packet;
        if (count == 0 || count > row.size()) break;
        const bool is_literal = coded[0] & literal_flag;
        const size_t packet_size = 1 + (is_literal ? count : 1);
        // The packet must lie wholly within the coded bytes before any of its data is read.
        if (packet_size > coded.size()) return false;
        if (is_literal) {
            std::memcpy(row.data(), &coded[1], count);
        } else {
            std::memset(row.data(), coded[1], count);
        }
        row = row.subspan(count);
        coded = coded.subspan(packet_size);
    }
    // This also fills the row when the coded bytes run out without a closing 0.
    std::ranges::fill(row, 0);
    return true;
}

/// Gives the rows of one channel.
class plane_reader {
public:
    static Result<plane_reader> create(const filter_frame& frame, const SGI_header& header, int32_t plane) {
        plane_reader reader(frame, header, plane);
        if (header.storage == run_length) {
            // Each table covers all planes, including those that are not shown: 100 rows in 3
            // channels take 300 entries, or 1200 bytes. The 64-bit product keeps large sizes from
            // overflowing.
            const int64_t table_size = int64_t{header.height} * header.channels * entry_size;
            // Comparing with the file size first refuses impossible sizes before memory is taken
            // for the tables.
            if (header_size + 2 * table_size > frame.size()) return fail(QM_ERR_PIXELS_READ, 2 * table_size);
            reader.offsets_ = QM_TRY(reader.table_part(header_size));
            reader.lengths_ = QM_TRY(reader.table_part(header_size + table_size));
            QM_TRY(reader.decoded_.resize(header.width));
        }
        return reader;
    }

    /// Counts from the bottom. The row is good until the next.
    Result<const_bytes> row(size_t index) {
        const size_t width = header_->width;
        // Verbatim rows follow the header without gaps. With a width of 50 and a height of 100,
        // row 2 of plane 1 starts at 512 + (100 + 2) * 50 = 5612.
        if (header_->storage != run_length) return stored(header_size + (first_row_ + index) * width, width);

        const size_t length = load_be<uint32_t>(&lengths_[index * entry_size]);
        // A stored length beyond the longest useful row is cut down: a width of 50 never needs
        // more than 101 bytes. The entries are loaded as big-endian because the tables are kept
        // just as the file has them.
        const const_bytes coded = QM_TRY(
            stored(load_be<uint32_t>(&offsets_[index * entry_size]), std::min(length, longest_coded_row(width))));
        if (!SGI_rle_row_decode(coded, decoded_)) return fail(QM_ERR_PIXELS_READ, length);
        return const_bytes(decoded_);
    }

private:
    static constexpr int32_t entry_size = sizeof(uint32_t);

    plane_reader(const filter_frame& frame, const SGI_header& header, int32_t plane)
        : header_(&header), entry_(frame.entry), first_row_(int64_t{plane} * header.height), window_(frame.io) {}

    // Offsets count from the place where the image starts, not from the start of the stream. A
    // partial view is an error, so callers get the full count.
    Result<const_bytes> stored(int64_t offset, size_t count) {
        const const_bytes found = window_.view(entry_ + offset, count);
        if (found.size() < count) return fail(QM_ERR_PIXELS_READ, count, found.size());
        return found;
    }

    // Copies just this plane's part of a table, since the entries must outlast the window's later
    // moves to the pixel rows.
    Result<buffer<uint8_t>> table_part(int64_t table) {
        return buffer<uint8_t>::copy_of(QM_TRY(stored(table + first_row_ * entry_size, header_->height * entry_size)));
    }

    // Points to the caller's header, which must outlive the reader.
    const SGI_header* header_;
    int32_t entry_;
    int64_t first_row_;
    stream_window window_;
    buffer<uint8_t> offsets_, lengths_, decoded_;
};

Status SGI_raster_read(filter_frame& frame, const SGI_header& header, const bitmap_header& image) {
    std::vector<plane_reader> planes;
    planes.reserve(image.bits / 8);
    for (int32_t plane = 0; plane < image.bits / 8; ++plane) {
        planes.push_back(QM_TRY(plane_reader::create(frame, header, plane)));
    }
    IO_resolution_set(frame.io, no_resolution);

    size_t index = 0;
    // The planes and the bitmap both run from the bottom up, so one index serves all planes and no
    // row has to be turned around.
    return read_rows(frame.io, image, row_order::bottom_up, [&](bytes row) -> Result<bool> {
        std::array<const_bytes, red_green_blue.size()> samples;
        for (size_t plane = 0; plane < planes.size(); ++plane) samples[plane] = QM_TRY(planes[plane].row(index));
        ++index;
        if (planes.size() == 1) {
            std::ranges::copy(samples[0], row.begin());
        } else {
            interleave_channels(samples[0], samples[1], samples[2], row);
        }
        return true;
    });
}

}  // namespace

bool SGI_detect(const_bytes start) { return byte_reader(start, std::endian::big).read<uint16_t>() == magic_number; }

Result<page_info> SGI_info_get(filter_frame& frame) { return describe(QM_TRY(SGI_header_read(frame.io))); }

Status SGI_read(filter_frame& frame) {
    const SGI_header header = QM_TRY(SGI_header_read(frame.io));
    // The value 3 has already failed in SGI_header_read, so this stops 2 and anything above 3.
    // SGI_info_get lacks this check and still describes such files.
    if (header.color_map > dithered) return fail(QM_ERR_HEADER_INVALID, header.color_map);
    const page_info image = describe(header);
    QM_TRY(IO_DIB_create(frame.io, image.header, image.colors()));
    return SGI_raster_read(frame, header, image.header);
}

}  // namespace qm::sgi
