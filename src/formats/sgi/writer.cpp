/*
 * Saves a bitmap as an SGI file with one plane for gray pictures and three for color. SGI_write
 * checks depth and size, writes the header and picks the verbatim or the coded path. Both take
 * their rows from for_each_plane_row, which walks the bitmap once for each plane and gives one
 * byte per pixel. The coded path first reserves the two tables behind the header and patches them
 * after the last row.
 */
#include "formats/frame/bit_planes.hpp"
#include "formats/frame/channels.hpp"
#include "formats/frame/conventions.hpp"
#include "formats/sgi/layout.hpp"
#include "io/buffered.hpp"
#include "os/option_blocks.hpp"

namespace qm::sgi {
namespace {

/// Returns the coded length. `coded` has room for the longest.
size_t SGI_rle_row_encode(const_bytes row, bytes coded) {
    uint8_t* out = coded.data();
    while (!row.empty()) {
        const size_t most = std::min(row.size(), longest_packet);
        // The first two bytes decide the kind of packet, and it lasts as long as neighbors keep to
        // it. 5 5 5 7 8 becomes 03 05, then 82 07 08, then the closing 00. A literal may take the
        // first byte of a following run: 7 5 5 5 gives 82 07 05 and 02 05.
        const bool is_run = most > 1 && row[0] == row[1];
        size_t count = 1;
        while (count < most && (row[count] == row[count - 1]) == is_run) ++count;
        *out++ = static_cast<uint8_t>(is_run ? count : count | literal_flag);
        out = std::copy_n(row.data(), is_run ? 1 : count, out);
        row = row.subspan(count);
    }
    *out++ = 0;
    return static_cast<size_t>(out - coded.data());
}

/// The values that one channel has in a row of any depth.
void fill_samples(const bitmap_info& image, const_bytes row, channel which, bytes samples) {
    if (image.header.bits == 24) return extract_channel(row, which, samples);
    unpack_index_row(row, image.header.bits, samples);
    const const_bytes entries = raw_bytes(std::span(image.palette));
    // The sample holds a palette index and is replaced in place by its color value. This relies on
    // the number of a channel being its byte position within a palette entry.
    for (uint8_t& sample : samples) sample = entries[sample * sizeof(palette_entry) + static_cast<size_t>(which)];
}

/// Hands the rows of all planes, in the order of the file, to `Status put(const_bytes samples)`.
Status for_each_plane_row(IO_descriptor& io, const bitmap_info& image, std::span<const channel> planes, auto put) {
    auto samples = QM_TRY(buffer<uint8_t>::create(image.header.width));
    for (const channel which : planes) {
        QM_TRY(write_rows(io, image.header, row_order::bottom_up, [&](const_bytes row) {
            fill_samples(image, row, which, samples);
            return put(samples);
        }));
    }
    return {};
}

Status write_verbatim(IO_descriptor& io, const bitmap_info& image, std::span<const channel> planes) {
    buffered_writer out(io, std::endian::big);
    QM_TRY(for_each_plane_row(io, image, planes, [&](const_bytes samples) {
        out.write(samples);
        return out.status();
    }));
    return out.flush();
}

Status write_coded(filter_frame& frame, const bitmap_info& image, std::span<const channel> planes) {
    const size_t row_count = planes.size() * image.header.height;
    // The first half holds the offsets and the second half the lengths: 3 planes of 100 rows give
    // 300 entries each.
    auto tables = QM_TRY(buffer<uint32_t>::create(2 * static_cast<int64_t>(row_count)));
    buffered_writer out(frame.io, std::endian::big);
    out.write(raw_bytes(tables.span()));

    size_t index = 0;
    // The first row starts right behind the tables, so with those 600 entries at 512 + 600 * 4 =
    // 2912.
    auto offset = static_cast<uint32_t>(header_size + tables.span().size_bytes());
    QM_TRY(for_each_plane_row(frame.io, image, planes, [&](const_bytes samples) -> Status {
        // The row is coded straight into the writer's buffer. Room for the longest result is asked
        // for first, and only the length really used is then advanced.
        const auto length =
            static_cast<uint32_t>(SGI_rle_row_encode(samples, QM_TRY(out.room(longest_coded_row(samples.size())))));
        out.advance(length);
        // Entries are stored in the byte order of the file, so the whole buffer can be written as
        // raw bytes.
        store_be<uint32_t>(&tables[index], offset);
        store_be<uint32_t>(&tables[row_count + index], length);
        offset += length;
        ++index;
        return {};
    }));
    // The rows must be out of the buffer before the patch returns to the tables.
    QM_TRY(out.flush());
    return frame.patch(header_size, raw_bytes(tables.span()), QM_ERR_PIXELS_WRITE);
}

}  // namespace

Status SGI_write(filter_frame& frame) {
    const bitmap_info image = QM_TRY(IO_DIB_get(frame.io));
    QM_TRY(require_depth(image.header.bits, {1, 4, 8, 24}, QM_ERR_WRITE_BIT_COUNT));
    // The header has 16 bits each for width and height, so the casts below depend on this check.
    QM_TRY(require_size(image.header, UINT16_MAX));

    const bool is_coded = frame.options<SGI_options>().run_length != 0;
    const bool is_gray = image.header.bits == 1 || is_gray_scale(image.colors());
    // In a gray picture the three channels are equal, so red alone is enough.
    const auto planes = std::span(red_green_blue).first(is_gray ? 1 : red_green_blue.size());
    SGI_header header{.storage = is_coded ? run_length : verbatim,
                      .dimension = is_gray ? one_plane : several_planes,
                      .width = static_cast<uint16_t>(image.header.width),
                      .height = static_cast<uint16_t>(image.header.height),
                      .channels = static_cast<uint16_t>(planes.size())};

    // The header is offered before it is written, since later changes to its fields would not
    // reach the file.
    header_fields.offer(frame.io, header);
    QM_TRY(header_fields.write(frame.io, std::endian::big, header));
    return is_coded ? write_coded(frame, image, planes) : write_verbatim(frame.io, image, planes);
}

}  // namespace qm::sgi
