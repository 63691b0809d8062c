/*
 * Turns the fax_page that a format's parser makes into a description or an image, and holds what
 * the writers share. Describing and reading both run the parser afresh and build the same header
 * from its page, so the two agree. Reading then creates the image, sets the resolution and decodes
 * through the row edits, in that order. The parser has to leave the stream at the data, since
 * nothing here looks for it.
 */
#include "formats/fax/page.hpp"

#include "image/resolution.hpp"
#include "io/buffered.hpp"

namespace qm {
namespace {

Result<fax_page> parsed(filter_frame& frame, fax_parser parse) {
    const fax_page page = QM_TRY(parse(frame));
    // Sizes that are unsigned in a file can turn negative: an IMT height of 0xFFFFFFFF arrives as
    // -1. Zero passes.
    if (page.width < 0 || page.height < 0) return fail(QM_ERR_HEADER_INVALID, page.width, page.height);
    return page;
}

page_info info_of(const fax_page& page) {
    const bool has_runs =
        page.bits == 1 && (page.compression == QM_COMPRESSION_G3 || page.compression == QM_COMPRESSION_G4);
    const uint32_t storage = has_runs ? QM_STORAGE_RUNS : QM_STORAGE_PLAIN;

    page_info info;
    info.header = page.resolution ? DIB_init_resolution(page.width, page.height, page.bits, storage, *page.resolution)
                                  : DIB_init(page.width, page.height, page.bits, storage);
    // Pages too deep for indexed colours keep the palette empty.
    if (page.bits >= 1 && page.bits <= max_indexed_bits) info.palette = gray_ramp(page.bits);
    info.compression = page.compression;
    return info;
}

Status read_uncompressed(IO_descriptor& io, const bitmap_header& header, bool white_is_one) {
    buffered_reader input(io, std::endian::little);
    const auto size = static_cast<size_t>(pixel_bytes(header.width, header.bits));
    // The exclusive or with 255 flips all bits, so that 0x0F becomes 0xF0 and white ends up as
    // one, as the gray ramp expects.
    const uint8_t inversion = white_is_one ? 0 : UINT8_MAX;
    return read_rows(io, header, row_order::top_down, [&](bytes row) -> Result<bool> {
        const const_bytes stored = input.take(size);
        // Data that ends within a row fails the whole read; the missing rows are not filled in.
        if (stored.size() < size) return fail(QM_ERR_PIXELS_READ);
        std::ranges::transform(stored, row.begin(), [&](uint8_t byte) -> uint8_t { return byte ^ inversion; });
        return true;
    });
}

Status read_data(IO_descriptor& io, const fax_page& page, const bitmap_header& header) {
    if (page.compression == QM_COMPRESSION_NONE) return read_uncompressed(io, header, page.white_is_one);
    // Whatever is not listed is decoded as Group 4, so a parser must refuse the codings that do
    // not belong here, as ncr_parse does with LZW.
    const int32_t variant = page.compression == QM_COMPRESSION_G3      ? QM_CCITT_1D
                            : page.compression == QM_COMPRESSION_G3_2D ? QM_CCITT_2D
                                                                       : QM_CCITT_G4;
    return CCITT_read(io, {.variant = variant,
                           .width = page.width,
                           .rows = page.height,
                           .fill_order = page.fill_order,
                           .white_is_one = page.white_is_one});
}

}  // namespace

Result<page_info> describe_fax_file(filter_frame& frame, fax_parser parse) {
    return info_of(QM_TRY(parsed(frame, parse)));
}

Status read_fax_file(filter_frame& frame, fax_parser parse) {
    const fax_page page = QM_TRY(parsed(frame, parse));
    // Stands before IO_DIB_create, so a refused page creates no image.
    if (page.refused) return fail(page.refused->error, page.refused->value);

    IO_descriptor& io = frame.io;
    const page_info info = info_of(page);
    QM_TRY(IO_DIB_create(io, info.header, info.colors()));
    if (page.resolution) IO_resolution_set(io, *page.resolution);
    QM_TRY(with_row_edits(io, info.header, page.edits, [&] { return read_data(io, page, info.header); }));
    if (page.orientation) IO_attribute_set(io, QM_ATTRIBUTE_ORIENTATION, *page.orientation);
    return {};
}

Status write_fax_data(IO_descriptor& io, const bitmap_info& image, ccitt_write_options options) {
    // The rows and the white value of the caller's options are overwritten; the other options are
    // used as given.
    options.rows = image.header.height;
    options.white_is_one = !is_zero_lighter(image.palette);
    return CCITT_write(io, image.header, options);
}

dot_density density_for_saving(IO_descriptor& io, const bitmap_header& header) {
    const QM_resolution given = IO_resolution_get(io).value_or(header_resolution(header, QM_UNIT_METER));
    // A denominator of 0 counts as 1, which avoids a division by zero: 300/0 gives 300, and
    // 2001/10 gives 200.1.
    const auto quotient = [](double numerator, uint32_t denominator) { return numerator / std::max(denominator, 1U); };
    return {quotient(given.x_numerator, given.x_denominator), quotient(given.y_numerator, given.y_denominator),
            given.unit};
}

}  // namespace qm
