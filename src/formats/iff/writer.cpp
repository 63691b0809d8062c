/*
 * Writes one image as a FORM of BMHD, CMAP if there are colors, CAMG and BODY. The header comes
 * from the image and the tags, then each row is split into bit planes, which are packed if the
 * options ask for it. The sizes of the FORM and the BODY are known only after the last row, so
 * they are first written as 0 and patched once the buffered output has been flushed.
 */
#include "codecs/packbits.hpp"
#include "formats/frame/bit_planes.hpp"
#include "formats/frame/channels.hpp"
#include "formats/frame/conventions.hpp"
#include "formats/iff/layout.hpp"
#include "os/option_blocks.hpp"

namespace qm::iff {
namespace {

// Cuts the row into runs of two or more equal bytes and literals between them. The bytes 5 5 5 7 8
// 8 give a run of three 5s, a literal 7 and a run of two 8s.
void IFF_byterun1_encode(const_bytes row, packbits_packer& out) {
    while (!row.empty()) {
        const size_t most = std::min(row.size(), packbits_packer::longest_packet);
        // A single byte left at the end has no neighbor to compare with, and goes out as a
        // literal.
        const bool is_run = most > 1 && row[0] == row[1];
        size_t count = 1;
        while (count < most && (row[count] == row[count - 1]) == is_run) ++count;
        if (is_run) {
            out.run(row[0], count);
        } else {
            // The first two bytes of a literal differ, so count is at least 2 here and the loop
            // still moves on.
            if (count < most) --count;  // that byte starts a run
            out.literal(row.first(count));
        }
        row = row.subspan(count);
    }
}

IFF_header header_for(IO_descriptor& io, const bitmap_header& image, bool is_coded) {
    auto [x_aspect, y_aspect] = dots_per_inch_for_saving(io);
    // Both are halved together to keep their ratio, apart from rounding: 600 by 300 becomes 150 by
    // 75.
    while (std::max(x_aspect, y_aspect) > UINT8_MAX) {
        x_aspect /= 2;
        y_aspect /= 2;
    }
    // The casts lose nothing, because IFF_write() has held both sides to UINT16_MAX before.
    const auto width = static_cast<uint16_t>(image.width), height = static_cast<uint16_t>(image.height);
    return {.width = width,
            .height = height,
            .planes = static_cast<uint8_t>(image.bits),
            .compression = is_coded ? byte_run : uncompressed,
            .x_aspect = static_cast<uint8_t>(x_aspect),
            .y_aspect = static_cast<uint8_t>(y_aspect),
            .page_width = width,
            .page_height = height};
}

void begin_chunk(buffered_writer& out, uint32_t id, size_t size) {
    out.number<uint32_t>(id);
    out.number<uint32_t>(static_cast<uint32_t>(size));
}

/// All up to the data of the BODY. The sizes of the FORM and the BODY are filled in later.
void write_chunks(buffered_writer& out, const IFF_header& header, const_palette_span palette) {
    begin_chunk(out, FORM, 0);
    out.number<uint32_t>(ILBM);
    begin_chunk(out, BMHD, bmhd_fields.size());
    out.write(bmhd_fields.format(header, std::endian::big));
    if (!palette.empty()) begin_chunk(out, CMAP, palette.size() * sizeof(color));
    for (const palette_entry& entry : palette) out.write(std::array{entry.red, entry.green, entry.blue});
    begin_chunk(out, CAMG, sizeof header.display_mode);
    out.number<uint32_t>(header.display_mode);
    // The BODY must stay the last chunk begun here: IFF_write() takes the position after this call
    // for the start of its data.
    begin_chunk(out, BODY, 0);
}

Status IFF_raster_write(IO_descriptor& io, const bitmap_header& image, bool is_coded, buffered_writer& out) {
    auto values = QM_TRY(buffer<uint8_t>::create(image.width));
    auto plane = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(plane_row_size(image.width))));
    auto packer = QM_TRY(packbits_packer::create(plane.size()));

    const auto write_planes = [&](int32_t count) {
        for (int32_t bit = 0; bit < count; ++bit) {
            split_bit_plane(values, bit, plane);
            // Each plane of a row is packed by itself, so no packet runs on from one plane into
            // the next.
            if (is_coded) IFF_byterun1_encode(plane, packer);
            out.write(is_coded ? packer.take() : plane);
        }
    };
    return write_rows(io, image, row_order::top_down, [&](const_bytes row) {
        if (image.bits == 24) {
            // A 24-bit row becomes 24 planes, the eight of one channel before those of the next.
            for (const channel which : red_green_blue) {
                extract_channel(row, which, values);
                write_planes(8);
            }
        } else {
            unpack_index_row(row, image.bits, values);
            write_planes(image.bits);
        }
        return out.status();
    });
}

}  // namespace

Status IFF_write(filter_frame& frame) {
    const bitmap_info image = QM_TRY(IO_DIB_get(frame.io));
    QM_TRY(require_depth(image.header.bits, {1, 4, 8, 24}, QM_ERR_WRITE_BIT_COUNT));
    QM_TRY(require_size(image.header, UINT16_MAX));

    const bool is_coded = frame.options<IFF_options>().byte_run != 0;
    IFF_header header = header_for(frame.io, image.header, is_coded);
    // Has to come before write_chunks(), which stores the header as it stands after this call.
    tagged_fields.offer(frame.io, header);

    buffered_writer out(frame.io, std::endian::big);
    write_chunks(out, header, image.colors());
    const int64_t body = out.tell() - frame.entry;
    QM_TRY(IFF_raster_write(frame.io, image.header, is_coded, out));
    // The BODY's size leaves out its pad byte, while the FORM's size below includes it.
    const auto body_size = static_cast<uint32_t>(out.tell() - frame.entry - body);
    out.fill(body_size % 2);
    // The bytes must have left the buffer before frame.tell() measures the file and the sizes are
    // patched into it.
    QM_TRY(out.flush());

    constexpr int64_t size_field = sizeof(uint32_t);
    // A file of 108 bytes has a FORM size of 100, as the FORM's own id and size do not count.
    const auto form_size = static_cast<uint32_t>(frame.tell() - chunk_header_size);
    QM_TRY(
        frame.patch_number<uint32_t>(chunk_header_size - size_field, std::endian::big, form_size, QM_ERR_PIXELS_WRITE));
    return frame.patch_number<uint32_t>(body - size_field, std::endian::big, body_size, QM_ERR_PIXELS_WRITE);
}

}  // namespace qm::iff
