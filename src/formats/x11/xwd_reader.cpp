/*
 * Turns a window dump into a bitmap of 1, 4, 8 or 24 bits. The parts of the file are read strictly
 * in order: XWD_header_read moves to the colours, describe reads them and chooses the bitmap's
 * depth, and the pixels follow. From there the XY formats gather a row from several bit planes,
 * while the Z format has whole pixels in one line. Both first bring a line into one fixed order of
 * bytes and bits, as the header states how it was stored, and then pack it into the row.
 */
#include "formats/frame/bit_planes.hpp"
#include "formats/frame/color_masks.hpp"
#include "formats/x11/xwd.hpp"
#include "image/bits.hpp"
#include "image/pixel_row.hpp"
#include "image/resolution.hpp"
#include "io/buffered.hpp"

namespace qm {
namespace {

/// Such files are recognised, but not read.
constexpr uint32_t x10_version = 6;

Result<XWD_header> XWD_header_read(filter_frame& frame) {
    const header_bytes<xwd_fields.size()> stored(frame.io);
    byte_reader in = stored.reader(std::endian::big);
    XWD_header file;
    xwd_fields.parse(in, file);
    // The version is checked before the length, so a file of another version is reported as such
    // even when it is short.
    if (file.version != xwd_version) return fail(QM_ERR_FILE_TYPE, file.version);
    if (!stored.is_whole()) return fail(QM_ERR_HEADER_READ, xwd_fields.size(), stored.count());
    if (file.header_size < xwd_fields.size()) return fail(QM_ERR_HEADER_INVALID, file.header_size);

    // Whatever the header holds behind its fields is skipped, which leaves the stream at the first
    // colour.
    frame.seek(file.header_size);
    xwd_fields.report(frame.io, file);
    return file;
}

Result<palette_table> read_palette(IO_descriptor& io, uint32_t count) {
    palette_table palette{};
    buffered_reader in(io, std::endian::big);
    // Entries beyond the size of the palette are read and dropped, since the pixels begin behind
    // the last one. A count that is too high for the file ends in an error at the first incomplete
    // entry.
    for (size_t i = 0; i < count; ++i) {
        byte_reader stored(in.take(xwd_color_fields.size()), std::endian::big);
        xwd_color color;
        xwd_color_fields.parse(stored, color);
        if (stored.overran()) return fail(QM_ERR_PALETTE_READ);
        const auto high = [](uint16_t value) { return static_cast<uint8_t>(value >> 8); };
        if (i < palette.size()) palette[i] = {high(color.blue), high(color.green), high(color.red), 0};
    }
    return palette;
}

Result<page_info> describe(IO_descriptor& io, const XWD_header& file) {
    palette_table palette = QM_TRY(read_palette(io, file.color_count));
    if (file.format > xwd_z_pixmap || file.depth > xwd_greatest_depth) {
        return fail(QM_ERR_FILE_FORMAT, file.format, file.depth);
    }
    // A size above the range of int32_t turns negative here and is refused by the check below.
    const auto width = static_cast<int32_t>(file.width);
    const auto height = static_cast<int32_t>(file.height);
    if (width < 1 || height < 1) return fail(QM_ERR_HEADER_INVALID, width, height);

    // An XY bitmap has one plane whatever its depth says, and a depth of 0 is taken as 4.
    const int32_t depth = file.format == xwd_xy_bitmap ? 1 : file.depth == 0 ? 4 : static_cast<int32_t>(file.depth);
    // Rounds up to a depth that bitmaps have: 2 becomes 4, 6 becomes 8, and 15 becomes 24.
    const int32_t bits = depth == 1 ? 1 : depth <= 4 ? 4 : depth <= 8 ? 8 : 24;
    // The ramp follows the depth and not the bits of the bitmap, so pixels of 2 bits get the grays
    // of 2 bits although they are stored in 4.
    if (file.color_count == 0 && bits <= max_indexed_bits) palette = gray_ramp(depth);
    return page_info{{DIB_init_resolution(width, height, bits, QM_STORAGE_PLAIN, no_resolution), palette}};
}

/// This also keeps the buffers for lines within the size of the file.
Status check_line_size(const filter_frame& frame, const XWD_header& file, uint32_t bits_per_pixel) {
    if (file.bytes_per_line < pixel_bytes(file.width, bits_per_pixel)) {
        return fail(QM_ERR_HEADER_INVALID, file.bytes_per_line, file.width);
    }
    return file.bytes_per_line <= frame.size() ? Status() : fail(QM_ERR_PIXELS_READ);
}

/// Brings a line of single bits into the order of a bitmap's rows.
void order_bits(const XWD_header& file, bytes line) {
    const bool is_left_bit_high = file.bit_order == xwd_most_significant_first;
    // If bytes and bits run in opposite directions, the leftmost pixels are in the last byte of a
    // unit. With units of 32, low byte first and high bit first, the fourth byte belongs at the
    // front, so the unit is reversed. When both run the same way the bytes are already in order.
    if (is_left_bit_high != (file.byte_order == xwd_most_significant_first) && (file.unit == 16 || file.unit == 32)) {
        const size_t size = file.unit / 8;
        for (size_t at = 0; at + size <= line.size(); at += size) std::ranges::reverse(line.subspan(at, size));
    }
    if (!is_left_bit_high) reverse_bits_of_each(line);
}

/// The lines of one bit plane. It reads ahead, since the planes take turns with the stream.
class plane_reader {
public:
    plane_reader(const filter_frame& frame, int64_t offset, size_t line_size)
        : frame_(&frame), offset_(offset), line_size_(line_size) {}

