// CUT pictures: 8-bit rows, each a byte count and run-length packets. Their palette is kept in another file, so they
// are shown in grey.
#include "formats/frame/built_in.hpp"
#include "formats/frame/conventions.hpp"
#include "formats/frame/fields.hpp"
#include "io/buffered.hpp"
#include "quillmark/tags.h"

namespace qm {
namespace {

struct cut_header {
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t reserved = 0;
};

constexpr field_table header_fields{
    field{&cut_header::width, QM_TAG_CUT_WIDTH},
    field{&cut_header::height, QM_TAG_CUT_HEIGHT},
    field{&cut_header::reserved, QM_TAG_CUT_RESERVED},
};

constexpr int32_t largest_side = 1023;  // the format has no signature, so only small pictures are taken for it

bool CUT_detect(const_bytes start) {
    if (start.size() < header_fields.size()) return false;
    byte_reader in(start, std::endian::little);
    cut_header header;
    header_fields.parse(in, header);
    const auto fits = [](uint16_t side) { return side >= 1 && side <= largest_side; };
    return fits(header.width) && fits(header.height) && header.reserved == 0;
}

Result<cut_header> CUT_header_read(IO_descriptor& io) {
    cut_header header;
    QM_TRY(header_fields.read(io, std::endian::little, header));
    header_fields.report(io, header);
    return header;
}

page_info describe(const cut_header& header) {
    return {{DIB_init(header.width, header.height, 8), gray_ramp(8)}, QM_COMPRESSION_NONE};
}

/// A count of 1 to 127 copies that many bytes, one of 129 to 255 repeats the next byte count - 128 times, and 0 or
/// 128 ends the row. Nothing passes the end of the row or of the coded bytes.
void CUT_row_decode(const_bytes coded, bytes row) {
    size_t in = 0;
    size_t out = 0;
    while (in < coded.size() && out < row.size()) {
        const uint8_t code = coded[in++];
        const size_t count = code & 0x7F;
        if (count == 0) break;
        const size_t room = std::min(count, row.size() - out);
        if (code & 0x80) {
            if (in == coded.size()) break;
            std::fill_n(row.begin() + static_cast<ptrdiff_t>(out), room, coded[in++]);
        } else {
            const size_t copied = std::min(room, coded.size() - in);
            std::copy_n(coded.begin() + static_cast<ptrdiff_t>(in), copied, row.begin() + static_cast<ptrdiff_t>(out));
            in += count;
        }
        out += room;
    }
}

Result<page_info> CUT_info_get(filter_frame& frame) {
    const auto header = CUT_header_read(frame.io);
    if (header.failed()) return fail(QM_ERR_HEADER_READ);
    return describe(header.value());
}

Status CUT_read(filter_frame& frame) {
    const cut_header header = QM_TRY(CUT_header_read(frame.io));
    const page_info image = describe(header);
    QM_TRY(IO_DIB_create(frame.io, image.header, image.colors()));

    const size_t most_coded = size_t{5} * header.width;
    buffered_reader in(frame.io, std::endian::little);
    return read_rows(frame.io, image.header, row_order::top_down, [&](bytes row) -> Result<bool> {
        const uint16_t length = QM_TRY(read_number<uint16_t>(in, QM_ERR_FILE_READ));
        const const_bytes coded = length <= most_coded ? in.take(length) : const_bytes();
        if (coded.size() < length) return fail(QM_ERR_FILE_READ, length, most_coded);
        CUT_row_decode(coded, row.first(header.width));
        return true;
    });
}

constexpr format_description description{.short_name = "CUT", .long_name = "CUT", .pattern = "*.cut;*.pal"};

}  // namespace

constinit const filter_functions CUT_filter{
    .detect = detect_slot<CUT_detect>,
    .info = info_slot<CUT_info_get>,
    .read = read_slot<CUT_read>,
    .page_count = filter_page_count_one,
    .query = query_slot<description>,
};

}  // namespace qm
