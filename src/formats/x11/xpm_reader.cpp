/*
 * Reads X pixmaps of three dialects into bitmaps with a palette. An xpm_reader is used in a fixed
 * order: read_header finds the dialect, the sizes and the colours, describe turns them into a
 * page, and read_pixels goes on in the stream where the colours ended. The steps share one
 * buffered reader and one XPM_state. Page 0 is a black and white rendering and page 1 the coloured
 * one, both made from the same pixel text. XPM_read takes all three steps, while XPM_info_get
 * stops after describe.
 */
#include <string>
#include <vector>

#include "core/text.hpp"
#include "formats/frame/bit_planes.hpp"
#include "formats/x11/source_lines.hpp"
#include "formats/x11/text_formats.hpp"
#include "image/resolution.hpp"
#include "quillmark/load.h"

namespace qm {
namespace {

// Quotes and commas count as separators, so the end of a C string doesn't stick to its last word.
constexpr std::string_view string_separators = " \t\",";
constexpr int32_t mono_page = 0;

/// XPM1 has macros and two arrays, XPM2 bare lines, and XPM3 one array of strings.
enum class dialect { XPM1, XPM2, XPM3 };

struct xpm_color {
    std::string code;
    // These come from the keys c, g and g4. An empty one means that the key was absent or, for g
    // and g4, that its colour was not understood.
    std::optional<palette_entry> full, gray, four_grays;
    bool is_white_in_mono = false;

    // Falls back from c to g to g4, and at last to black or white from the key m. A colour with
    // just "m white" becomes gray 255.
    palette_entry entry() const {
        return full.value_or(gray.value_or(four_grays.value_or(gray_entry(is_white_in_mono ? 255 : 0))));
    }
};

struct XPM_state {
    dialect kind = dialect::XPM1;
    int32_t width = 0, height = 0, color_count = 0, code_size = 0;
    // The place in this vector is the pixel's index in the palette. It stays empty when
    // color_count is too large.
    std::vector<xpm_color> colors;
};

/// Whether there is something before the suffix too.
bool has_suffix(std::string_view name, std::string_view suffix) {
    return name.size() > suffix.size() && equal_ignoring_case(name.substr(name.size() - suffix.size()), suffix);
}

bool is_declaration(std::string_view line) { return take_word(line) == "static"; }

/// The two high digits of each component count.
std::optional<palette_entry> hex_color(std::string_view value) {
    if (!value.starts_with('#') || value.size() < 1 + 3 * 2) return std::nullopt;
    // Twelve digits or more are read as four per component, exactly nine as three, and other
    // lengths as two. "#FFFF80000000" gives red 0xFF, green 0x80 and blue 0, and "#123456789"
    // gives 0x12, 0x45 and 0x78.
    const size_t digits = value.size() >= 1 + 3 * 4 ? 4 : value.size() == 1 + 3 * 3 ? 3 : 2;
    const auto component = [&](size_t number) {
        const std::string_view pair = value.substr(1 + number * digits);
        // A character that is no hex digit counts as 0 and doesn't refuse the colour.
        return static_cast<uint8_t>(hex_digit(pair[0]).value_or(0) << 4 | hex_digit(pair[1]).value_or(0));
    };
    return palette_entry{component(2), component(1), component(0), 0};
}

std::optional<palette_entry> color_of(std::string_view value) {
    return value.starts_with('#') ? hex_color(value) : xpm_color_named(value);
}

// An unknown colour is an error for the key c alone, since entry() can do without g and g4. The
// key s is accepted and its value dropped; a key outside this list, or one without a value,
// refuses the file.
Status set_key(xpm_color& color, std::string_view key, std::string_view value, int32_t error_of_unknown_color) {
    if (value.empty()) return fail(QM_ERR_HEADER_INVALID);
    if (key == "c") {
        color.full = color_of(value);
        if (!color.full) return fail(error_of_unknown_color);
    } else if (key == "g") {
        color.gray = color_of(value);
    } else if (key == "g4") {
        color.four_grays = color_of(value);
    } else if (key == "m") {
        color.is_white_in_mono = equal_ignoring_case(value, "white");
    } else if (key != "s") {
        return fail(QM_ERR_HEADER_INVALID);
    }
    return {};
}

// Cuts the code off by its length and not as a word, since a code may contain spaces or
// separators. With a code size of 1, the XPM3 line ". c #FF0000", in its quotes gives the code
// ".", the key c and a red entry.
Result<xpm_color> parse_color(std::string_view line, const XPM_state& state) {
    if (state.kind != dialect::XPM2) {
        if (!line.starts_with('"') || (state.kind == dialect::XPM3 && !line.ends_with(','))) {
            return fail(QM_ERR_HEADER_INVALID);
        }
        line.remove_prefix(1);
    }
    if (std::ssize(line) < state.code_size) return fail(QM_ERR_HEADER_INVALID);
    xpm_color color;
    color.code = line.substr(0, state.code_size);
    line.remove_prefix(state.code_size);

    std::string_view word = take_word(line, string_separators);
    // XPM1 has the colour in the string after the code, as hex digits without a key. XPM2 uses the
    // first key and its value, and XPM3 goes through the pairs until no word is left.
    if (state.kind == dialect::XPM1) {
        color.full = hex_color(word);
        if (!color.full) return fail(QM_ERR_HEADER_INVALID);
    } else if (state.kind == dialect::XPM2) {
        QM_TRY(set_key(color, word, take_word(line), QM_ERR_HEADER_INVALID));
    } else {
        for (; !word.empty(); word = take_word(line, string_separators)) {
            QM_TRY(set_key(color, word, take_word(line, string_separators), QM_ERR_XPM_COLOR));
        }
    }
    return color;
}

/// Finds the first colour that has a pixel's characters, or else colour 0.
class color_finder {
public:
    explicit color_finder(const std::vector<xpm_color>& colors) : colors_(colors), slots_(1 << slot_bits, unused) {
        for (size_t index = 0; index < colors.size(); ++index) {
            int16_t& slot = slots_[slot_of(colors[index].code)];
            // slot_of ends at the slot of an equal code or at a free one. Filling just free slots
            // lets the first of two equal codes win.
            if (slot == unused) slot = static_cast<int16_t>(index);
        }
    }

