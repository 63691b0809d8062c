// In a value of an X bitmap the leftmost pixel is the least significant bit, and a 1-bit is black.
#include <string>

#include "formats/frame/text_input.hpp"
#include "formats/x11/text_formats.hpp"
#include "image/bits.hpp"
#include "image/resolution.hpp"

namespace qm {
namespace {

constexpr size_t shortest_file = 21;
constexpr size_t values_per_line = 9;
constexpr std::string_view indent = "        ";

// Reads lines until both sizes are known, skipping those that don't begin with #define. A size of
// 0 counts as still missing, so the loop goes on, and running out of lines is an error.
Result<page_info> XBM_header_read(buffered_reader& in) {
    int32_t width = 0, height = 0;
    while (width == 0 || height == 0) {
        std::optional<std::string_view> line = read_line(in);
        if (!line) return fail(QM_ERR_HEADER_INVALID, width, height);
        if (take_word(*line) != "#define") continue;

        std::string_view name = take_word(*line);
        // What follows the last underscore decides. Without an underscore, rfind gives npos, and
        // adding 1 wraps it to 0, so the name is kept whole.
        name.remove_prefix(name.rfind('_') + 1);
        if (name.starts_with("width")) width = leading_number(take_word(*line));
        if (name.starts_with("height")) height = leading_number(take_word(*line));
    }
    return page_info{{DIB_init_resolution(width, height, 1, QM_STORAGE_PLAIN, assumed_resolution), white_and_black}};
}

/// Moves into the braces of the array, and gives the bytes of an element.
Result<size_t> enter_array(buffered_reader& in) {
    // The offset of the line about to be read is kept, so that the search for the brace can begin
    // at the declaration itself, whether the brace is on that line or on a later one.
    int64_t start = in.tell();
    for (std::optional<std::string_view> line; (line = read_line(in)); start = in.tell()) {
        if (take_word(*line) != "static") continue;
        std::string_view type = take_word(*line);
        if (type == "unsigned") type = take_word(*line);
        // The type decides how many bytes a value has, so a declaration of another type ends in an
        // error.
        if (type != "char" && type != "short") break;

        const size_t size = type == "char" ? 1 : 2;
        in.seek(start);
        if (in.search(text_bytes("{"))) return size;
        break;
    }
    return fail(QM_ERR_PIXELS_READ);
}

// A value has at least one hex digit after its prefix, nonsense is a 0 without one, and the end is
// a closing brace or the end of the data.
enum class found { value, nonsense, end };

// Skips to the next 0 and takes at most two hex digits per byte of the element. For a char, "0x3F"
// gives 63 with a length of 4, while "0x3," stops at the comma with a length of 3 and gives 3.
found read_value(buffered_reader& in, size_t size, uint32_t& value) {
    for (const_bytes next; (next = in.window()).empty() || next[0] != '0'; in.skip(1)) {
        if (next.empty() || next[0] == '}') return found::end;
    }

    constexpr size_t prefix = 2;
    const const_bytes text = in.peek(prefix + 2 * size);
    size_t length = 1;
    value = 0;
    if (text.size() >= prefix && (text[1] == 'x' || text[1] == 'X')) {
        for (length = prefix; length < text.size(); ++length) {
            const std::optional<uint8_t> digit = hex_digit(text[length]);
            if (!digit) break;
            value = value << 4 | *digit;
        }
    }
    in.skip(static_cast<int64_t>(length));
    // When the data ends before the element has its full number of digits, the value may have been
    // cut off, so it isn't used.
    if (length == text.size() && length < prefix + 2 * size) return found::end;
    return length > prefix ? found::value : found::nonsense;
}

/// What is not a value ends the row. The padding of a row has room for the whole of its last value.
bool read_row(buffered_reader& in, size_t value_size, size_t line_size, bytes row) {
    for (size_t at = 0; at < line_size;) {
        uint32_t value;
        // Nonsense still returns true, so the next row carries on behind it. The end of the data
        // returns false.
        if (const found next = read_value(in, value_size, value); next != found::value) return next != found::end;
        // The low byte holds the pixels further left, so it goes first. A short of 0x0180 gives
        // 0x80 and then 0x01, which are stored reversed as 0x01 and 0x80.
        for (size_t i = 0; i < value_size; ++i) row[at++] = reversed_bits[static_cast<uint8_t>(value >> 8 * i)];
    }
    return true;
}

Status XBM_raster_write(IO_descriptor& io, const bitmap_info& image) {
    constexpr std::string_view digits = "0123456789abcdef";
    // The file needs black as 1, so the bits are inverted when palette index 0 is the darker one.
    // A byte of 0x0F then becomes 0xF0, which is reversed and written as 0x0f.
    const uint8_t flip = is_zero_darker(image.palette) ? UINT8_MAX : 0;
    const auto line_size = static_cast<size_t>(pixel_bytes(image.header.width, 1));

    buffered_writer out(io, std::endian::native);
    // This counts on from row to row, so the line breaks of the text are independent of the rows
    // of the image.
    size_t in_line = 0;
    QM_TRY(write_rows(io, image.header, row_order::top_down, [&](const_bytes row) {
        for (const uint8_t byte : row.first(line_size)) {
            const uint8_t value = reversed_bits[byte ^ flip];
            const char text[] = {'0', 'x', digits[value >> 4], digits[value & 0xF]};
            out.text(in_line == 0 ? indent : ", ");
            out.text({text, sizeof text});
            in_line = (in_line + 1) % values_per_line;
            if (in_line == 0) out.text(", \r\n");
        }
        return out.status();
    }));
    out.text(in_line == 0 ? "      };\r\n" : "};\r\n");
    return out.flush();
}

}  // namespace

bool XBM_detect(const_bytes start) {
    constexpr std::string_view suffix = "_width";
    std::string_view text = as_text(start);
    if (text.size() < shortest_file || !text.starts_with('#') || take_word(text) != "#define") return false;
    const std::string_view name = take_word(text);
    return name.size() > suffix.size() && name.ends_with(suffix);
}

Result<page_info> XBM_info_get(filter_frame& frame) {
    buffered_reader in(frame.io, std::endian::native, text_header_buffer);
    const Result<page_info> page = XBM_header_read(in);
    return page.ok() ? page : fail(QM_ERR_HEADER_READ);
}

Status XBM_read(filter_frame& frame) {
    buffered_reader in(frame.io, std::endian::native);
    const page_info page = QM_TRY(XBM_header_read(in));
    QM_TRY(IO_DIB_create(frame.io, page.header, page.colors()));
    IO_resolution_set(frame.io, assumed_resolution);

    // The array is searched for from the entry again, so it doesn't matter how far the header loop
    // and its buffer had got.
    in.seek(frame.entry);
    const size_t value_size = QM_TRY(enter_array(in));
    const auto line_size = static_cast<size_t>(pixel_bytes(page.header.width, 1));
    return read_rows(frame.io, page.header, row_order::top_down,
                     [&](bytes row) { return read_row(in, value_size, line_size, row); });
}

Status XBM_write(filter_frame& frame) {
    const bitmap_info image = QM_TRY(IO_DIB_get(frame.io));
    QM_TRY(require_depth(image.header.bits, {1}));
    // The names end in what XBM_detect and XBM_header_read look for, and unsigned char makes a
    // value one byte, which is how XBM_raster_write puts them out.
    const std::string header = "#define Xbitmap_width " + std::to_string(image.header.width) +
                               "\r\n#define Xbitmap_height " + std::to_string(image.header.height) +
                               "\r\nstatic unsigned char Xbitmap_bits[] = {\r\n";
    QM_TRY(write_exactly(frame.io, text_bytes(header), QM_ERR_HEADER_WRITE));
    return XBM_raster_write(frame.io, image);
}

}  // namespace qm
