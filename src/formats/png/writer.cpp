// Indexed images become palette images and 24-bit ones RGB: not interlaced, not filtered, and in a single IDAT chunk.
#include <vector>

#include "codecs/deflate/checksums.hpp"
#include "codecs/deflate/deflater.hpp"
#include "core/arithmetic.hpp"
#include "formats/png/layout.hpp"
#include "formats/png/png.hpp"
#include "image/red_blue.hpp"
#include "image/resolution.hpp"
#include "os/option_blocks.hpp"

namespace qm::png {
namespace {

// Stands in for a level above the highest that the deflater knows.
constexpr uint32_t default_level = 6;

/// Deflate with the largest window. The level that it names is only a hint, and always the highest.
constexpr std::array<uint8_t, 2> zlib_header{0x78, 0xDA};

// The swap puts the high byte first on a little-endian processor: 13 becomes 0, 0, 0, 13.
constexpr std::array<uint8_t, 4> big_endian(uint32_t value) {
    return std::bit_cast<std::array<uint8_t, 4>>(byte_swapped(value));
}

/// One of the small chunks, put together in memory.
class chunk {
public:
    // The length is a placeholder that write() fills in once the data is complete.
    explicit chunk(chunk_type type) { number(0).number(static_cast<uint32_t>(type)); }

    chunk& number(uint32_t value) {
        for (const uint8_t byte : big_endian(value)) bytes_.push_back(byte);
        return *this;
    }

    chunk& add(std::initializer_list<uint8_t> values) {
        bytes_.insert(bytes_.end(), values);
        return *this;
    }

    // Call it once: the CRC is appended to the same bytes, and a second call would count it as
    // data. An IHDR chunk holds 21 bytes at this point, which gives the length 13; the CRC starts
    // behind the length field.
    Status write(IO_descriptor& io, int32_t error = QM_ERR_HEADER_WRITE) {
        store_be<uint32_t>(bytes_.data(), static_cast<uint32_t>(bytes_.size() - chunk_head_size));
        number(crc32_calc(const_bytes(bytes_).subspan(chunk_field_size)));
        return write_exactly(io, bytes_, error);
    }

private:
    std::vector<uint8_t> bytes_;
};

/// The IDAT chunk goes out as it is made, and gets its length last.
class open_chunk {
public:
    // Remembers the current position as that of the length field, so nothing else may be written
    // between construction and begin().
    explicit open_chunk(const filter_frame& frame) : frame_(frame), start_(frame.tell()) {}

    Status begin(chunk_type type) {
        // The length is not part of the CRC, so its placeholder bypasses write().
        QM_TRY(write_unsummed(big_endian(0)));
        return write(big_endian(static_cast<uint32_t>(type)));
    }

    Status write(const_bytes data) {
        crc_ = crc32_update(crc_, data);
        return write_unsummed(data);
    }

    Status end() {
        // Everything since the start but the length and type fields: after 100 bytes of data the
        // position is start_ + 108.
        const auto length = static_cast<uint32_t>(frame_.tell() - start_ - chunk_head_size);
        // The CRC goes out next through the ordinary write, so the patch has to leave the position
        // at the end of the data.
        QM_TRY(frame_.patch(start_, big_endian(length), QM_ERR_PIXELS_WRITE));
        return write_unsummed(big_endian(~crc_));
    }

private:
    Status write_unsummed(const_bytes data) { return write_exactly(frame_.io, data, QM_ERR_PIXELS_WRITE); }