    uint8_t index_of(std::string_view code) const {
        const int16_t index = slots_[slot_of(code)];
        return index == unused ? 0 : static_cast<uint8_t>(index);
    }

private:
    // This makes 8192 slots. The colours must leave some of them unused, because the search in
    // slot_of ends at a free slot when a code is unknown.
    static constexpr int32_t slot_bits = 13;
    static constexpr int16_t unused = -1;
    static constexpr uint32_t golden_ratio = 0x9E3779B1;

    size_t slot_of(std::string_view code) const {
        // The product wraps at 32 bits and its top 13 bits pick the slot, so the code "a" (97)
        // starts at slot 7776. If another code is there, the search moves on by one and wraps from
        // the last slot to the first.
        uint32_t hash = 0;
        for (const char character : code) hash = (hash + static_cast<uint8_t>(character)) * golden_ratio;
        size_t slot = hash >> (32 - slot_bits);
        while (slots_[slot] != unused && !has_code(colors_[slots_[slot]], code)) slot = (slot + 1) % (1 << slot_bits);
        return slot;
    }

    // For codes this short a loop beats the call that comparing strings makes.
    static bool has_code(const xpm_color& color, std::string_view code) {
        // This reads as many characters of the colour's code as the argument has, so both must be
        // of the same length. parse_color and read_pixels both cut codes to code_size.
        return std::mismatch(code.begin(), code.end(), color.code.data()).first == code.end();
    }

    // The finder refers to the colours and doesn't copy them, so they must outlive it and stay
    // unchanged.
    const std::vector<xpm_color>& colors_;
    std::vector<int16_t> slots_;
};

class xpm_reader {
public:
    explicit xpm_reader(filter_frame& frame) : frame_(frame), in_(frame.io, std::endian::native), lines_(in_) {}