    // The line is a part of band_ and can be changed in place, but it is valid just until a later
    // call fills the band again.
    Result<bytes> next() {
        if (rest_.empty()) {
            // The band holds whole lines, and at least one if a line is longer than the buffer
            // size. The line size can't be 0 here, because check_line_size has compared it with
            // the width.
            const size_t lines = std::max<size_t>(default_stream_buffer / line_size_, 1);
            if (band_.empty()) QM_TRY(band_.resize(static_cast<int64_t>(lines * line_size_)));
            // Other planes have moved the stream since the last read, so this one goes back to its
            // own offset.
            frame_->seek(offset_);
            rest_ = band_.span().first(IO_read(frame_->io, band_));
            offset_ += std::ssize(rest_);
        }
        if (rest_.size() < line_size_) return fail(QM_ERR_PIXELS_READ);
        return std::exchange(rest_, rest_.subspan(line_size_)).first(line_size_);
    }

private:
    const filter_frame* frame_;
    int64_t offset_;
    size_t line_size_;
    buffer<uint8_t> band_;
    bytes rest_;
};

Status XWD_xy_read(filter_frame& frame, const XWD_header& file, const bitmap_header& header) {
    if (file.depth > max_indexed_bits) return fail(QM_ERR_FILE_FORMAT, file.depth);
    QM_TRY(check_line_size(frame, file, 1));

    // The limit keeps the offsets below in range when the header claims more than the file has.
    // Reading such a plane then fails in next().
    const int64_t plane_size = std::min(int64_t{file.bytes_per_line} * header.height, frame.size());
    const uint32_t plane_count = header.bits == 1 ? 1 : std::max(file.depth, 1U);
    std::vector<plane_reader> planes;
    planes.reserve(plane_count);
    for (uint32_t i = 0; i < plane_count; ++i)
        planes.emplace_back(frame, frame.tell() + i * plane_size, file.bytes_per_line);

    auto indices = QM_TRY(buffer<uint8_t>::create(header.width));
    return read_rows(frame.io, header, row_order::top_down, [&](bytes row) -> Result<bool> {
        std::ranges::fill(indices, 0);
        // Planes come most significant first, so three of them fill bits 2, 1 and 0. The indices
        // are cleared before, as they are put together anew for each row.
        auto bit = static_cast<int32_t>(plane_count);
        for (plane_reader& plane : planes) {
            const bytes line = QM_TRY(plane.next());
            order_bits(file, line);
            merge_bit_plane(line, --bit, indices);
        }
        pack_index_row(indices, header.bits, row);
        return true;
    });
}

/// Brings a line into the order that pixel_row reads.
void order_pixels(const XWD_header& file, bytes line) {
    const bool is_big_endian = file.byte_order == xwd_most_significant_first;
    if (file.bits_per_pixel == 1) {
        order_bits(file, line);
    } else if (file.bits_per_pixel == 4 && !is_big_endian) {
        // Two pixels share a byte, and their halves change places: 0x12 becomes 0x21.
        for (uint8_t& pair : line) pair = std::rotl(pair, 4);
    } else if (file.bits_per_pixel > 8 && is_big_endian) {
        with_depth(static_cast<int32_t>(file.bits_per_pixel), [&]<int Bits>() {
            const pixel_row<Bits> pixels(line);
            // The swap works on 32 bits, and the shift brings the result back down. For 16 bits,
            // 0x1234 becomes 0x34120000 and then 0x3412.
            for (size_t x = 0, width = file.width; x < width; ++x)
                pixels.set(x, byte_swapped(pixels.get(x)) >> (32 - Bits));
        });
    }
}

void build_z_row(const XWD_header& file, const_bytes line, int32_t bits, bytes indices, bytes row) {
    const auto bits_per_pixel = static_cast<int32_t>(file.bits_per_pixel);
    if (bits == 24) {
        const color_masks masks{.red = file.red_mask, .green = file.green_mask, .blue = file.blue_mask};
        with_depth(bits_per_pixel, [&]<int Bits>() {
            const const_pixel_row<Bits> pixels(line);
            spread_pixels(file.width, masks, row.data(), [=](size_t x) { return pixels.get(x); });
        });
    } else if (bits == bits_per_pixel) {
        // The padding of the file's line and that of the row can differ, so the shorter of the two
        // sets the length.
        std::copy_n(line.begin(), std::min(line.size(), row.size()), row.begin());
    } else {
        // Here the pixels take another number of bits than in the bitmap, such as a depth of 4
        // stored in whole bytes, so they go through one index per byte.
        unpack_index_row(line, bits_per_pixel, indices);
        pack_index_row(indices, bits, row);
    }
}

Status XWD_z_read(filter_frame& frame, const XWD_header& file, const bitmap_header& header) {
    // This comes before the depth is used to choose a template in order_pixels and build_z_row.
    QM_TRY(require_depth(static_cast<int32_t>(file.bits_per_pixel), {1, 4, 8, 16, 24, 32}, QM_ERR_FILE_FORMAT));
    // Beyond 8 bits the colours are taken from the masks, which is done for visual classes from
    // xwd_true_color upwards.
    if (header.bits == 24 && file.visual_class < xwd_true_color) {
        return fail_for_each_row(QM_ERR_FILE_FORMAT, header.height);
    }
    QM_TRY(check_line_size(frame, file, file.bits_per_pixel));

    auto line = QM_TRY(buffer<uint8_t>::create(file.bytes_per_line));
    auto indices = QM_TRY(buffer<uint8_t>::create(header.width));
    buffered_reader in(frame.io, std::endian::big);
    return read_rows(frame.io, header, row_order::top_down, [&](bytes row) -> Result<bool> {
        if (in.read(line) < line.size()) return fail(QM_ERR_PIXELS_READ);
        order_pixels(file, line);
        build_z_row(file, line, header.bits, indices, row);
        return true;
    });
}

}  // namespace

bool XWD_detect(const_bytes start) {
    byte_reader in(start, std::endian::big);
    // The version is the second number, behind the header's size.
    in.skip(sizeof XWD_header::header_size);
    const auto version = in.read<uint32_t>();
    return version == xwd_version || version == x10_version;
}

Result<page_info> XWD_info_get(filter_frame& frame) { return describe(frame.io, QM_TRY(XWD_header_read(frame))); }

Status XWD_read(filter_frame& frame) {
    const XWD_header file = QM_TRY(XWD_header_read(frame));
    // describe has to run before the pixels are read, as they start where its colours end.
    const page_info page = QM_TRY(describe(frame.io, file));
    QM_TRY(IO_DIB_create(frame.io, page.header, page.colors()));
    IO_resolution_set(frame.io, no_resolution);
    return file.format == xwd_z_pixmap ? XWD_z_read(frame, file, page.header) : XWD_xy_read(frame, file, page.header);
}

}  // namespace qm
