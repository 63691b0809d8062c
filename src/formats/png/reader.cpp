#include "formats/png/image_data.hpp"
#include "formats/png/png.hpp"
#include "image/pixel_row.hpp"
#include "image/resolution.hpp"

namespace qm::png {
namespace {

bitmap_header PNG_DIB_header_make(const PNG_header& header) {
    return DIB_init_resolution(static_cast<int32_t>(header.width), static_cast<int32_t>(header.height),
                               header.format.bitmap_bits(), QM_STORAGE_PLAIN, header.resolution);
}

Status read_plain_rows(IO_descriptor& io, const bitmap_header& header, row_decoder& decoder, bytes row) {
    decoder.begin_pass(header.width);
    for (int32_t y = 0; y < header.height; ++y) {
        QM_TRY(decoder.read(row));
        QM_TRY(IO_raster_set(io, y, row));
    }
    return {};
}

void spread_pixels(const_bytes pass_row, uint32_t count, int32_t bits, pass_axis columns, bytes image_row) {
    with_depth(bits, [&]<int Bits>() {
        const const_pixel_row<Bits> source(pass_row);
        const pixel_row<Bits> target(image_row);
        for (uint32_t i = 0; i < count; ++i) target.set(columns.first + i * columns.step, source.get(i));
    });
}

/// Rows must be delivered whole and in order, so the even ones wait until the last pass brings the odd ones.
Status read_interlaced_rows(IO_descriptor& io, const bitmap_header& header, row_decoder& decoder, bytes row) {
    const auto height = static_cast<uint32_t>(header.height);
    auto even_rows = QM_TRY(buffer<uint8_t>::create(int64_t{(height + 1) / 2} * std::ssize(row)));
    std::ranges::fill(even_rows, 0xFF);
    const auto even_row = [&](uint32_t y) { return even_rows.span().subspan(y / 2 * row.size(), row.size()); };

    for (const auto& [columns, rows] : even_row_passes) {
        const uint32_t width = columns.count_in(header.width);
        decoder.begin_pass(width);
        for (uint32_t y = rows.first; y < height && width > 0; y += rows.step) {
            QM_TRY(decoder.read(row));
            spread_pixels(row, width, header.bits, columns, even_row(y));
        }
    }

    decoder.begin_pass(header.width);
    for (uint32_t y = 0; y < height; y += 2) {
        const bool has_odd_row = y + 1 < height;
        if (has_odd_row) QM_TRY(decoder.read(row));
        QM_TRY(IO_raster_set(io, static_cast<int32_t>(y), even_row(y)));
        if (has_odd_row) QM_TRY(IO_raster_set(io, static_cast<int32_t>(y + 1), row));
    }
    return {};
}

}  // namespace

Result<page_info> PNG_info_get(filter_frame& frame) {
    buffered_reader input(frame.io);
    const PNG_header file = QM_TRY(PNG_chunks_read(input));
    return page_info{{PNG_DIB_header_make(file), file.palette}, QM_COMPRESSION_DEFLATE};
}

Status PNG_read(filter_frame& frame) {
    IO_descriptor& io = frame.io;
    buffered_reader input(io);
    const PNG_header file = QM_TRY(PNG_chunks_read(input));
    if (file.format.color == color_type::palette && !file.has_palette_chunk) return fail(QM_ERR_PALETTE_READ);

    const bitmap_header header = PNG_DIB_header_make(file);
    QM_TRY(IO_DIB_create(io, header, file.palette));
    IO_resolution_set(io, file.resolution);

    auto row = QM_TRY(buffer<uint8_t>::create(row_size(header)));
    row_decoder decoder = QM_TRY(row_decoder::open(input, file));
    return (file.is_interlaced ? read_interlaced_rows : read_plain_rows)(io, header, decoder, row);
}

}  // namespace qm::png
