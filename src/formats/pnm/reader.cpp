/*
 * Loads the portable bitmap, greymap and pixmap formats, in text or raw form. The header reader
 * turns the magic number, the size and the maximum into a bitmap header, and by its kind each row
 * is then parsed from text or taken as bytes. Both ways bring samples to the range up to 255 and
 * colours to blue-first order before the row is delivered. All of them advance one shared input,
 * so rows must be read strictly in order.
 */
#include "core/arithmetic.hpp"
#include "formats/frame/text_input.hpp"
#include "formats/pnm/layout.hpp"
#include "image/pixel_row.hpp"
#include "image/red_blue.hpp"
#include "image/resolution.hpp"

namespace qm {
namespace {

struct pbm_header {
    bool is_raw = false;
    bitmap_header image{};
    // Stays 1 for bitmaps, whose header has no such number.
    int32_t maximum = 1;
};

void skip_comment(buffered_reader& in) {
    // The end of the input ends a comment too; without that test an unfinished one would loop
    // forever.
    while (in.read<uint8_t>() != '\n' && !in.overran()) {
    }
}

/// The first character after white space and comments.
Result<uint8_t> token_start(buffered_reader& in) {
    for (uint8_t character = in.read<uint8_t>(); !in.overran(); character = in.read<uint8_t>()) {
        if (character == '#') {
            skip_comment(in);
        } else if (!is_white_space(character)) {
            return character;
        }
    }
    return fail(QM_ERR_FILE_READ);
}

Result<int32_t> PBM_number_read(buffered_reader& in) {
    const uint8_t first = QM_TRY(token_start(in));
    if (!is_digit(first)) return fail(QM_ERR_FILE_TYPE);
    int32_t value = first - '0';
    // Looks at the next byte before consuming it, so the character that ends the number stays in
    // the input. skip_separator() relies on this after the last number of a raw header.
    for (const_bytes next; !(next = in.window()).empty() && is_digit(next[0]); in.skip(1)) {
        value = with_digit(value, next[0]);
    }
    return value;
}

// Takes a single digit, since the samples of a text bitmap need no space between them: 0110 is
// four pixels.
Result<int32_t> PBM_bit_read(buffered_reader& in) {
    const uint8_t digit = QM_TRY(token_start(in));
    if (digit != '0' && digit != '1') return fail(QM_ERR_FILE_TYPE);
    return digit - '0';
}

Result<pbm_header> PBM_header_read(buffered_reader& in) {
    const const_bytes magic = in.take(2);
    if (!PBM_detect(magic)) return fail(QM_ERR_HEADER_READ);
    // The digit gives both form and depth: '5' is kind 4, which is raw as it is at least 3, and 4
    // % 3 = 1 selects 8 bits.
    const size_t kind = magic[1] - '1';
    const int32_t bits = pbm_depths[kind % pbm_depths.size()];

    const int32_t width = QM_TRY(PBM_number_read(in));
    const int32_t height = QM_TRY(PBM_number_read(in));
    pbm_header file{kind >= pbm_depths.size(),
                    DIB_init_resolution(width, height, bits, QM_STORAGE_PLAIN, no_resolution)};
    if (bits != 1) file.maximum = QM_TRY(PBM_number_read(in));
    if (width == 0 || height == 0 || file.maximum == 0) return fail(QM_ERR_HEADER_INVALID);
    // Raw samples are read as single bytes. Text samples may have a larger maximum, as scaled()
    // brings them down.
    if (file.is_raw && file.maximum > UINT8_MAX) return fail(QM_ERR_FORMAT_BIT_COUNT, file.maximum);
    return file;
}

/// One character stands before raw samples; it may be the one that ends a comment.
Status skip_separator(buffered_reader& in) {
    const uint8_t separator = in.read<uint8_t>();
    if (in.overran()) return fail(QM_ERR_FILE_READ, in.tell());
    if (separator == '#') skip_comment(in);
    return separator == '#' || is_white_space(separator) ? Status() : fail(QM_ERR_FILE_TYPE);
}

// A sample above the maximum counts as the maximum. Others are rounded down: 1 of 2 gives 127.
uint8_t scaled(int32_t sample, int32_t maximum) {
    if (sample >= maximum) return UINT8_MAX;
    if (maximum == UINT8_MAX) return static_cast<uint8_t>(sample);
    return truncated<uint8_t>(static_cast<double>(sample) / maximum * UINT8_MAX);
}

/// Adds to the record of a bad sample those that tell where it is.
Status fail_at(int32_t bits, int32_t y, size_t x) {
    if (bits == 24) fail(QM_ERR_PIXELS_READ).ignore();
    return fail(bits == 1 ? QM_ERR_FILE_TYPE : QM_ERR_TIFF_RASTER_FEED, y, x);
}

Status read_text_row(buffered_reader& in, const pbm_header& file, int32_t y, bytes row) {
    const int32_t bits = file.image.bits;
    const size_t samples = unpacked_pixel_size(bits);
    for (size_t x = 0; x < static_cast<size_t>(file.image.width); ++x) {
        // Counts down because the text has red first and the bitmap blue first: the first of three
        // samples goes to byte 2 of the pixel, the last to byte 0.
        for (size_t place = samples; place-- > 0;) {
            const Result<int32_t> sample = bits == 1 ? PBM_bit_read(in) : PBM_number_read(in);
            if (sample.failed()) return fail_at(bits, y, x);
            if (bits == 1) {
                pixel_row<1>(row).set(x, sample.value());
            } else {
                row[x * samples + place] = scaled(sample.value(), file.maximum);
            }
        }
    }
    return {};
}

Status read_raw_row(buffered_reader& in, const pbm_header& file, int32_t y, bytes row) {
    const int32_t bits = file.image.bits;
    // The file's rows end with their last byte, without the padding of the bitmap row: three
    // 24-bit pixels are 9 bytes, not 12.
    row = row.first(static_cast<size_t>(pixel_bytes(file.image.width, bits)));
    if (bits == 24) {
        const const_bytes line = in.take(row.size());
        if (line.empty()) return fail_at(bits, y, static_cast<size_t>(in.remaining()) / sizeof(color));
        swap_red_blue(line, row);
    } else if (in.read(row) < row.size()) {
        // Counts this row and all below it: with 10 rows, a failure in row 7 stands for 3.
        return fail_for_each_row(QM_ERR_PIXELS_READ, file.image.height - y);
    }
    // A byte of a bitmap holds eight pixels rather than one sample, so it is never scaled.
    if (bits != 1 && file.maximum != UINT8_MAX) {
        for (uint8_t& sample : row) sample = scaled(sample, file.maximum);
    }
    return {};
}

}  // namespace

bool PBM_detect(const_bytes start) {
    return start.size() >= 2 && start[0] == 'P' && start[1] >= '1' && start[1] <= '6';
}

Result<page_info> PBM_info_get(filter_frame& frame) {
    buffered_reader in(frame.io, std::endian::big, text_header_buffer);
    return page_info{{QM_TRY(PBM_header_read(in)).image}};
}

Status PBM_read(filter_frame& frame) {
    buffered_reader in(frame.io, std::endian::big);
    const pbm_header file = QM_TRY(PBM_header_read(in));
    const bitmap_header& header = file.image;
    // In a bitmap file 1 is black, so with white as the first colour the bits can be stored as
    // they are.
    QM_TRY(IO_DIB_create(frame.io, header, header.bits == 1 ? white_and_black : gray_ramp()));

    auto row = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(row_size(header))));
    if (file.is_raw) QM_TRY(skip_separator(in));
    for (int32_t y = 0; y < header.height; ++y) {
        QM_TRY(file.is_raw ? read_raw_row(in, file, y, row) : read_text_row(in, file, y, row));
        const Status stored = IO_raster_set(frame.io, y, row);
        // Raw rows of 1 or 8 bits pass on the error of the delivery itself; the others report the
        // row at which it failed.
        if (stored.failed()) return file.is_raw && header.bits != 24 ? stored : fail(QM_ERR_TIFF_RASTER_FEED, y);
    }
    return {};
}

}  // namespace qm
