// Interpress IMG files: bitonal lines in a code of nibbles, where each token skips some empty groups of four pixels and
// then gives one group. A line may stand for its difference from the line above, or from itself a few pixels back.
#include "core/text.hpp"
#include "formats/frame/built_in.hpp"
#include "formats/frame/conventions.hpp"
#include "formats/frame/fields.hpp"
#include "formats/frame/text_input.hpp"
#include "image/pixel_row.hpp"
#include "image/resolution.hpp"
#include "io/buffered.hpp"

namespace qm {
namespace {

constexpr std::array<std::string_view, 2> signatures{"Interpress/Xerox/2.0/ImgFormat/2.00 ",
                                                     "Interpress/Xerox/1.0/ImgFormat/1.00 "};
constexpr int64_t header_offset = 472;

struct img_header {
    uint16_t height, width;
    uint16_t resolution_numerator, resolution_denominator;

    QM_resolution resolution() const {
        return {resolution_numerator, resolution_denominator, resolution_numerator, resolution_denominator,
                QM_UNIT_INCH};
    }
};

constexpr field_table header_fields{
    filler{2},
    field{&img_header::height},
    filler{2},
    field{&img_header::width},
    filler{14},
    field{&img_header::resolution_numerator},
    field{&img_header::resolution_denominator},
    filler{4},
};

struct coding_block {
    uint16_t variant;
    uint16_t distance;     ///< how far back a line refers to itself
    uint16_t line_length;  ///< in pixels
    uint8_t marker;
    uint8_t first_code;

    bool is_valid() const {
        return variant <= 1 && distance >= 5 && distance <= 8 && line_length > 0 && line_length % 8 == 0 &&
               marker == 'p';
    }
};

constexpr field_table coding_fields{
    filler{4},
    field{&coding_block::variant},
    field{&coding_block::distance},
    field{&coding_block::line_length},
    field{&coding_block::marker},
    field{&coding_block::first_code},
};

enum line_code : uint32_t { raw = 0, against_previous = 1, plain = 2, against_itself = 3, end_of_image = 'q' };

/// The first nibble tells the length of a token: two nibbles, then from these values on one and three.
constexpr uint32_t first_short_nibble = 8, first_long_nibble = 12;

/// Tokens of two nibbles from here on give a whole pattern, not a single pixel.
constexpr uint32_t first_pattern_token = 104, invalid_token = 112;

struct token {
    uint32_t value;
    uint32_t empty_groups = 0;
    uint32_t pattern = 0;  ///< of the group after them; 0 when there is none
    bool is_valid = true;
    bool ends_line = false;  ///< its value is then the code of the next
};

constexpr uint32_t single_pixel(uint32_t value) { return 0b1000U >> (value & 3); }

constexpr token medium_token(uint32_t value) {
    if (value <= against_itself || value == end_of_image) return {.value = value, .ends_line = true};
    if (value < first_pattern_token) return {value, value >> 2, single_pixel(value)};
    const uint32_t pattern = value >> 1 & 0xF;
    return {value, value & 1, pattern == 0b0100 ? 0b0011 : pattern, value != invalid_token};
}

/// It may not say what a shorter token can.
constexpr token long_token(uint32_t value) {
    constexpr uint32_t groups_per_block = 64, least_before_pixel = 26, least_before_pattern = 2;
    const uint32_t pattern = value & 0xF, count = value >> 4 & (groups_per_block - 1);
    if (pattern == 0) return {value, count * groups_per_block};
    return {value, count, pattern, count >= (std::has_single_bit(pattern) ? least_before_pixel : least_before_pattern)};
}

class line_decoder {
public:
    explicit line_decoder(IO_descriptor& io) : in_(io, std::endian::big) {}

    /// Fills line `y` with what its data say, and returns the code of the next line.
    Result<uint32_t> decode(uint32_t code, int32_t y, bytes line) {
        if (code > against_itself) return fail(QM_ERR_IMAGE_FORMAT, y, code);
        return code == raw ? copy_line(line) : decode_tokens(y, line);
    }

private:
    uint32_t nibble() {
        has_low_nibble_ = !has_low_nibble_;
        if (!has_low_nibble_) return byte_ & 0xF;
        byte_ = in_.read<uint8_t>();
        has_ended_ = in_.overran();
        return byte_ >> 4;
    }

    uint32_t followed_by_nibble(uint32_t value) { return value << 4 | nibble(); }

