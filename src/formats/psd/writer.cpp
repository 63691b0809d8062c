/*
 * Saves a bitmap as a PSD file without layers: header, color table for 8 bits, one resolution
 * resource, the compression number and then the pixels plane by plane. PSD_write checks the depth
 * and the length of coded rows before the first byte goes out. for_each_stored_row supplies the
 * rows both for that check and for the real output. The table of coded lengths stands before the
 * rows but is known only after them, so PSD_raster_write reserves its space and patches it at the
 * end.
 */
#include "codecs/packbits.hpp"
#include "core/arithmetic.hpp"
#include "formats/frame/channels.hpp"
#include "formats/frame/conventions.hpp"
#include "formats/psd/layout.hpp"
#include "image/resolution.hpp"

namespace qm::psd {
namespace {

/// A literal of several bytes keeps the first byte of the run that ends it.
void PSD_packbits_encode(const_bytes row, packbits_packer& out) {
    constexpr size_t longest = packbits_packer::longest_packet;
    while (!row.empty()) {
        const size_t most = std::min(row.size(), longest);
        size_t count = 1;
        while (count < most && row[count] != row[count - 1]) ++count;
        // Stopping short of the limit means that two equal bytes were met. For A B B B the count
        // stops at 2, so the literal takes A B and the run takes the remaining B B.
        const bool meets_run = count < most;
        // A row that begins with a run, such as B B B, has a count of 1 here and goes straight to
        // the run. A single last byte meets no run and still needs its literal.
        if (count > 1 || !meets_run) {
            out.literal(row.first(count));
            row = row.subspan(count);
        }
        // Here the row is used up or the literal reached the longest packet, so there is no run to
        // write yet.
        if (!meets_run) continue;

        const uint8_t value = row[0];
        // A run longer than one packet is split over several passes. Each pass takes at least one
        // byte, because row[0] has just been compared with the value.
        while (!row.empty() && row[0] == value) {
            count = 1;
            while (count < std::min(row.size(), longest) && row[count] == value) ++count;
            out.run(value, count);
            row = row.subspan(count);
        }
    }
}

int32_t plane_count(const bitmap_header& header) { return header.bits == 24 ? 3 : 1; }

// At 24 bits a plane has 8 bits for each pixel, so a width of 100 gives 100 bytes; at other depths
// the single plane keeps the depth of the bitmap.
size_t plane_row_size(const bitmap_header& header) {
    return static_cast<size_t>(pixel_bytes(header.width, header.bits / plane_count(header)));
}

/// Hands the rows of all planes, as the file has them, to `Status put(const_bytes stored)`.
Status for_each_stored_row(IO_descriptor& io, const bitmap_info& image, bool is_coded, auto put) {
    const bitmap_header& header = image.header;
    // One buffer serves all rows, so `put` must be done with the bytes before it returns.
    auto samples = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(plane_row_size(header))));
    auto packer = QM_TRY(packbits_packer::create(is_coded ? samples.size() : 0));
    // In the file a set bit is black.
    const uint8_t inversion = header.bits == 1 && is_zero_darker(image.colors()) ? 0xFF : 0;

    // The file wants whole planes one after the other, so a 24-bit bitmap is walked three times.
    for (const channel which : std::span(red_green_blue).first(plane_count(header))) {
        QM_TRY(write_rows(io, header, row_order::top_down, [&](const_bytes row) {
            if (header.bits == 24) {
                extract_channel(row, which, samples);
            } else {
                // Taking just the plane's size drops the padding of the bitmap row. An inversion
                // of 0 leaves the bytes as they are, so 8-bit rows can share this path.
                std::ranges::transform(row.first(samples.size()), samples.begin(),
                                       [&](uint8_t byte) { return static_cast<uint8_t>(byte ^ inversion); });
            }
            if (is_coded) PSD_packbits_encode(samples, packer);
            return put(is_coded ? packer.take() : samples);
        }));
    }
    return {};
}

/// The length of a coded row has 16 bits. Only by coding them can one tell whether very wide rows fit.
Status require_rows_to_fit(IO_descriptor& io, const bitmap_info& image) {
    // Coding at most doubles a row, since a packet adds one byte to a literal or takes two for a
    // run. A row of 32767 bytes thus needs 65534 at worst, which fits in 16 bits without a trial.
    if (plane_row_size(image.header) <= UINT16_MAX / 2) return {};
    return for_each_stored_row(io, image, true, [&](const_bytes coded) {
        return coded.size() <= UINT16_MAX ? Status() : fail(QM_ERR_DIMENSIONS, image.header.width, image.header.height);
    });
}

// The upper 16 bits hold the whole number and the fraction stays 0. For example, 2835 pixels per
// meter are 72.009 per inch, which rounds to 72 and is stored as 0x00480000.
uint32_t fixed_point_per_inch(int32_t field) {
    return uint32_t{truncated<uint16_t>(field_as_pixels_per_meter(field) * (1 / inches_per_meter) + 0.5)} << 16;
}