    /// It leaves out the colours of a file that has too many, which describe() refuses.
    Status read_header() {
        state_.kind = read_dialect();
        QM_TRY(state_.kind == dialect::XPM1 ? read_macros() : read_values());
        if (state_.width == 0 || state_.height == 0 || state_.code_size == 0 || state_.code_size > UINT8_MAX) {
            return fail(QM_ERR_HEADER_INVALID);
        }
        return state_.color_count > max_indexed_colors ? Status() : read_colors();
    }

    Result<page_info> describe() const {
        if (frame_.page != mono_page && frame_.page != 1) return fail(QM_ERR_PAGE_MISSING, frame_.page);
        if (state_.color_count > max_indexed_colors) return fail(QM_ERR_FORMAT_BIT_COUNT, state_.color_count);

        // Up to 16 colours fit in 4 bits, so 17 colours already make an 8-bit bitmap.
        const int32_t bits = frame_.page == mono_page ? 1 : state_.color_count <= 16 ? 4 : 8;
        page_info page{{DIB_init_resolution(state_.width, state_.height, bits, QM_STORAGE_PLAIN, assumed_resolution)}};
        if (bits == 1) {
            page.palette = gray_ramp(1);
        } else {
            // The entries keep their order, since read_pixels stores places in state_.colors as
            // pixel values. The check of color_count above makes them fit.
            std::ranges::transform(state_.colors, page.palette.begin(), &xpm_color::entry);
        }
        return page;
    }

    // Needs the stream just behind the colours, so read_header must have succeeded before.
    Status read_pixels(const bitmap_header& header) {
        auto indices = QM_TRY(buffer<uint8_t>::create(header.width));
        const color_finder finder(state_.colors);
        const bool has_comments = !is_in_a_code('/') || !is_in_a_code('*');
        // The pixels of XPM1 are in a second array, whose declaration comes between the colours
        // and the first row.
        if (state_.kind == dialect::XPM1) skip_declaration();

        int32_t y = 0;
        return read_rows(frame_.io, header, row_order::top_down, [&](bytes row) -> Result<bool> {
            const std::string_view codes = QM_TRY(next_pixel_line(y++, has_comments));
            const size_t size = state_.code_size;
            // A longer line is cut at the width, which also keeps the closing quote and comma of a
            // full row out of the pixels. A shorter one is filled up with colour 0.
            const size_t count = std::min(indices.size(), codes.size() / size);
            for (size_t x = 0; x < count; ++x) indices[x] = finder.index_of({&codes[x * size], size});
            std::fill(indices.begin() + count, indices.end(), 0);

            // On the black and white page an index is replaced by 1 for white and 0 for the rest.
            // Without colours there is nothing to look up, and the indices are 0 already.
            if (header.bits == 1 && !state_.colors.empty()) {
                for (uint8_t& index : indices) index = state_.colors[index].is_white_in_mono;
            }
            pack_index_row(indices, header.bits, row);
            return true;
        });
    }

private:
    dialect read_dialect() {
        const std::string_view first = trimmed(read_line(in_).value_or(""));
        // The marker line of XPM2 stays consumed, so that the values come next. Otherwise the
        // stream goes back to the entry, because the first line of XPM1 is already a macro that
        // read_macros needs.
        if (first.starts_with("! XPM2")) return dialect::XPM2;
        const bool is_array = first.starts_with("/* XPM */") || first.starts_with("/* XPM2 C */");
        in_.seek(frame_.entry);
        return is_array ? dialect::XPM3 : dialect::XPM1;
    }

    // Takes macros by the end of their names and ignores others. The first line that is no macro
    // must declare the colours; it is consumed here, so read_colors begins with the first string.
    Status read_macros() {
        std::string_view line, first_word;
        while ((first_word = take_word(line = lines_.next())) == "#define") {
            const std::string_view name = take_word(line);
            const int32_t value = leading_number(take_word(line));
            if (has_suffix(name, "width")) state_.width = value;
            if (has_suffix(name, "height")) state_.height = value;
            if (has_suffix(name, "ncolors")) state_.color_count = value;
            if (has_suffix(name, "chars_per_pixel")) state_.code_size = value;
        }
        return is_declaration(first_word) ? Status() : fail(QM_ERR_HEADER_INVALID);
    }

