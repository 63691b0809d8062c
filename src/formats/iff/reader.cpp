/*
 * Walks the chunks of a FORM, noting the header, the palette, the display mode, the number of BODY
 * chunks and where the wanted one starts. Page info, page count and reading all rest on that walk,
 * IFF_form_read(). Depth, palette and resolution are then derived from what it found, without
 * going back to the stream. The walk goes on past the wanted BODY, so IFF_read() has to seek back
 * to it before IFF_raster_read() can decode.
 */
#include "formats/frame/built_in.hpp"
#include "formats/frame/color_triples.hpp"
#include "formats/frame/conventions.hpp"
#include "formats/iff/layout.hpp"
#include "image/resolution.hpp"
#include "io/buffered.hpp"

namespace qm::iff {
namespace {

constexpr int32_t most_planes = 24;
constexpr int32_t half_bright_planes = 6;

/// What a walk through the FORM has found. Of each kind of chunk but BODY, the last one counts.
struct form {
    IFF_header header;
    std::optional<palette_table> palette;
    int32_t page_count = 0;
    std::optional<int64_t> body;  ///< of the page asked for, in the stream
};

/// Takes in the data of a chunk. False when its size does not suit its kind, or the file ends within it.
bool read_chunk(buffered_reader& in, uint32_t id, uint32_t size, int32_t page, form& found) {
    const auto fixed_part = [&](size_t length) { return byte_reader(in.take(length), std::endian::big); };
    switch (id) {
        case BMHD: {
            byte_reader fields = fixed_part(bmhd_fields.size());
            bmhd_fields.parse(fields, found.header);
            return !fields.overran() && size <= bmhd_fields.size();
        }
        case CAMG: {
            byte_reader word = fixed_part(sizeof(uint32_t));
            found.header.display_mode = word.read<uint32_t>();
            return !word.overran() && size <= sizeof(uint32_t);
        }
        case CMAP: {
            // Colors past max_indexed_colors are not taken into the palette, but the skip by the
            // full size still passes them.
            const bool is_whole = size <= in.remaining() && size % sizeof(color) == 0;
            found.palette = palette_of_triples(in.peek(std::min<size_t>(size, max_indexed_colors * sizeof(color))),
                                               found.palette.value_or(palette_table{}));
            in.skip(size);
            return is_whole;
        }
        case BODY:
            // Pages count from 1. The chunk's id and size have been read by now, so the position
            // is that of the first data byte.
            if (++found.page_count == page) found.body = in.tell();
            [[fallthrough]];
        default: in.skip(size); return true;
    }
}

/// A bad chunk is reported, and the walk goes on.
Result<form> IFF_form_read(IO_descriptor& io, int32_t page) {
    buffered_reader in(io, std::endian::big);
    const uint32_t first_id = in.read<uint32_t>();
    if (first_id != FORM) return fail(QM_ERR_FILE_TYPE, first_id);
    const uint32_t form_size = in.read<uint32_t>();
    // The size counts from here, with the type that follows included: a FORM at 0 with a size of
    // 100 ends at 108.
    const int64_t end = in.tell() + form_size;
    const uint32_t type = in.read<uint32_t>();
    if (in.overran()) return fail(QM_ERR_FILE_TYPE);

    form found;
    Status outcome;
    // A FORM of another type is not walked, and so has no pages. Fewer than eight bytes cannot
    // hold another chunk header.
    while (type == ILBM && in.tell() < end && in.remaining() >= chunk_header_size) {
        const uint32_t id = in.read<uint32_t>(), size = in.read<uint32_t>();
        if (in.overran()) break;
        // A later failure replaces an earlier one and a good chunk does not clear it, so one bad
        // chunk makes the whole walk fail at its end.
        if (!read_chunk(in, id, size, page, found)) outcome = fail(QM_ERR_FILE_TYPE, id, size);
        // A chunk of odd size is followed by a pad byte: a size of 5 takes up 6 bytes.
        in.skip(size % 2);
    }
    QM_TRY(outcome);
    return found;
}

Result<form> IFF_header_read(filter_frame& frame) {
    const form found = QM_TRY(IFF_form_read(frame.io, std::max(frame.page, 1)));
    if (!found.body) return fail(QM_ERR_FILE_TYPE, frame.page);
    tagged_fields.report(frame.io, found.header);
    return found;
}

QM_resolution resolution_of(const IFF_header& header) { return {header.x_aspect, 1, header.y_aspect, 1, QM_UNIT_NONE}; }

// Rounds the planes up to a depth of the bitmap: 3 planes give 4 bits, 5 give 8 and 12 give 24.
// Hold-and-modify pixels become full colors, so their depth does not depend on the planes.
Result<int32_t> depth_of(const IFF_header& header) {
    if (header.display_mode & hold_and_modify) return 24;
    if (header.planes > most_planes) return fail(QM_ERR_FILE_TYPE, header.planes);
    return header.planes == 1 ? 1 : header.planes <= 4 ? 4 : header.planes <= 8 ? 8 : 24;
}

palette_table palette_of(const form& found) {
    const IFF_header& header = found.header;
    if (header.display_mode & hold_and_modify) return found.palette.value_or(gray_ramp(ham_data_planes(header)));
    if (!found.palette) return header.planes > 0 && header.planes <= 8 ? gray_ramp(header.planes) : palette_table{};

    palette_table palette = *found.palette;
    // The sixth plane selects a color at half brightness, so entries 32 to 63 are made from 0 to
    // 31: a component of 200 in entry 1 becomes 100 in entry 33.
    if (header.display_mode & extra_half_bright && header.planes == half_bright_planes) {
        constexpr size_t bright_colors = 1 << (half_bright_planes - 1);
        const bytes components = raw_bytes(std::span(palette).first(2 * bright_colors));
        const size_t half = components.size() / 2;
        for (size_t i = 0; i < half; ++i) components[half + i] = components[i] / 2;
    }
    return palette;
}

Result<page_info> describe(const form& found) {
    const IFF_header& header = found.header;
    const int32_t bits = QM_TRY(depth_of(header));
    return page_info{{DIB_init_resolution(header.width, header.height, bits, QM_STORAGE_PLAIN, resolution_of(header)),
                      palette_of(found)},
                     header.compression == uncompressed ? QM_COMPRESSION_NONE : QM_COMPRESSION_RLE};
}

}  // namespace

bool IFF_detect(const_bytes start) {
    // While text detection is on, a byte above 127 is asked for as well, which plain ASCII does
    // not have.
    if (std::ssize(start) < chunk_header_size || load_be<uint32_t>(start.data()) != FORM) return false;
    // A text may well begin with these letters.
    return !is_detection_on(QM_FORMAT_TXT) || std::ranges::any_of(start, [](uint8_t byte) { return byte > INT8_MAX; });
}

Result<page_info> IFF_info_get(filter_frame& frame) { return describe(QM_TRY(IFF_header_read(frame))); }

Result<int32_t> IFF_page_count_get(filter_frame& frame) { return QM_TRY(IFF_form_read(frame.io, 1)).page_count; }

Status IFF_read(filter_frame& frame) {
    const form found = QM_TRY(IFF_header_read(frame));
    const page_info image = QM_TRY(describe(found));
    // Page info does not check this, so a file with an unknown compression can still be described.
    if (found.header.compression > byte_run) return fail(QM_ERR_COMPRESSION, found.header.compression);

    QM_TRY(IO_DIB_create(frame.io, image.header, image.colors()));
    IO_resolution_set(frame.io, resolution_of(found.header));
    // IFF_header_read() has failed already if there is no BODY, so the -1 is not reached.
    IO_seek_to_read(frame.io, found.body.value_or(-1));
    return IFF_raster_read(frame.io, found.header, image);
}

}  // namespace qm::iff