Status write_color_table(IO_descriptor& io, const palette_table& palette) {
    buffered_writer out(io, std::endian::big, QM_ERR_PALETTE_WRITE);
    // The file keeps all reds first, then all greens, then all blues. The total must match the
    // mode_data_size given in the header.
    for (const auto component : {&palette_entry::red, &palette_entry::green, &palette_entry::blue}) {
        for (const palette_entry& entry : palette) out.byte(entry.*component);
    }
    return out.flush();
}

/// One resource without a name, and no layers.
Status write_sections(IO_descriptor& io, const bitmap_header& header) {
    constexpr uint32_t resource_header_size = 12, resolution_size = resolution_fields.size();
    const resolution_block resolution{.x = fixed_point_per_inch(header.x_resolution),
                                      .y = fixed_point_per_inch(header.y_resolution)};
    buffered_writer out(io, std::endian::big, QM_ERR_HEADER_WRITE);
    // This length covers the whole resource: signature 4, number 2, empty name 2 and size 4 make
    // the 12 bytes of its header, and the resolution fields follow.
    out.number<uint32_t>(resource_header_size + resolution_size);
    out.number<uint32_t>(block_signature);
    out.number<uint16_t>(resolution_resource);
    out.number<uint16_t>(0);
    out.number<uint32_t>(resolution_size);
    out.write(resolution_fields.format(resolution, std::endian::big));
    // A length of 0 stands for the empty layer section, which has to be present even without
    // layers.
    out.number<uint32_t>(0);
    return out.flush();
}

Status PSD_header_write(IO_descriptor& io, const bitmap_info& image) {
    const int32_t bits = image.header.bits;
    const psd_header header{.channels = static_cast<uint16_t>(plane_count(image.header)),
                            .height = image.header.height,
                            .width = image.header.width,
                            .depth = static_cast<uint16_t>(bits / plane_count(image.header)),
                            .mode = bits == 1   ? bitonal
                                    : bits == 8 ? indexed
                                                : RGB,
                            .mode_data_size = bits == 8 ? uint32_t{max_indexed_colors * sizeof(color)} : 0};
    QM_TRY(header_fields.write(io, std::endian::big, header));
    if (header.mode == indexed) QM_TRY(write_color_table(io, image.palette));
    return write_sections(io, image.header);
}

Status PSD_raster_write(filter_frame& frame, const bitmap_info& image, bool is_coded) {
    // One entry for each stored row: 100 rows at 24 bits need 300. Without coding the table is
    // empty and the write below puts out nothing.
    auto counts =
        QM_TRY(buffer<uint16_t>::create(is_coded ? int64_t{image.header.height} * plane_count(image.header) : 0));
    // This is a view of the counts, not a copy, so the patch at the end sees the lengths stored in
    // between.
    const const_bytes table = raw_bytes(counts.span());
    const int64_t table_offset = frame.tell();
    if (IO_write(frame.io, table) < table.size()) return fail(QM_ERR_FILE_WRITE, table_offset, table.size());

    buffered_writer out(frame.io, std::endian::big);
    size_t index = 0;
    QM_TRY(for_each_stored_row(frame.io, image, is_coded, [&](const_bytes stored) {
        // The cast loses nothing, because require_rows_to_fit has already refused longer rows.
        if (is_coded) store_be<uint16_t>(&counts[index++], static_cast<uint16_t>(stored.size()));
        out.write(stored);
        return out.status();
    }));
    // The rows must leave the buffer before the patch goes back to the table in front of them.
    QM_TRY(out.flush());
    return is_coded ? frame.patch(table_offset, table, QM_ERR_FILE_WRITE) : Status();
}

}  // namespace

Status PSD_write(filter_frame& frame) {
    const bitmap_info image = QM_TRY(IO_DIB_get(frame.io));
    QM_TRY(require_depth(image.header.bits, {1, 4, 8, 24}, QM_ERR_WRITE_BIT_COUNT));
    // A depth of 4 passes the check above and is refused here, so it gets a different error from
    // depths such as 16.
    QM_TRY(require_depth(image.header.bits, {1, 8, 24}));
    const bool is_coded = frame.compression == QM_COMPRESSION_PACKBITS;
    if (is_coded) QM_TRY(require_rows_to_fit(frame.io, image));

    QM_TRY(PSD_header_write(frame.io, image));
    if (!is_coded && frame.compression != QM_COMPRESSION_NONE) {
        return fail(QM_ERR_COMPRESSION_UNSUPPORTED, frame.compression);
    }
    QM_TRY(write_number<uint16_t>(frame.io, std::endian::big, is_coded ? packbits : raw));
    return PSD_raster_write(frame, image, is_coded);
}

}  // namespace qm::psd
