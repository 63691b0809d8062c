/*
 * Saves the frame's image as TGA: a header, a colour map for indexed images, the rows from top to
 * bottom and, if the image has a usable resolution, an extension area with a footer. A plan made
 * first fixes depth, coding and alpha, and the later steps follow it, so what the header says
 * agrees with the lines. Rows are converted to the stored depth and go, coded or plain, to a
 * buffered writer, which must be flushed before the extension goes to the stream directly.
 */
#include "core/arithmetic.hpp"
#include "core/version.hpp"
#include "formats/frame/bit_planes.hpp"
#include "formats/tga/layout.hpp"
#include "image/pixel_row.hpp"
#include "image/resolution.hpp"
#include "io/buffered.hpp"

namespace qm {
namespace {

constexpr uint8_t useful_alpha = 3;

struct plan {
    tga_header file;
    std::optional<bitmap_header> alpha;  ///< if it is written
};

// An alpha image of another size has no value for some pixels or too many, and is treated by the
// plan as absent.
bool covers(const bitmap_header& alpha, const bitmap_header& header) {
    return is_supported_depth(alpha.bits) && alpha.width == header.width && alpha.height == header.height;
}

Result<plan> plan_for(IO_descriptor& io, const bitmap_info& image, const TGA_options& options) {
    std::optional<bitmap_info> alpha = QM_TRY(IO_alpha_get(io));
    if (alpha && !covers(alpha->header, image.header)) alpha.reset();

    const bool is_indexed = !image.colors().empty();
    // The casts to 16 bits rely on the size check in TGA_write, which comes before the plan.
    // Indexed images of 1 and 4 bits are stored with 8, hence the fixed depth.
    tga_header file{.map_type = is_indexed,
                    .type = is_indexed ? tga_color_mapped : tga_true_color,
                    .map_length = static_cast<uint16_t>(image.colors().size()),
                    .map_bits = 24,
                    .width = static_cast<uint16_t>(image.header.width),
                    .height = static_cast<uint16_t>(image.header.height),
                    .depth = 8,
                    .descriptor = tga_top_down};
    if (options.run_length) file.type |= tga_run_length;
    if (is_indexed) return plan{file, std::nullopt};

    if (options.alpha && alpha) {
        // One-bit alpha fits the spare bit of a 16-bit pixel, and a gray scale fits the fourth
        // byte of a 32-bit one. Alpha with another palette has no place in the file and is left
        // out.
        file.depth = alpha->header.bits == 1 ? 16 : is_gray_scale(alpha->colors()) ? 32 : 24;
    } else {
        file.depth = options.sixteen_bits ? 16 : 24;
    }
    if (!alpha || file.depth == 24 || (file.depth == 16 && alpha->header.bits != 1)) return plan{file, std::nullopt};
    // The low bits of the descriptor tell how many alpha bits a pixel has, here 1 or 8. The reader
    // uses them to choose the depth of its alpha image.
    file.descriptor |= file.depth == 16 ? 1 : 8;
    return plan{file, alpha->header};
}

Status TGA_header_write(IO_descriptor& io, const tga_header& file, const_palette_span palette) {
    QM_TRY(tga_fields.write(io, std::endian::little, file));
    std::vector<uint8_t> map;
    // Entries are stored as blue, green and red, which matches the map_bits of 24 in the plan. A
    // palette of 16 colours gives 48 bytes, and an image without colours adds none.
    for (const palette_entry& entry : palette) map.insert(map.end(), {entry.blue, entry.green, entry.red});
    return write_exactly(io, map, QM_ERR_PALETTE_WRITE);
}

/// `alpha` has a byte for each pixel.
const_bytes build_line(const tga_header& file, int32_t bits, const_bytes row, const_bytes alpha, bytes line) {
    // A row that already has the stored depth is used in place, cut to the line's length so that
    // padding at its end is not written. The result may thus point into the row instead of the
    // scratch line.
    if (bits == file.depth) return row.first(line.size());
    const const_pixel_row<24> pixels(row);
    if (file.depth == 8) {
        unpack_index_row(row, bits, line);
    } else if (file.depth == 32) {
        for (size_t x = 0; x < file.width; ++x) pixel_row<32>(line).set(x, pixels.get(x) | uint32_t{alpha[x]} << 24);
    } else {
        for (size_t x = 0; x < file.width; ++x) {
            const uint8_t* pixel = &row[3 * x];
            // Five bits are kept of each colour, with alpha on top: red 255, green 128, blue 0 and
            // alpha 1 give 0x8000 | 31 << 10 | 16 << 5 | 0 = 0xFE00.
            pixel_row<16>(line).set(x, alpha[x] << 15 | pixel[2] >> 3 << 10 | pixel[1] >> 3 << 5 | pixel[0] >> 3);
        }
    }
    return line;
}

template <int Bits>
void TGA_rle_row_encode(buffered_writer& out, const_bytes line, size_t width) {
    constexpr size_t size = unpacked_pixel_size(Bits);
    const auto repeats = [pixels = const_pixel_row<Bits>(line)](size_t x) {
        return pixels.get(x) == pixels.get(x - 1);
    };

    // Splits one line into packets of at most 128 pixels, so none crosses the end of a line. A A A
    // B C C D becomes 0x82 A, a run of three, and then 3 B C C D, a raw packet of four that takes
    // in the pair.
    for (size_t first = 0, end; first < width; first = end) {
        const size_t limit = std::min(width, first + tga_longest_packet);
        // A last pixel on its own is written as a run of one. Testing the width first also keeps
        // repeats() from looking past the end of the line.
        const bool is_run = first + 1 == width || repeats(first + 1);

        // A mere pair is not worth ending a raw packet for.
        const auto belongs = [&](size_t x) {
            return is_run ? repeats(x) : !repeats(x) || (x + 1 < limit && !repeats(x + 1));
        };
        for (end = first + 1; end < limit && belongs(end);) ++end;

        out.byte(static_cast<uint8_t>((end - first - 1) | (is_run ? tga_run_mark : 0)));
        out.write(line.subspan(first * size, is_run ? size : (end - first) * size));
    }
}

Status TGA_raster_write(IO_descriptor& io, const bitmap_header& header, const plan& planned) {
    const tga_header& file = planned.file;
    auto scratch = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(file.line_size())));
    auto alpha = QM_TRY(buffer<uint8_t>::create(file.width));
    // Without alpha a header of one pixel stands in, so that the fetcher can be created in either
    // case; its rows are then not asked for.
    row_fetch alpha_rows = QM_TRY(row_fetch::create(io, planned.alpha.value_or(DIB_init(1, 1, 1)), layer::alpha));