    token next_token() {
        const uint32_t first = nibble();
        if (first < first_short_nibble) return medium_token(followed_by_nibble(first));
        if (first < first_long_nibble) return {first, 0, single_pixel(first)};
        return long_token(followed_by_nibble(followed_by_nibble(first)));
    }

    Result<uint32_t> copy_line(bytes line) {
        for (uint8_t& pixels : line) pixels = static_cast<uint8_t>(followed_by_nibble(nibble()));
        const uint32_t next_code = followed_by_nibble(nibble());
        if (has_ended_) return fail(QM_ERR_FILE_READ);
        return next_code;
    }

    Result<uint32_t> decode_tokens(int32_t y, bytes line) {
        std::ranges::fill(line, 0);
        for (size_t group = 0;;) {
            const token next = next_token();
            if (has_ended_) return fail(QM_ERR_FILE_READ);
            if (next.ends_line) return next.value;
            group += next.empty_groups + (next.pattern != 0 ? 1 : 0);
            if (!next.is_valid || group > 2 * line.size()) return fail(QM_ERR_IMAGE_FORMAT, y, next.value);
            if (next.pattern != 0) pixel_row<4>(line).set(group - 1, next.pattern);
        }
    }

    buffered_reader in_;
    uint8_t byte_ = 0;
    bool has_low_nibble_ = false;
    bool has_ended_ = false;
};

/// Each pixel is combined with the result `distance` pixels to its left. As that is more than half a byte, the pixels
/// that refer to their own byte refer to ones that are settled by the byte before.
void combine_with_itself(bytes line, uint32_t distance) {
    uint32_t before = 0;
    for (uint8_t& pixels : line) {
        pixels ^= static_cast<uint8_t>(before << (8 - distance));
        pixels ^= static_cast<uint8_t>(pixels >> distance);
        before = pixels;
    }
}

Status img_lines_read(IO_descriptor& io, const bitmap_header& header) {
    coding_block coding{};
    QM_TRY(coding_fields.read(io, std::endian::big, coding, QM_ERR_FILE_READ));
    if (!coding.is_valid()) return fail(QM_ERR_CODER);

    auto line = QM_TRY(buffer<uint8_t>::create(coding.line_length / 8));
    auto previous = QM_TRY(buffer<uint8_t>::create(coding.line_length / 8));
    auto row = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(row_size(header))));
    line_decoder decoder(io);
    uint32_t code = coding.first_code;
    for (int32_t y = 0; y < header.height && code != end_of_image; ++y) {
        const uint32_t next_code = QM_TRY(decoder.decode(code, y, line));
        if (code == against_previous) std::ranges::transform(line, previous, line.begin(), std::bit_xor<uint8_t>());
        if (code == against_itself) combine_with_itself(line, coding.distance);
        std::copy_n(line.begin(), std::min(line.size(), row.size()), row.begin());
        QM_TRY(IO_raster_set(io, y, row));
        previous.swap(line);
        code = next_code;
    }
    return {};
}

bool img_detect(const_bytes start) {
    const std::string_view text = as_text(start);
    return std::ranges::any_of(signatures, [&](std::string_view signature) {
        return equal_ignoring_case(text.substr(0, signature.size()), signature);
    });
}

Result<img_header> img_header_read(filter_frame& frame) {
    if (frame.size() < header_offset) return fail(QM_ERR_TIFF_SEEK, header_offset);
    frame.seek(header_offset);
    img_header header{};
    QM_TRY(header_fields.read(frame.io, std::endian::big, header, QM_ERR_FILE_READ));
    return header;
}

page_info describe(const img_header& header) {
    return {
        {DIB_init_resolution(header.width, header.height, 1, QM_STORAGE_PLAIN, header.resolution()), white_and_black}};
}

Result<page_info> img_info_get(filter_frame& frame) { return describe(QM_TRY(img_header_read(frame))); }

Status img_read(filter_frame& frame) {
    const img_header header = QM_TRY(img_header_read(frame));
    const page_info image = describe(header);
    QM_TRY(IO_DIB_create(frame.io, image.header, image.colors()));
    IO_resolution_set(frame.io, header.resolution());
    return img_lines_read(frame.io, image.header);
}

constexpr format_description description{.short_name = "IMG", .long_name = "IMG", .pattern = "*.img"};

}  // namespace

constinit const filter_functions IMG_filter{
    .detect = detect_slot<img_detect>,
    .info = info_slot<img_info_get>,
    .read = read_slot<img_read>,
    .page_count = filter_page_count_one,
    .query = query_slot<description>,
};

}  // namespace qm
