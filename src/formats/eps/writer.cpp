/*
 * Builds an EPS page: a PostScript program that describes the image, the pixel data that it reads
 * from its own file, a trailer, and on request a TIFF preview behind them. EPS_page_save() checks
 * the image and options first, then writes these parts in order. Uncompressed rows go straight to
 * a text encoder or a plain writer, while compressed data is first coded into memory. The filters
 * and row size named in the program must match what the data writers produce, so a change on one
 * side needs the same on the other.
 */
#include <cstdio>
#include <string>

#include "codecs/ccitt/encoder.hpp"
#include "core/arithmetic.hpp"
#include "core/buffer.hpp"
#include "core/controls.hpp"
#include "core/text.hpp"
#include "formats/eps/eps.hpp"
#include "formats/eps/text_coders.hpp"
#include "formats/frame/built_in.hpp"
#include "formats/frame/conventions.hpp"
#include "formats/jpeg/writer.hpp"
#include "formats/tiff/tiff.hpp"
#include "image/red_blue.hpp"
#include "io/buffered.hpp"
#include "io/tags.hpp"
#include "os/time_text.hpp"
#include "quillmark/tags.h"

namespace qm {
namespace {

enum class color_class { rgb = 1, gray = 2, indexed = 3 };

constexpr double points_per_inch = 72;
constexpr double points_per_thousandth = points_per_inch * 0.001;
constexpr uint32_t fallback_dots_per_inch = 72;
constexpr uint32_t no_checksum = 0xFFFF;
constexpr size_t given_text_size = 256;
constexpr int32_t box_decimals = 5;

Result<color_class> EPS_color_class_get(const bitmap_info& image) {
    const int32_t bits = image.header.bits;
    if (bits == 24) return color_class::rgb;
    if (bits < 1 || bits > 8) return fail(QM_ERR_WRITE_BIT_COUNT, bits);
    // A grey colour space has 8-bit components; a shallower image keeps its indices.
    return bits == 8 && is_gray_scale(image.colors()) ? color_class::gray : color_class::indexed;
}

// Runs before the program text is written, and later functions count on it. decode_filter() takes
// everything but the two fax codes for JPEG, and eps_coded_write() takes any encoding that is
// neither binary nor ASCII85 for hexadecimal. JPEG would blur palette indices into other colours,
// so an 8-bit image passes only with a grey palette.
Status EPS_write_check(const filter_frame& frame, const bitmap_info& image, color_class kind) {
    const int32_t bits = image.header.bits;
    switch (frame.compression) {
        case QM_COMPRESSION_NONE: break;
        case QM_COMPRESSION_G3:
        case QM_COMPRESSION_G4:
            if (bits != 1) return fail(QM_ERR_WRITE_BIT_COUNT, bits);
            break;
        case QM_COMPRESSION_JPEG:
            if (bits != 24 && kind != color_class::gray) return fail(QM_ERR_WRITE_BIT_COUNT, bits);
            break;
        default: return fail(QM_ERR_COMPRESSION, frame.compression);
    }
    const uint32_t encoding = frame.options<EPS_option_block>().encoding;
    if (encoding < eps_binary || encoding > eps_hexadecimal) return fail(QM_ERR_COMPRESSION, encoding);
    return {};
}

/// Where the image lies on the page, in points.
struct placement {
    double llx = 0, lly = 0, width = 0, height = 0;
};

uint32_t dots_per_inch(uint32_t numerator, uint32_t denominator, int32_t unit) {
    const bool has_unit = unit >= QM_UNIT_METER && unit <= QM_UNIT_10_CENTIMETERS;
    // A denominator of 0 counts as 1. A unit outside the range, or a value that converts to 0 or
    // less, ends as 72, so the result can be divided by.
    const double value = static_cast<double>(numerator) / std::max(denominator, 1U);
    const int32_t converted = has_unit ? whole_dots_per_inch(value, unit) : 0;
    return converted > 0 ? static_cast<uint32_t>(converted) : fallback_dots_per_inch;
}

// Pixels become points by way of the resolution: 600 rows at 300 dots per inch make 144 points. On
// a page 11000 thousandths of an inch high with a top margin of 1000, lly is then 792 - 144 - 72 =
// 576. A given resolution of 0 counts as 72, which makes one pixel one point.
placement at_actual_size(const EPS_option_block& options, const bitmap_header& header, uint32_t x_dpi, uint32_t y_dpi) {
    placement place;
    place.width = header.width * points_per_inch / (x_dpi == 0 ? fallback_dots_per_inch : x_dpi);
    place.height = header.height * points_per_inch / (y_dpi == 0 ? fallback_dots_per_inch : y_dpi);
    place.llx = options.left_margin * points_per_thousandth;
    // The top edge lies the margin below the top of the page; a taller image reaches below the page.
    place.lly = options.page_height * points_per_thousandth - place.height - options.top_margin * points_per_thousandth;
    return place;
}

placement eps_placement(IO_descriptor& io, const EPS_option_block& options, const bitmap_header& header) {
    switch (options.placement) {
        case eps_fit_page: {
            const double room_across =
                (static_cast<double>(options.page_width) - options.left_margin - options.right_margin) *
                points_per_thousandth;
            const double room_down =
                (static_cast<double>(options.page_height) - options.top_margin - options.bottom_margin) *
                points_per_thousandth;
            placement place{.llx = options.left_margin * points_per_thousandth,
                            .lly = options.top_margin * points_per_thousandth};
            // The full width is tried first, and the height decides if that would be too tall.
            // With 468 by 648 points of room, an image of 1000 by 2000 pixels would need 936
            // points down, so it becomes 324 by 648.
            if (room_across * header.height / header.width <= room_down) {
                place.width = room_across;
                place.height = room_across * header.height / header.width;
            } else {
                place.height = room_down;
                place.width = room_down * header.width / header.height;
            }
            return place;
        }
        case eps_actual_size: {
            const QM_resolution found = IO_resolution_get(io).value_or(QM_resolution{0, 1, 0, 1, QM_UNIT_NONE});
            return at_actual_size(options, header, dots_per_inch(found.x_numerator, found.x_denominator, found.unit),
                                  dots_per_inch(found.y_numerator, found.y_denominator, found.unit));
        }
        case eps_given_resolution: return at_actual_size(options, header, options.x_resolution, options.y_resolution);
        default: return {};
    }
}

/// The default text, or the one that a save tag callback answers with.
std::string given_text(const IO_descriptor& io, uint32_t id, const std::string& text) {
    char room[given_text_size]{};
    write_text(room, sizeof room, text);
    uint32_t type = QM_TAG_ASCII;
    // With no answer the text itself is returned and not its copy in the room, so a long default
    // is not cut. An answer may fill the room without a closing zero, and strnlen() then stops at
    // the end.
    if (!IO_tag_get(io, id, type, room, sizeof room)) return text;
    return {room, strnlen(room, sizeof room)};
}

template <class... Numbers>
std::string formatted(const char* format, Numbers... numbers) {
    char text[given_text_size];
    const int length = std::snprintf(text, sizeof text, format, numbers...);
    // snprintf() returns the length that the whole text would have, or a negative number on
    // failure. Clamping turns 300 into 255, the characters that fit before the closing zero, and a
    // failure into an empty text.
    return {text, static_cast<size_t>(std::clamp(length, 0, static_cast<int>(sizeof text) - 1))};
}

std::string real(double value) { return str_real_format(value, box_decimals); }

// The picstr string in the program and the rows from packed_rows() both take their size from here,
// so each readstring takes exactly one row of the binary data.
uint64_t packed_row_size(const bitmap_header& header) { return pixel_bytes(header.width, header.bits); }

std::string color_space(const bitmap_info& image, color_class kind) {
    if (kind == color_class::gray) return "/DeviceGray  setcolorspace";
    if (kind == color_class::rgb) return "/DeviceRGB  setcolorspace";

    // An indexed space needs three bytes for every index up to the last: 4 bits give a last index
    // of 15, so 16 palette entries and 96 digits.
    const int32_t last = (1 << image.header.bits) - 1;
    std::string text = "[\n/Indexed /DeviceRGB " + std::to_string(last) + " \n<";
    for (int32_t i = 0; i <= last; ++i) {
        const palette_entry& entry = image.palette[i];
        text += formatted("%02x%02x%02x", entry.red, entry.green, entry.blue);
    }
    return text + ">\n]\n  setcolorspace";
}

// The numbers have to agree with what eps_stream_make() asks of the coder: /K 0 is the
// one-dimensional code and /K -1 is Group 4. With /EndOfBlock false the filter stops after /Rows
// rows and waits for no end mark. data_source() calls this only for compressed data, so the
// default case is JPEG.
std::string decode_filter(int32_t compression, const bitmap_header& header) {
    switch (compression) {
        case QM_COMPRESSION_G3:
            return formatted("<</Columns %d /Rows %d /K %d /EndOfBlock %s>> %s", header.width, header.height, 0,
                             "false", "/CCITTFaxDecode");
        case QM_COMPRESSION_G4:
            return formatted("<</Columns %d /Rows %d /K %d /EndOfBlock %s>> %s", header.width, header.height, -1,
                             "true", "/CCITTFaxDecode");
        default: return "/DCTDecode";
    }
}

// Filters are stacked in the order of decoding: for Group 4 in hexadecimal, /ASCIIHexDecode comes
// first and /CCITTFaxDecode reads its output. Uncompressed binary has no filter. A procedure fills
// picstr, which eps_program() defines earlier, with one row per call, and pop drops the flag that
// readstring leaves on the stack.
std::string data_source(int32_t compression, uint32_t encoding, const bitmap_header& header) {
    const bool is_coded = compression != QM_COMPRESSION_NONE;
    if (encoding == eps_binary) {
        return is_coded ? "/DataSource currentfile " + decode_filter(compression, header) + " filter\n"
                        : "/DataSource {currentfile picstr readstring pop}\n";
    }
    std::string text = "/DataSource currentfile ";
    text += encoding == eps_ascii85 ? "/ASCII85Decode" : "/ASCIIHexDecode";
    text += " filter\n";
    if (is_coded) text += decode_filter(compression, header) + " filter\n";
    return text;
}

std::string image_dictionary(const bitmap_info& image, color_class kind) {
    const bitmap_header& header = image.header;
    // For indexed images the decode range must end at the last index, [0 15] for 4 bits, so that a
    // sample selects its own palette entry. The other kinds spread their samples over 0 to 1.
    const int32_t last = (1 << std::min<int32_t>(header.bits, 8)) - 1;
    const std::string decode = kind == color_class::rgb    ? "[0 1 0 1 0 1]"
                               : kind == color_class::gray ? "[0 1]"
                                                           : formatted("[0 %d]", last);
    // The image matrix flips the y axis, because packed_rows() delivers the top row first while y
    // grows upwards in PostScript. Without the minus sign and the final height the image would be
    // upside down.
    return "<<\n/ImageType 1\n" + formatted("/Width %d\n/Height %d\n", header.width, header.height) + "/Decode " +
           decode + "\n" + formatted("/BitsPerComponent %d\n", kind == color_class::indexed ? header.bits : 8) +
           formatted("/ImageMatrix [%d 0 0 %d 0 %d]\n", header.width, -header.height, header.height);
}

/// The length of the text and the place of the preview are patched in once they are known.
std::string binary_header() {
    uint8_t fields[eps_header_size]{};
    store_le<uint32_t>(&fields[0], eps_magic);
    store_le<uint32_t>(&fields[eps_text_start], eps_header_size);
    store_le<uint32_t>(&fields[eps_checksum], no_checksum);
    return {reinterpret_cast<const char*>(fields), sizeof fields};
}

std::string eps_program(const filter_frame& frame, const bitmap_info& image, color_class kind) {
    IO_descriptor& io = frame.io;
    const auto options = frame.options<EPS_option_block>();
    const bitmap_header& header = image.header;

    std::string text = options.preview ? binary_header() : "";
    text += "%!PS-Adobe-2.0 EPSF-2.0\r\n";
    text += "%%Title: " + given_text(io, QM_TAG_EPS_TITLE, "Quillmark") + "\r\n";
    text += "%%Creator: " + given_text(io, QM_TAG_EPS_CREATOR, "Created by Velquist Quillmark") + "\r\n";
    text += "%%CreationDate: " + OS_time_string_get() + "\r\n";

    const placement place = eps_placement(io, options, header);
    const std::string box = real(place.llx) + " " + real(place.lly) + " " + real(place.llx + place.width) + " " +
                            real(place.lly + place.height);
    text += "%%BoundingBox: " + given_text(io, QM_TAG_EPS_BOUNDING_BOX, box) + "\r\n";
    text += "%%Pages: 1\r\n";
    text += "%%EndComments\r\n%%EndProlog\r\n\r\n%%Page: 1 1\r\n\r\n% remember original state\r\ngsave\r\n\r\n";
    text += color_space(image, kind) + "\r\n";

    if (options.encoding == eps_binary) {
        text += "% define string to hold a scanline's worth of data\r\n/picstr " +
                std::to_string(packed_row_size(header)) + " string def";
    }
    text += "\r\n\r\n";

    // Translate has to come before scale: the position is in points, and after the scale it would
    // be multiplied by the width and height. The scale then stretches the unit square, which the
    // image fills, to its size on the page.
    const std::string position =
        "%% position the image on the page\r\n" + real(place.llx) + " " + real(place.lly) + " translate";
    text += given_text(io, QM_TAG_EPS_TRANSLATE, position) + "\r\n\r\n";
    const std::string size =
        "%% size of image (on paper, in 1/72inch coords)\r\n" + real(place.width) + " " + real(place.height) + " scale";
    text += given_text(io, QM_TAG_EPS_SCALE, size) + "\r\n\r\n";

    text += image_dictionary(image, kind);
    text += data_source(frame.compression, options.encoding, header);
    // The pixel data starts right behind this newline. The interpreter takes one white-space
    // character after the operator's name, and in binary any further byte would be read as pixels.
    text += ">>\nimage\n";
    return text;
}

/// Hands each row to `take`, as the image operator wants it: packed, and with red first.
template <class Take>
Status packed_rows(IO_descriptor& io, const bitmap_info& image, Take&& take) {
    const bitmap_header& header = image.header;
    const auto size = static_cast<size_t>(packed_row_size(header));
    // Only 24-bit rows need a second buffer. It is reused for every row, so take() must be done
    // with the bytes before it returns.
    auto turned = QM_TRY(buffer<uint8_t>::create(header.bits == 24 ? static_cast<int64_t>(size) : 0));
    return write_rows(io, header, row_order::top_down, [&](const_bytes row) -> Status {
        if (header.bits != 24) return take(row.first(size));
        swap_red_blue(row.first(size), turned.span());
        return take(const_bytes(turned.span()));
    });
}

template <class Encoder>
Status rows_as_text(IO_descriptor& io, const bitmap_info& image) {
    Encoder encoder(io);
    QM_TRY(packed_rows(io, image, [&](const_bytes row) {
        // Only the count of characters starts again with the row. Bytes that do not fill a base-85
        // group stay in the encoder and join the next row, so finish() is called once, after the
        // last row.
        encoder.restart_line();
        return encoder.add(row);
    }));
    return encoder.finish();
}

Status eps_rows_write(IO_descriptor& io, const bitmap_info& image, uint32_t encoding) {
    if (encoding == eps_ascii85) return rows_as_text<ascii85_encoder>(io, image);
    if (encoding == eps_hexadecimal) return rows_as_text<hex_encoder>(io, image);
    buffered_writer out(io, std::endian::little);
    QM_TRY(packed_rows(io, image, [&](const_bytes row) {
        out.write(row);
        return out.status();
    }));
    return out.flush();
}

Status eps_stream_make(IO_descriptor& io, const bitmap_info& image, int32_t compression) {
    if (compression == QM_COMPRESSION_JPEG) {
        JPG_option_block options = jpeg_option_block();
        options.format = QM_FORMAT_EPS;
        return JPG_write_stream(io, options, image);
    }
    // Rows of the one-dimensional code are parted by EOLs that end a byte; the decode filter counts the rows, so
    // the last one needs none.
    const bool is_group_3 = compression == QM_COMPRESSION_G3;
    // white_is_one fits the default of /CCITTFaxDecode, in which a 1 bit is white, so the decoded
    // bits are the palette indices of the image again.
    return CCITT_write(io, image.header,
                       {.variant = is_group_3 ? QM_CCITT_1D_ALIGNED : QM_CCITT_G4,
                        .rows = image.header.height,
                        .white_is_one = true,
                        .no_last_eol = is_group_3});
}

/// Codes the image once to learn the size of its stream, and again into memory of that size.
Result<buffer<uint8_t>> eps_stream_in_memory(IO_descriptor& io, const bitmap_info& image, int32_t compression) {
    // Both passes work on copies of the descriptor, so counting and writing to memory are switched
    // on there and not in io, to which eps_coded_write() writes afterwards.
    IO_descriptor counted = io;
    IO_count_only(counted);
    QM_TRY(eps_stream_make(counted, image, compression));

    auto stream = QM_TRY(buffer<uint8_t>::create(IO_mem_file_size_get(counted)));
    IO_descriptor in_memory = io;
    IO_write_to_memory(in_memory, stream.span());
    QM_TRY(eps_stream_make(in_memory, image, compression));
    if (IO_has_overflowed(in_memory)) return fail(QM_ERR_PIXELS_WRITE, IO_mem_file_size_get(in_memory), stream.size());
    return stream;
}

template <class Encoder>
Status stream_as_text(IO_descriptor& io, const_bytes stream) {
    Encoder encoder(io);
    QM_TRY(encoder.add(stream));
    return encoder.finish();
}

Status eps_coded_write(IO_descriptor& io, const bitmap_info& image, int32_t compression, uint32_t encoding) {
    const buffer<uint8_t> stream = QM_TRY(eps_stream_in_memory(io, image, compression));
    if (encoding == eps_binary) return write_exactly(io, stream.span(), QM_ERR_PIXELS_WRITE);
    if (encoding == eps_ascii85) return stream_as_text<ascii85_encoder>(io, stream.span());
    return stream_as_text<hex_encoder>(io, stream.span());
}

Status write_program_text(IO_descriptor& io, std::string_view text) {
    return write_exactly(io, text_bytes(text), QM_ERR_PIXELS_WRITE, count_order::asked_first);
}

// Runs once the trailer is written, since the present position is taken as the end of the text and
// the start of the TIFF data. For a text of 5000 bytes, text_end is the entry plus eps_header_size
// plus 5000, and the subtraction below gives 5000 back.
Status eps_preview_write(const filter_frame& frame) {
    IO_descriptor& io = frame.io;
    const int64_t text_end = IO_tell(io);
    const int64_t tiff_start = text_end;
    const std::vector<uint8_t> defaults = built_in_defaults(QM_FORMAT_TIFF);
    TIF_option_block tiff_options;
    std::memcpy(&tiff_options, defaults.data(), sizeof tiff_options);
    QM_TRY(TIF_page_save(io, tiff_options, 1, QM_COMPRESSION_NONE));
    const int64_t tiff_end = IO_seek(io, 0, QM_SEEK_END);

    const auto patch = [&](int64_t field, int64_t value) {
        return frame.patch_number<uint32_t>(field, std::endian::little, static_cast<uint32_t>(value));
    };
    QM_TRY(patch(eps_text_length, text_end - frame.entry - eps_header_size));
    QM_TRY(patch(eps_tiff_start, tiff_start));
    QM_TRY(patch(eps_tiff_length, tiff_end - tiff_start));
    IO_seek(io, tiff_end);
    return {};
}

}  // namespace

Status EPS_page_save(filter_frame& frame) {
    IO_descriptor& io = frame.io;
    const bitmap_info image = QM_TRY(IO_DIB_get(io));
    const color_class kind = QM_TRY(EPS_color_class_get(image));
    QM_TRY(EPS_write_check(frame, image, kind));
    const auto options = frame.options<EPS_option_block>();

    QM_TRY(write_program_text(io, eps_program(frame, image, kind)));
    if (frame.compression == QM_COMPRESSION_NONE) {
        QM_TRY(eps_rows_write(io, image, options.encoding));
    } else {
        QM_TRY(eps_coded_write(io, image, frame.compression, options.encoding));
    }
    // grestore pairs with the gsave in eps_program() and undoes the colour space, translate and
    // scale set since. This text counts towards the length that eps_preview_write() patches in, so
    // it has to be written before the preview.
    QM_TRY(write_program_text(io,
                              "\r\n\r\n% eject the page\r\nshowpage\r\n\r\n% restore the original state\r\ngrestore\r\n"
                              "\r\n%%Trailer\r\n\r\n"));
    return options.preview ? eps_preview_write(frame) : Status();
}

}  // namespace qm
