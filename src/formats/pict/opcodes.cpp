#include "formats/pict/records.hpp"

namespace qm::pict {
namespace {

/// What follows the fixed part of an opcode's data.
enum tail_kind { nothing, byte_count, word_count, long_count, shape, pattern, words_by_opcode };

struct opcode_range {
    uint16_t last;
    uint8_t fixed_size;
    tail_kind tail = nothing;
};

/// Each range begins after the one before.
constexpr opcode_range ranges[] = {
    {0x00, 0},
    {0x01, 0, shape},  // clip region
    {0x02, 8},         // background pattern
    {0x03, 2},         // font
    {0x04, 1},         // face
    {0x05, 2},         // text mode
    {0x07, 4},         // extra space, pen size
    {0x08, 2},         // pen mode
    {0x0A, 8},         // pen and fill patterns
    {0x0C, 4},         // oval size, origin
    {0x0D, 2},         // text size
    {0x0F, 4},         // old colours
    {0x10, 8},         // text ratio
    {0x11, 1},         // version
    {0x14, 0, pattern},
    {0x16, 2},  // pen fraction, character extra
    {0x19, 0},
    {0x1B, 6},  // colours
    {0x1C, 0},  // highlight mode
    {0x1D, 6},  // highlight colour
    {0x1E, 0},  // default highlight
    {0x1F, 6},  // colour of arithmetic modes
    {0x20, 8},  // lines
    {0x21, 4},
    {0x22, 6},
    {0x23, 2},
    {0x27, 0, word_count},
    {0x28, 4, byte_count},  // texts
    {0x2A, 1, byte_count},
    {0x2B, 2, byte_count},
    {0x2C, 0, word_count},  // font name
    {0x2D, 10},             // line justification
    {0x2E, 8},              // glyph state
    {0x2F, 0, word_count},
    {0x37, 8},  // rectangles, and the same again
    {0x3F, 0},
    {0x47, 8},  // rounded rectangles
    {0x4F, 0},
    {0x57, 8},  // ovals
    {0x5F, 0},
    {0x67, 12},  // arcs
    {0x6F, 4},
    {0x77, 0, shape},  // polygons
    {0x7F, 0},
    {0x87, 0, shape},  // regions
    {0x8F, 0},
    {0x9F, 0, word_count},
    {0xA0, 2},  // comments
    {0xA1, 2, word_count},
    {0xAF, 0, word_count},
    {0xCF, 0},
    {0xFF, 0, long_count},
    {0x7FFF, 0, words_by_opcode},
    {0x80FF, 0},
    {0xFFFF, 0, long_count},
};

enum pattern_kind : uint16_t { with_pixels = 1, dithered = 2 };

bool skip_pattern(buffered_reader& in) {
    constexpr int64_t bitonal_size = 8, color_size = 6;
    const uint16_t kind = in.read<uint16_t>();  // at the end 0, which is neither kind
    in.skip(kind == dithered ? bitonal_size + color_size : bitonal_size);
    return kind != with_pixels || skip_pixel_pattern(in);
}

/// A count cut short by the end of the file passes over all that is left.
uint32_t long_count_of(buffered_reader& in) {
    const const_bytes stored = in.take(sizeof(uint32_t));
    return stored.empty() ? UINT32_MAX : load<uint32_t>(stored.data(), in.byte_order());
}

/// At the end of the file it may succeed: the next opcode is missing then.
bool skip_data(buffered_reader& in, uint16_t opcode) {
    const opcode_range& range = *std::ranges::lower_bound(ranges, opcode, {}, &opcode_range::last);
    in.skip(range.fixed_size);
    switch (range.tail) {
        case nothing: break;
        case byte_count: in.skip(in.read<uint8_t>()); break;
        case word_count: in.skip(in.read<uint16_t>()); break;
        case long_count: in.skip(long_count_of(in)); break;
        case shape: skip_shape(in); break;
        case words_by_opcode: in.skip(int64_t{2} * (opcode >> 8)); break;
        case pattern: return skip_pattern(in);
    }
    return true;
}

bool is_in_version_1(uint16_t opcode) {
    const auto within = [&](uint16_t first, uint16_t last) { return opcode >= first && opcode <= last; };
    constexpr uint16_t verbs_per_shape = 5;
    if (within(0x30, 0x8F)) return opcode % 8 < verbs_per_shape;
    return !within(0x12, 0x1F) && !within(0x24, 0x27) && !within(0x92, 0x97) && !within(0x9C, 0x9F) &&
           !within(0xA2, 0xFE);
}

bool carries_image(uint16_t opcode) {
    return opcode == bits_rect || opcode == bits_region ||
           (opcode >= packed_bits_rect && opcode <= direct_bits_region) || opcode == compressed_quicktime ||
           opcode == uncompressed_quicktime;
}

/// Nothing at the end of the data. The bytes are taken rather than read: a field passed over before may have run out
/// harmlessly, and the reader's overran() would still tell of it.
std::optional<uint16_t> next_opcode(buffered_reader& in, bool is_version_1, int64_t origin) {
    if (!is_version_1) in.skip((in.tell() - origin) % 2);
    const const_bytes stored = in.take(is_version_1 ? 1 : sizeof(uint16_t));
    if (stored.empty()) return std::nullopt;
    return is_version_1 ? stored[0] : load<uint16_t>(stored.data(), in.byte_order());
}

}  // namespace

std::optional<uint16_t> PCT_image_opcode_find(buffered_reader& in, bool is_version_1, int64_t origin) {
    while (const auto opcode = next_opcode(in, is_version_1, origin)) {
        if (carries_image(*opcode)) return opcode;
        if (opcode == end_of_picture || (is_version_1 && !is_in_version_1(*opcode)) || !skip_data(in, *opcode)) break;
    }
    return std::nullopt;
}

}  // namespace qm::pict
