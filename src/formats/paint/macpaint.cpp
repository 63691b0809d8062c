// MacPaint pictures: always the same size, in PackBits rows, and perhaps behind a MacBinary header.
#include "codecs/packbits.hpp"
#include "formats/frame/built_in.hpp"
#include "formats/frame/conventions.hpp"
#include "image/resolution.hpp"

namespace qm {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view version_2 = "\0\0\0\2"sv;
constexpr int64_t macbinary_size = 128;
// From this byte to the end of the 512-byte header, detection accepts only zeros.
constexpr int64_t reserved_offset = 308;
constexpr int64_t rows_start = 512;

constexpr int32_t page_width = 576;
constexpr int32_t page_height = 720;
constexpr QM_resolution resolution = per_inch(75, 75);

/// Moves past the MacBinary header, if the file does not begin with the version.
void skip_wrapper(buffered_reader& in) {
    // Peeking leaves the reader where it is, so a file that begins with the version keeps those
    // four bytes as part of its header. Any other beginning counts as a wrapper, whose content is
    // not examined here.
    if (!starts_with(in.peek(version_2.size()), version_2)) in.skip(macbinary_size);
}

bool mac_detect(filter_frame& frame, const_bytes /*start*/) {
    buffered_reader in(frame.io, std::endian::big, macbinary_size + rows_start);
    skip_wrapper(in);
    const const_bytes header = in.take(rows_start);
    // The version is compared first: a header that came back empty fails there, before its byte
    // 308 is asked for.
    return starts_with(header, version_2) &&
           std::ranges::all_of(header.subspan(reserved_offset), [](uint8_t byte) { return byte == 0; });
}

Result<page_info> mac_info_get(filter_frame& /*frame*/) {
    return page_info{{DIB_init_resolution(page_width, page_height, 1, QM_STORAGE_PLAIN, resolution), white_and_black},
                     QM_COMPRESSION_RLE};
}

Status mac_read(filter_frame& frame) {
    const page_info image = QM_TRY(mac_info_get(frame));
    buffered_reader in(frame.io, std::endian::big);
    skip_wrapper(in);
    // Nothing in the header is used, but taking it puts the reader at the first packed row. A file
    // too short for it fails before an image is created.
    if (in.take(rows_start).empty()) return fail(QM_ERR_TIFF_SEEK);

    QM_TRY(IO_DIB_create(frame.io, image.header, image.colors()));
    IO_resolution_set(frame.io, resolution);
    packbits_decoder decoder({.minus_128_repeats = true});
    // A row is 576 / 8 = 72 bytes, a multiple of four, so it needs no padding and packed data must
    // fill it to its end.
    return read_rows(frame.io, image.header, row_order::top_down,
                     [&](bytes row) { return decoder.decode_row(in, row) == row.size(); });
}

constexpr format_description description{.short_name = "MAC", .long_name = "MAC", .pattern = "*.mac"};

}  // namespace

constinit const filter_functions MAC_filter{
    .detect = deep_detect_slot<mac_detect>,
    .info = info_slot<mac_info_get>,
    .read = read_slot<mac_read>,
    .page_count = filter_page_count_one,
    .query = query_slot<description>,
};

}  // namespace qm
