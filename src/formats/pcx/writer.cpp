/*
 * Writes a DIB as PCX data. pcx_image_get fetches the image and refuses depths and sizes that the
 * header cannot hold; it has to come first, because header_for narrows the numbers to 8 and 16
 * bits without a check. pcx_page_write then puts out the header, the rows from the top and, for 8
 * bits, a palette after them. One PCX_header is both stored and used to lay out the rows.
 */
#include "core/arithmetic.hpp"
#include "formats/frame/channels.hpp"
#include "formats/frame/line_reader.hpp"
#include "formats/pcx/layout.hpp"
#include "image/resolution.hpp"

namespace qm {
namespace {

constexpr uint8_t trailer_marker = 12;

uint64_t bytes_per_line(const bitmap_header& header) {
    // One plane's share of a row, made even: 5 pixels of 8 bits take 5 bytes and get 6. A depth of
    // 24 counts as 8, since its three colours go into planes of their own.
    return (pixel_bytes(header.width, std::min<uint32_t>(header.bits, 8)) + 1) / 2 * 2;
}

int16_t dots_per_inch(double numerator, uint32_t denominator, int32_t unit) {
    if (denominator == 0) return 0;
    switch (unit) {
        case QM_UNIT_METER: return truncated<int16_t>(numerator * meters_per_inch / denominator + 0.5);
        case QM_UNIT_CENTIMETER: return truncated<int16_t>(numerator * 2.54 / denominator + 0.5);
        // 1181 dots in 10 cm give 299.974, which the added 0.5 brings to 300 before the fraction
        // is cut.
        case QM_UNIT_10_CENTIMETERS: return truncated<int16_t>(numerator * 0.254 / denominator + 0.5);
        case QM_UNIT_10_INCHES: return truncated<int16_t>(numerator / denominator * 0.1);
        default: return truncated<int16_t>(numerator / denominator);
    }
}

void store_triples(const_palette_span palette, uint8_t* target) {
    for (const palette_entry& entry : palette) {
        *target++ = entry.red;
        *target++ = entry.green;
        *target++ = entry.blue;
    }
}

PCX_header header_for(IO_descriptor& io, const bitmap_info& image, bool is_coded) {
    const bitmap_header& header = image.header;
    const QM_resolution resolution = IO_resolution_get(io).value_or(header_resolution(header, QM_UNIT_METER));
    PCX_header file{
        .encoding = is_coded,
        .bits = static_cast<uint8_t>(std::min<int32_t>(header.bits, 8)),
        .right = static_cast<uint16_t>(header.width - 1),
        .bottom = static_cast<uint16_t>(header.height - 1),
        .x_resolution = dots_per_inch(resolution.x_numerator, resolution.x_denominator, resolution.unit),
        .y_resolution = dots_per_inch(resolution.y_numerator, resolution.y_denominator, resolution.unit),
        .planes = static_cast<uint8_t>(header.bits == 24 ? 3 : 1),
        .bytes_per_line = static_cast<uint16_t>(bytes_per_line(header)),
    };
    // Colours for 8 bits follow the raster instead, and 24 bits have none.
    if (header.bits < 8) store_triples(image.colors(), file.color_map.data());
    return file;
}

Status PCX_header_write(IO_descriptor& io, PCX_header file) {
    pcx_fields.offer(io, file);
    return pcx_fields.write(io, std::endian::little, file, count_order::asked_first);
}

/// A single byte gets a count when it has either bit of the mark.
Status PCX_rle_encode(buffered_writer& out, const_bytes line) {
    // In the worst case each byte needs a count, which doubles the line.
    uint8_t* const first = QM_TRY(out.room(2 * line.size())).data();
    uint8_t* next = first;
    while (!line.empty()) {
        const uint8_t value = line[0];
        const size_t count = leading_run(line, pcx_longest_run);
        *next = static_cast<uint8_t>(pcx_run_mark | count);
        // The count is always written but stays only if next moves past it; otherwise the value
        // overwrites it. So 5, 5, 0xC1, 7 become 0xC2, 5, 0xC1, 0xC1, 7.
        next += (count > 1) | ((value & pcx_run_mark) != 0);
        *next++ = value;
        line = line.subspan(count);
    }
    out.advance(next - first);
    return {};
}

Status PCX_raster_write(IO_descriptor& io, const bitmap_header& header, const PCX_header& file, bool is_inverted) {
    auto line = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(file.line_size())));
    buffered_writer out(io, std::endian::little);
    QM_TRY(write_rows(io, header, row_order::top_down, [&](const_bytes row) {
        if (file.planes == 1) {
            const uint8_t flip = is_inverted ? UINT8_MAX : 0;
            std::ranges::transform(row.first(line.size()), line.begin(), [=](uint8_t byte) { return byte ^ flip; });
        } else {
            // With a width of 5 the planes start at 0, 6 and 12.
            for (size_t plane = 0; plane < red_green_blue.size(); ++plane) {
                extract_channel(row, red_green_blue[plane],
                                line.span().subspan(plane * file.bytes_per_line, header.width));
            }
        }
        if (file.encoding) return PCX_rle_encode(out, line);
        out.write(line);
        return out.status();
    }));
    // write_trailer goes straight to io, so the buffered rows have to be out before it.
    return out.flush();
}

Status write_trailer(IO_descriptor& io, const palette_table& palette) {
    std::array<uint8_t, pcx_trailer_size> trailer{trailer_marker};
    store_triples(palette, &trailer[1]);
    return write_exactly(io, trailer, QM_ERR_PALETTE_WRITE);
}

}  // namespace

Result<bitmap_info> pcx_image_get(IO_descriptor& io) {
    const bitmap_info image = QM_TRY(IO_DIB_get(io));
    const bitmap_header& header = image.header;
    QM_TRY(require_depth(header.bits, {1, 4, 8, 24}, QM_ERR_WRITE_BIT_COUNT));
    QM_TRY(require_size(header, UINT16_MAX));
    // A width of 65535 passes the check above, yet at 8 bits it is rounded up to 65536 bytes, too
    // many for the 16-bit field.
    if (bytes_per_line(header) > UINT16_MAX) return fail(QM_ERR_DIMENSIONS, header.width, header.height);
    return image;
}

Status pcx_page_write(IO_descriptor& io, bitmap_info image, bool is_coded) {
    // Readers take a 0-bit for black whatever the colour map says.
    const bool is_inverted = image.header.bits == 1 && is_zero_lighter(image.palette);
    // The colours change places here and PCX_raster_write flips the bits, so each pixel keeps its
    // colour. The swap has to happen before header_for copies the palette.
    if (is_inverted) std::swap(image.palette[0], image.palette[1]);

    const PCX_header file = header_for(io, image, is_coded);
    QM_TRY(PCX_header_write(io, file));
    QM_TRY(PCX_raster_write(io, image.header, file, is_inverted));
    return image.header.bits == 8 ? write_trailer(io, image.palette) : Status();
}

}  // namespace qm