    buffered_writer out(io, std::endian::little);
    int32_t y = 0;
    QM_TRY(write_rows(io, header, row_order::top_down, [&](const_bytes row) -> Status {
        if (planned.alpha) unpack_index_row(QM_TRY(alpha_rows.get(y++)), planned.alpha->bits, alpha);
        const const_bytes line = build_line(file, header.bits, row, alpha, scratch);
        if (file.is_coded()) {
            with_depth(file.depth, [&]<int Bits>() { TGA_rle_row_encode<Bits>(out, line, file.width); });
        } else {
            out.write(line);
        }
        // Handing back the writer's status after each row ends the loop at the first failed write.
        return out.status();
    }));
    return out.flush();
}

// The denominator must not be 0, which write_extension checks beforehand. Metric units are rounded
// to the nearest whole number: 11811 per metre is 299.9994 per inch and gives 300. The inch units
// divide whole numbers and drop the fraction, so 145 / 2 gives 72.
uint16_t dots_per_inch(uint32_t numerator, uint32_t denominator, int32_t unit) {
    switch (unit) {
        case QM_UNIT_NONE:
        case QM_UNIT_INCH: return saturated<uint16_t>(numerator / denominator);
        case QM_UNIT_METER: return truncated<uint16_t>(numerator * meters_per_inch / denominator + 0.5);
        case QM_UNIT_CENTIMETER: return truncated<uint16_t>(numerator * centimeters_per_inch / denominator + 0.5);
        case QM_UNIT_10_INCHES: return saturated<uint16_t>(numerator / denominator / 10);
        case QM_UNIT_10_CENTIMETERS:
            return truncated<uint16_t>(numerator * centimeters_per_inch / denominator * 0.1 + 0.5);
        default: return saturated<uint16_t>(numerator);
    }
}

Status write_extension(const filter_frame& frame, bool has_alpha) {
    const std::optional<QM_resolution> resolution = IO_resolution_get(frame.io);
    if (!resolution || resolution->x_denominator == 0 || resolution->y_denominator == 0) return {};

    // Readers look for the footer at the very end, also where the stream was longer than the image.
    if (IO_seek(frame.io, 0, QM_SEEK_END) < 0) return fail(QM_ERR_TIFF_SEEK);
    // The position is taken before anything is written, as the extension area begins right here
    // and the footer that points to it follows directly behind.
    const tga_footer footer{static_cast<uint32_t>(frame.tell()), TGA_signature};
    const tga_extension extension{
        .size = tga_extension_fields.size(),
        .software = {"Quillmark, Velquist Inc."},
        .version = version_major * 100 + version_minor,
        .version_letter = ' ',
        .x_resolution = dots_per_inch(resolution->x_numerator, resolution->x_denominator, resolution->unit),
        .y_resolution = dots_per_inch(resolution->y_numerator, resolution->y_denominator, resolution->unit),
        .attributes_type = has_alpha ? useful_alpha : uint8_t{0},
    };
    QM_TRY(tga_extension_fields.write(frame.io, std::endian::little, extension, count_order::written_first,
                                      QM_ERR_FILE_WRITE));
    return tga_footer_fields.write(frame.io, std::endian::little, footer, count_order::written_first,
                                   QM_ERR_FILE_WRITE);
}

}  // namespace

Status TGA_write(filter_frame& frame) {
    const bitmap_info image = QM_TRY(IO_DIB_get(frame.io));
    // These checks come before the first byte is written, so an image that TGA cannot hold leaves
    // the stream's contents alone.
    QM_TRY(require_depth(image.header.bits, {1, 4, 8, 24}, QM_ERR_WRITE_BIT_COUNT));
    QM_TRY(require_size(image.header, UINT16_MAX));

    const plan planned = QM_TRY(plan_for(frame.io, image, frame.options<TGA_options>()));
    QM_TRY(TGA_header_write(frame.io, planned.file, image.colors()));
    QM_TRY(TGA_raster_write(frame.io, image.header, planned));
    return write_extension(frame, planned.alpha.has_value());
}

}  // namespace qm