    Status read_values() {
        std::string_view line = lines_.next();
        // The first string may be on the line of the declaration or further down, so whatever is
        // before its quote is dropped.
        if (state_.kind == dialect::XPM3) {
            while (!line.empty() && line.find('"') == line.npos) line = lines_.next();
            if (!line.empty()) line.remove_prefix(line.find('"'));
        }
        Status status;
        // The order is that of the file: "16 8 2 1" means 16 by 8 pixels, 2 colours and 1
        // character per pixel. Words after the fourth are ignored, and a missing one makes the
        // result an error.
        for (int32_t* value : {&state_.width, &state_.height, &state_.color_count, &state_.code_size}) {
            const std::string_view word = take_word(line, string_separators);
            if (word.empty()) status = fail(QM_ERR_HEADER_INVALID);
            *value = leading_number(word);
        }
        return status;
    }

    Status read_colors() {
        for (int32_t index = 0; index < state_.color_count; ++index) {
            // A bare line may begin with a space that belongs to the code, so it is read as it
            // stands.
            const std::string_view line = state_.kind == dialect::XPM2 ? read_line(in_).value_or("") : lines_.next();
            state_.colors.push_back(QM_TRY(parse_color(line, state_)));
        }
        return {};
    }

    bool is_in_a_code(char character) const {
        return std::ranges::any_of(
            state_.colors, [&](const xpm_color& color) { return color.code.find(character) != color.code.npos; });
    }

    void skip_declaration() {
        std::string_view line = lines_.next();
        while (!line.empty() && !is_declaration(line)) line = lines_.next();
    }

    Result<std::string_view> next_pixel_line(int32_t y, bool has_comments) {
        const bool is_bare = state_.kind == dialect::XPM2;
        std::string_view line = is_bare ? lines_.next_untrimmed(has_comments) : lines_.next();
        if (is_bare ? line.empty() : !line.starts_with('"')) return fail(QM_ERR_XPM_ROW, y);
        if (!is_bare) line.remove_prefix(1);
        // A short row is tolerated inside the file, but at its end it means that data is missing.
        // With 16 pixels of 2 characters, a last line of 20 characters holds just 10 pixels and is
        // refused.
        if (lines_.has_ended() && std::ssize(line) / state_.code_size < state_.width) return fail(QM_ERR_XPM_ROW, y);
        return line;
    }

    filter_frame& frame_;
    buffered_reader in_;
    source_lines lines_;
    XPM_state state_;
};

}  // namespace

bool XPM_detect(filter_frame& frame, const_bytes start) {
    if (starts_with(start, "/* XPM") || starts_with(start, "! XPM")) return true;
    if (!starts_with(start, "#define")) return false;

    buffered_reader in(frame.io, std::endian::native, text_header_buffer);
    source_lines lines(in);
    std::string_view line = lines.next();
    // A file without a marker must begin with a macro whose name ends in "format". This tells XPM1
    // from an X bitmap, which XBM_detect knows by a first macro ending in "_width".
    return take_word(line) == "#define" && has_suffix(take_word(line), "format");
}

Result<page_info> XPM_info_get(filter_frame& frame) {
    xpm_reader reader(frame);
    // A failure in the header is reported as one general error, while those of describe, such as a
    // missing page, pass through.
    return reader.read_header().ok() ? reader.describe() : fail(QM_ERR_HEADER_READ);
}

Status XPM_read(filter_frame& frame) {
    xpm_reader reader(frame);
    QM_TRY(reader.read_header());
    const page_info page = QM_TRY(reader.describe());
    if (IO_DIB_create(frame.io, page.header, page.colors()).failed()) return fail(QM_ERR_XPM_REFUSED);
    IO_resolution_set(frame.io, assumed_resolution);
    return reader.read_pixels(page.header);
}

}  // namespace qm
