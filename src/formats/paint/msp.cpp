// MSP pictures. Version 1 has plain rows; version 2 has a table of row lengths and run-length coded rows.
#include "formats/frame/built_in.hpp"
#include "formats/frame/conventions.hpp"
#include "formats/frame/fields.hpp"
#include "image/resolution.hpp"
#include "io/buffered.hpp"
#include "quillmark/tags.h"

namespace qm {
namespace {

using key_words = std::array<uint16_t, 2>;
constexpr key_words version_1{0x6144, 0x4D6E};
constexpr key_words version_2{0x694C, 0x536E};

struct msp_header {
    uint16_t key_1, key_2;
    uint16_t width, height;
    uint16_t x_aspect, y_aspect;
    uint16_t printer_x_aspect, printer_y_aspect;
    uint16_t printer_width, printer_height;
    uint16_t x_correction, y_correction;
    uint16_t checksum;
    std::array<uint8_t, 6> padding;

    key_words keys() const { return {key_1, key_2}; }
};

// The words under the checksum, in the order of the file. The checksum is one of them, so the
// exclusive or of an intact header is 0.
constexpr field_table summed_fields{
    field{&msp_header::key_1, QM_TAG_MSP_KEY_1},
    field{&msp_header::key_2, QM_TAG_MSP_KEY_2},
    field{&msp_header::width, QM_TAG_MSP_WIDTH},
    field{&msp_header::height, QM_TAG_MSP_HEIGHT},
    field{&msp_header::x_aspect, QM_TAG_MSP_X_ASPECT},
    field{&msp_header::y_aspect, QM_TAG_MSP_Y_ASPECT},
    field{&msp_header::printer_x_aspect, QM_TAG_MSP_PRINTER_X_ASPECT},
    field{&msp_header::printer_y_aspect, QM_TAG_MSP_PRINTER_Y_ASPECT},
    field{&msp_header::printer_width, QM_TAG_MSP_PRINTER_WIDTH},
    field{&msp_header::printer_height, QM_TAG_MSP_PRINTER_HEIGHT},
    field{&msp_header::x_correction, QM_TAG_MSP_X_CORRECTION},
    field{&msp_header::y_correction, QM_TAG_MSP_Y_CORRECTION},
    field{&msp_header::checksum, QM_TAG_MSP_CHECKSUM},
};

// The padding comes after the checksum. It is read and reported with the rest but stays out of the
// sum.
constexpr auto header_fields =
    summed_fields.followed_by(field{&msp_header::padding, QM_TAG_MSP_PADDING, reported, QM_TAG_UNTYPED});

bool is_known(const key_words& keys) { return keys == version_1 || keys == version_2; }

bool msp_detect(const_bytes start) {
    byte_reader in(start, std::endian::little);
    // Values in braces are evaluated from left to right, so the first word read is key_1. The
    // checksum is left to msp_header_read.
    return is_known({in.read<uint16_t>(), in.read<uint16_t>()});
}

Result<msp_header> msp_header_read(IO_descriptor& io) {
    msp_header header{};
    QM_TRY(header_fields.read(io, std::endian::little, header));
    // The parsed fields are laid out as bytes again to be summed. If the first twelve words
    // combine to 0x1234, the checksum must be 0x1234 too, as only equal words cancel to 0.
    const uint16_t sum = exclusive_or_of_words(summed_fields.format(header, std::endian::little));
    if (sum != 0 || !is_known(header.keys())) return fail(QM_ERR_FILE_TYPE, sum);
    // Reported only after both tests, so a rejected file leaves no tags from here.
    header_fields.report(io, header);
    return header;
}

page_info describe(const msp_header& header) {
    return {{DIB_init_resolution(header.width, header.height, 1, QM_STORAGE_PLAIN, assumed_resolution), gray_ramp(1)},
            header.keys() == version_2 ? QM_COMPRESSION_RLE : QM_COMPRESSION_NONE};
}

/// A packet is a count and that many bytes, or a 0, a count and the byte to repeat.
Status msp_row_decode(const_bytes coded, bytes row) {
    byte_reader in(coded, std::endian::little);
    while (!row.empty()) {
        // Coded bytes that run out before the row is full are an error, so a table entry of 0
        // fails for a row that has pixels. Bytes left over after a full row are ignored.
        if (in.rest().empty()) return fail(QM_ERR_PIXELS_READ, coded.size());
        const uint8_t literal_count = in.read<uint8_t>();
        // 03 0A 0B 0C copies the three bytes after the count, while 00 05 FF writes FF five times.
        // A run with a count of 0 writes nothing, but its three bytes are still used up, so the
        // loop moves on.
        const uint8_t count = literal_count != 0 ? literal_count : in.read<uint8_t>();
        const const_bytes data = in.take(std::max<size_t>(literal_count, 1));
        // Tested before anything is written: a packet must be complete and may not run past the
        // end of its row.
        if (in.overran() || count > row.size()) return fail(QM_ERR_COMPRESSION, count);
        if (literal_count != 0) {
            std::ranges::copy(data, row.begin());
        } else {
            std::ranges::fill(row.first(count), data[0]);
        }
        row = row.subspan(count);
    }
    return {};
}

Result<page_info> msp_info_get(filter_frame& frame) { return describe(QM_TRY(msp_header_read(frame.io))); }

Status msp_read(filter_frame& frame) {
    const msp_header header = QM_TRY(msp_header_read(frame.io));
    const page_info image = describe(header);
    QM_TRY(IO_DIB_create(frame.io, image.header, image.colors()));
    IO_resolution_set(frame.io, assumed_resolution);

    const bool is_coded = header.keys() == version_2;
    // Version 1 has no table, so the buffer is empty and the read below asks for no bytes.
    auto lengths = QM_TRY(buffer<uint16_t>::create(is_coded ? header.height : 0));
    QM_TRY(read_exactly(frame.io, raw_bytes(lengths.span()), QM_ERR_PIXELS_READ));

    // The bytes of a row that hold pixels. The row handed over by read_rows may be longer because
    // of padding, which is left alone.
    const auto size = static_cast<size_t>(pixel_bytes(header.width, 1));
    // Created only after the table has been read straight from the descriptor, so that it starts
    // at the first row.
    buffered_reader in(frame.io, std::endian::little);
    size_t y = 0;
    return read_rows(frame.io, image.header, row_order::top_down, [&](bytes row) -> Result<bool> {
        // Rows are asked for from the top, so counting the calls gives the index into the table.
        const size_t length = is_coded ? lengths[y++] : size;
        const const_bytes stored = in.take(length);
        if (stored.size() < length) return fail(QM_ERR_PIXELS_READ, length);
        if (is_coded) {
            // The row is cut to its pixel bytes, so a packet that would reach into the padding is
            // refused.
            QM_TRY(msp_row_decode(stored, row.first(size)));
        } else {
            std::ranges::copy(stored, row.begin());
        }
        return true;
    });
}

constexpr format_description description{.short_name = "MSP", .long_name = "MSP", .pattern = "*.msp"};

}  // namespace

constinit const filter_functions MSP_filter{
    .detect = detect_slot<msp_detect>,
    .info = info_slot<msp_info_get>,
    .read = read_slot<msp_read>,
    .page_count = filter_page_count_one,
    .query = query_slot<description>,
};

}  // namespace qm