    const filter_frame& frame_;
    int64_t start_;
    uint32_t crc_ = crc32_preset;
};

// Other depths are refused with the bit count in the error. PNG_write() asks before it writes the
// signature, so a refusal leaves no partial output.
Result<pixel_format> format_for(int32_t bits) {
    if (bits == 24) return pixel_format{color_type::rgb, 8};
    if (bits == 1 || bits == 4 || bits == 8) return pixel_format{color_type::palette, static_cast<uint8_t>(bits)};
    return fail(QM_ERR_WRITE_BIT_COUNT, bits);
}

chunk pHYs_chunk(const QM_resolution& resolution) {
    const int32_t unit = resolution.unit;
    // A denominator of 0 counts as 1. Inches are rounded: 72 per inch is about 2834.6 per metre
    // and becomes 2835. For a unit that is not absolute the bare ratio goes out, marked as having
    // no unit.
    const auto converted = [&](uint32_t numerator, uint32_t denominator) {
        const double value = static_cast<double>(numerator) / std::max(denominator, 1U);
        if (unit == QM_UNIT_INCH) return truncated<uint32_t>(value * inches_per_meter + 0.5);
        return truncated<uint32_t>(unit == QM_UNIT_CENTIMETER ? value * 100 : value);
    };
    const bool is_absolute = unit == QM_UNIT_METER || unit == QM_UNIT_INCH || unit == QM_UNIT_CENTIMETER;
    return chunk(chunk_type::pHYs)
        .number(converted(resolution.x_numerator, resolution.x_denominator))
        .number(converted(resolution.y_numerator, resolution.y_denominator))
        .add({is_absolute ? pHYs_meter : pHYs_no_unit});
}

// PLTE and pHYs both have to stand before the IDAT chunk, which PNG_image_write() adds after this.
Status PNG_header_write(IO_descriptor& io, const bitmap_info& image, pixel_format format) {
    chunk physical = pHYs_chunk(IO_resolution_get(io).value_or(QM_resolution{}));

    QM_TRY(write_exactly(io, signature, QM_ERR_HEADER_WRITE));
    chunk header(chunk_type::IHDR);
    header.number(image.header.width).number(image.header.height);
    // The three zeros stand for deflate, the standard set of filters and no interlacing.
    QM_TRY(header.add({format.depth, static_cast<uint8_t>(format.color), 0, 0, 0}).write(io));
    if (format.color == color_type::palette) {
        chunk palette(chunk_type::PLTE);
        for (const palette_entry& entry : image.colors()) palette.add({entry.red, entry.green, entry.blue});
        QM_TRY(palette.write(io));
    }
    return physical.write(io);
}

/// A caller's callback may refuse a row without pushing anything.
Result<const_bytes> fetch_row(row_fetch& rows, int32_t y) {
    // The mark is set before the call, so a status that is still ok after a failure shows that no
    // error was recorded. The interruption is then reported in its place.
    const error_mark mark;
    Result<const_bytes> row = rows.get(y);
    if (row.failed() && mark.status().ok()) return fail(QM_ERR_INTERRUPTED);
    return row;
}

Status PNG_image_write(const filter_frame& frame, const bitmap_header& header, pixel_format format, uint32_t level) {
    open_chunk data(frame);
    row_fetch rows = QM_TRY(row_fetch::create(frame.io, header));
    // One filter byte and the packed pixels, without padding: 10 pixels of 4 bits take 1 + 5
    // bytes.
    auto stored_row = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(1 + format.row_bytes(header.width))));
    // The coder hands its output to `data` by reference, so `data` is declared first and outlives
    // it.
    auto coder = QM_TRY(deflate::deflater::create(level, [&](const_bytes coded) { return data.write(coded); }));
    const bytes samples = stored_row.span().subspan(1);  // behind the filter byte, which stays 0

    QM_TRY(data.begin(chunk_type::IDAT));
    // Goes around the coder, which produces the bare deflate stream, but still counts towards the
    // chunk's CRC.
    QM_TRY(data.write(zlib_header));
    uint32_t adler = adler32_preset;
    for (int32_t y = 0; y < header.height; ++y) {
        // Bitmap rows are padded to whole words, and the padding is cut off: three 24-bit pixels
        // are 9 of 12 bytes.
        const const_bytes pixels = QM_TRY(fetch_row(rows, y)).first(samples.size());
        if (format.color == color_type::rgb) {
            swap_red_blue(pixels, samples);
        } else {
            std::ranges::copy(pixels, samples.begin());
        }
        // The checksum is of the bytes before compression and includes the filter byte, just what
        // the coder receives.
        adler = adler32_update(adler, stored_row);
        QM_TRY(coder.write(stored_row));
    }
    // The last compressed bytes come out here, so the checksum can follow only afterwards.
    QM_TRY(coder.finish());
    QM_TRY(data.write(big_endian(adler)));
    return data.end();
}

}  // namespace

Status PNG_write(filter_frame& frame) {
    IO_descriptor& io = frame.io;
    const uint32_t level = frame.options<PNG_options>().level;
    const bitmap_info image = QM_TRY(IO_DIB_get(io));
    const pixel_format format = QM_TRY(format_for(image.header.bits));
    QM_TRY(PNG_header_write(io, image, format));
    QM_TRY(PNG_image_write(frame, image.header, format, level > deflate::highest_level ? default_level : level));
    // An IEND chunk has no data: its length stays 0 and its CRC covers the type alone.
    return chunk(chunk_type::IEND).write(io, QM_ERR_PIXELS_WRITE);
}

}  // namespace qm::png
