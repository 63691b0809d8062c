// Plain text as 1-bit pages: detection, the page it makes, and the lines and where they fall.
#include "formats/frame/built_in.hpp"
#include "formats/frame/conventions.hpp"
#include "formats/text/layout.hpp"
#include "image/resolution.hpp"

namespace qm {
namespace {

constexpr size_t line_capacity = 65535;

// The lead and trail bytes of Shift JIS. 0x7F is not a trail byte.
constexpr bool is_lead_byte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }
constexpr bool is_trail_byte(uint8_t byte) { return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC); }

/// Seven-bit text, or two-byte Japanese text. Control bytes count as text.
bool TXT_detect(const_bytes start) {
    for (size_t at = 0; at < start.size(); ++at) {
        const uint8_t byte = start[at];
        // Bytes from 0xA1 to 0xDF are single half-width katakana. The last byte passes whatever it
        // is, since its partner may lie beyond the bytes given.
        if (byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF) || at + 1 == start.size()) continue;
        // 82 A0 passes as a pair; E9 20 does not, because 0x20 is below the trail bytes.
        if (!is_lead_byte(byte) || !is_trail_byte(start[at + 1])) return false;
        ++at;
    }
    // Empty input gets here too and counts as text.
    return true;
}

// The page follows from the options alone; the text is not read.
Result<page_info> TXT_info_get(filter_frame& frame) { return txt_page_describe(frame.options<TXT_options>()); }

Status TXT_read(filter_frame& frame) {
    TXT_options options = frame.options<TXT_options>();
    const page_info page = txt_page_describe(options);
    QM_TRY(TXT_render(frame, options, page));
    // The point size that the text was fitted with goes back into the copy of the options that this load was given.
    if (frame.option_block) std::memcpy(const_cast<void*>(frame.option_block), &options, sizeof options);
    return {};
}

Result<int32_t> TXT_page_count_get(filter_frame& frame) { return TXT_page_count(frame, frame.options<TXT_options>()); }

constexpr format_description description{
    .short_name = "TXT", .long_name = "TXT", .pattern = "*.txt", .capabilities = loadable | QM_CAN_LOAD_PAGES};

// Lengths are in thousandths of an inch: 8500 at 300 dpi gives 8500 * 300 / 1000 = 2550. Fractions
// are cut off, and the 64-bit product is limited before it is narrowed.
int32_t to_pixels(uint64_t thousandths, uint32_t dpi) {
    return saturated<int32_t>(static_cast<int64_t>(std::min<uint64_t>(thousandths * dpi / 1000, INT32_MAX)));
}

// Unsigned subtraction would wrap around when the margin is larger than the side.
uint32_t less(uint32_t side, uint32_t margin) { return side > margin ? side - margin : 0; }

}  // namespace

std::string TXT_options::face_name() const {
    // A name that fills the whole array has no NUL; the search then ends at the array's end.
    const auto end = std::ranges::find(face, '\0');
    return end == face.begin() ? std::string("Courier New") : std::string(face.begin(), end);
}

// The right and bottom edges are subtracted first and converted afterwards, so they can differ by
// a pixel from the size less the converted margin. At 100 dpi, a width of 8500 with a margin of
// 1005 has its edge at 749, but 850 - 100 is 750.
TXT_geometry TXT_geometry_of(const TXT_options& options) {
    const uint32_t h = options.x_dpi;
    const uint32_t v = options.y_dpi;
    return {.width = to_pixels(options.page_width, h),
            .height = to_pixels(options.page_height, v),
            .left = to_pixels(options.left_margin, h),
            .right = to_pixels(less(options.page_width, options.right_margin), h),
            .top = to_pixels(options.top_margin, v),
            .bottom = to_pixels(less(options.page_height, options.bottom_margin), v),
            .left_margin = to_pixels(options.left_margin, h),
            .right_margin = to_pixels(options.right_margin, h),
            .top_margin = to_pixels(options.top_margin, v),
            .bottom_margin = to_pixels(options.bottom_margin, v)};
}

page_info txt_page_describe(const TXT_options& options) {
    const TXT_geometry page = TXT_geometry_of(options);
    const auto per_meter = [](uint32_t dpi) { return to_pixels_per_meter(saturated<int32_t>(int64_t{dpi})); };
    page_info info{
        {DIB_init(page.width, page.height, 1, QM_STORAGE_PLAIN, per_meter(options.x_dpi), per_meter(options.y_dpi))},
        QM_COMPRESSION_NONE};
    // The order matters: the renderer delivers white as 1, so white must be the second entry.
    std::ranges::copy(black_and_white, info.palette.begin());
    return info;
}

Status TXT_lines_each(IO_descriptor& io, bool is_formatted, const std::function<bool(const_bytes text)>& line) {
    auto chunk = QM_TRY(buffer<uint8_t>::create(TXT_chunk_size));
    auto collected = QM_TRY(buffer<uint8_t>::create(line_capacity));
    const bool is_in_memory = IO_memory_get(io).has_value();
    const int32_t end = IO_size(io);
    size_t length = 0;
    // The text passed is a view of `collected`, which the next line overwrites, so a callback that
    // keeps it must copy it. The length is reset for the next line in the same step.
    const auto close = [&] { return line(collected.span().first(std::exchange(length, 0))); };
    for (size_t count = 0; (count = IO_read(io, chunk.span())) > 0;) {
        for (const uint8_t byte : chunk.span().first(count)) {
            if (byte == '\n' || (byte == '\0' && !is_formatted)) {
                if (!close()) return {};
            } else if (byte == '\0' && is_in_memory) {
                return {};
            } else if (byte == '\r' || (is_formatted && byte < ' ' && byte != '\t')) {
                // A NUL gets this far just in formatted text read from a file, and is dropped with
                // the other control bytes.
                continue;
            } else if (length < line_capacity) {
                collected[length++] = byte;
            }
        }
    }
    // Text that ends in a line feed has nothing left here, so "a\nb" and "a\nb\n" both give two
    // lines.
    if (length > 0) close();
    // Any text is whole, so a file whose reads fail before its end would pass for a shorter one: what was read is
    // kept, with a warning, as the decoders keep the rows of data that ends early.
    if (const int32_t reached = IO_tell(io); reached < end) warn(QM_WARN_END_OF_DATA, reached, end);
    return {};
}

Result<TXT_flow_end> TXT_flow_each(IO_descriptor& io, bool is_formatted, const TXT_flow& flow,
                                   const std::function<bool(const TXT_placed_line&)>& place) {
    TXT_flow_end end;
    int32_t y = flow.top;
    QM_TRY(TXT_lines_each(io, is_formatted, [&](const_bytes text) {
        // Set before the call, so the line at which `place` stops still counts.
        end.last_page = end.next_page;
        if (!place({text, end.next_page, y})) return false;
        // With top 10, last 50 and pitch 20, lines fall at 10, 30 and 50; the next would be at 70
        // and goes to 10 on a new page. The test follows the placing, so a page takes one line
        // even if `top` is already below `last`.
        y = saturated<int32_t>(int64_t{y} + flow.pitch);
        if (y > flow.last) {
            y = flow.top;
            ++end.next_page;
        }
        return true;
    }));
    return end;
}

constinit const filter_functions TXT_filter{
    .detect = detect_slot<TXT_detect>,
    .info = info_slot<TXT_info_get>,
    .read = read_slot<TXT_read>,
    .page_count = page_count_slot<TXT_page_count_get>,
    .query = query_slot<description>,
};

}  // namespace qm
