/*
 * Saves a bitmap as a picture. plan condenses the image header and the options into one pixel_map,
 * and each later step takes its choices from it: the version, the width of opcodes, the colour
 * table and the packing. PCT_write then writes the header, the rows and the closing opcode in file
 * order, and last goes back to patch the size near the start. Each stage has its own buffered
 * writer, which must be flushed before the next stage writes.
 */
#include "codecs/packbits.hpp"
#include "formats/frame/channels.hpp"
#include "formats/frame/conventions.hpp"
#include "formats/pict/layout.hpp"
#include "os/option_blocks.hpp"

namespace qm::pict {
namespace {

constexpr uint32_t color_table_seed = 0x6873'6930;
// Fills the four bytes before a direct pixel map, which read_pixel_header skips.
constexpr uint32_t direct_pixels_address = 0xFF;
constexpr uint16_t direct_pixel_type = 16;
constexpr uint16_t dithered_copy_mode = 64;

/// Only three equal bytes make a run.
void PCT_packbits_encode(const_bytes row, packbits_packer& out) {
    // The bounds test comes first and adds to `i`, because subtracting from the size would wrap
    // for rows of one byte. The last two bytes cannot start a run.
    const auto has_run_at = [&](size_t i) {
        return i + 2 < row.size() && row[i] == row[i + 1] && row[i] == row[i + 2];
    };
    // Each round removes at least one byte: a run has three or more, and a literal starts where no
    // run does. The bytes 5 5 5 5 7 7 8 become a run of four and a literal of three, as the pair
    // of 7s is too short.
    while (!row.empty()) {
        // A run longer than a packet goes on in the next round, where a rest of one or two bytes
        // joins the following literal.
        const size_t most = std::min(row.size(), packbits_packer::longest_packet);
        size_t count = 0;
        if (has_run_at(0)) {
            while (count < most && row[count] == row[0]) ++count;
            out.run(row[0], count);
        } else {
            while (count < most && !has_run_at(count)) ++count;
            out.literal(row.first(count));
        }
        row = row.subspan(count);
    }
}

/// A length that 15 bits do not hold starts from the lowest coordinate.
edges frame_for(const bitmap_header& header) {
    // A height of 300 spans 0 to 300, and one of 40000 spans -32768 to 7232. The size limit in
    // plan keeps the far edge within 16 bits.
    const auto start = [](int32_t length) { return length > INT16_MAX ? int16_t{INT16_MIN} : int16_t{0}; };
    const int16_t top = start(header.height), left = start(header.width);
    return {top, left, static_cast<int16_t>(top + header.height), static_cast<int16_t>(left + header.width)};
}

/// Version 1 has only plain bitmaps, which have no resolution.
Result<pixel_map> plan(filter_frame& frame, const bitmap_header& header) {
    QM_TRY(require_depth(header.bits, {1, 4, 8, 24}, QM_ERR_WRITE_BIT_COUNT));
    QM_TRY(require_size(header, UINT16_MAX));
    const bool is_direct = header.bits == 24;
    // Pixels of 24 bits are declared as 32, though three components are stored, so a row counts
    // four bytes a pixel.
    const uint16_t pixel_size = is_direct ? 32 : header.bits;
    const uint64_t row_bytes = row_stride(header.width, pixel_size);
    // The row word holds the size and the flag together, so a size that reached the flag could not
    // be told from it.
    if (row_bytes >= pixel_map_flag) return fail(QM_ERR_DIMENSIONS, header.width, header.height);

    const auto [x, y] = dots_per_inch_for_saving(frame.io);
    // An image of 1 bit at any other resolution becomes a pixel map, even when the option asks for
    // version 1.
    const bool is_bitmap = frame.options<PCT_options>().prefers_version_1 != 0 && header.bits == 1 &&
                           x == screen_resolution && y == screen_resolution;
    // The whole part stands in the upper 16 bits, so 72 becomes 0x00480000. Limiting the value
    // first keeps the shift from losing bits.
    const auto fixed_point = [](uint32_t value) { return std::min<uint32_t>(value, UINT16_MAX) << 16; };
    return pixel_map{.row_word = static_cast<uint16_t>(is_bitmap ? row_bytes : row_bytes | pixel_map_flag),
                     .bounds = frame_for(header),
                     .packing = is_direct ? by_component : default_packing,
                     .x_resolution = fixed_point(x),
                     .y_resolution = fixed_point(y),
                     .pixel_type = is_direct ? direct_pixel_type : uint16_t{0},
                     .pixel_size = pixel_size,
                     .component_count = static_cast<uint16_t>(is_direct ? 3 : 1),
                     .component_size = std::min<uint16_t>(header.bits, 8)};
}

// Opcodes have one byte in version 1 and two in version 2, high byte first. A plain bitmap is
// written only as version 1, so the map tells which applies.
void write_opcode(buffered_writer& out, const pixel_map& map, uint16_t opcode) {
    if (!map.is_bitmap()) out.byte(static_cast<uint8_t>(opcode >> 8));
    out.byte(static_cast<uint8_t>(opcode));
}

void write_edges(buffered_writer& out, const edges& area) {
    for (const int16_t edge : area) out.number<int16_t>(edge);
}

void write_color_table(buffered_writer& out, const_palette_span palette) {
    // The palette must not be empty, or the last entry would wrap to 65535.
    const color_table table{.seed = color_table_seed, .last_entry = static_cast<uint16_t>(palette.size() - 1)};
    out.write(color_table_fields.format(table, std::endian::big));
    uint16_t value = 0;
    for (const palette_entry& entry : palette) {
        out.number<uint16_t>(value++);
        // Doubling a byte widens it to 16 bits with full range: 0x80 becomes 0x8080 and 0xFF
        // becomes 0xFFFF. read_palette gets the same byte back from the upper half.
        out.write(std::array{entry.red, entry.red, entry.green, entry.green, entry.blue, entry.blue});
    }
}

Status PCT_header_write(IO_descriptor& io, const pixel_map& map, const_palette_span palette) {
    constexpr std::endian order = std::endian::big;
    buffered_writer out(io, order, QM_ERR_HEADER_WRITE);
    // Two bytes more than the application header hold the place of the size, which PCT_write fills
    // in when the length is known.
    out.fill(application_header_size + sizeof(uint16_t));
    write_edges(out, map.bounds);
    if (map.is_bitmap()) {
        out.number<uint16_t>(version_1_word);
    } else {
        for (const uint16_t word : std::array<uint16_t, 3>{version, version_2_operand, picture_header})
            out.number<uint16_t>(word);
        out.write(header_fields.format(header_data{.source = map.bounds}, order));
        write_opcode(out, map, default_highlight);
    }
    write_opcode(out, map, clip_region);
    // The size of a region counts itself: 2 and 8 bytes of edges make 10. skip_shape subtracts
    // these 2 again.
    out.number<uint16_t>(sizeof(uint16_t) + sizeof(edges));
    write_edges(out, map.bounds);

    write_opcode(out, map, map.is_indexed() ? packed_bits_rect : direct_bits_rect);
    if (!map.is_indexed()) out.number<uint32_t>(direct_pixels_address);
    // From here the order must mirror read_pixel_header: bitmap fields, pixel map fields, colour
    // table, transfer fields, rows.
    out.write(bitmap_fields.format(map, order));
    if (!map.is_bitmap()) {
        out.write(pixel_map_fields.format(map, order));
        if (map.is_indexed()) write_color_table(out, palette);
    }
    out.write(transfer_fields.format(transfer{map.bounds, map.bounds, dithered_copy_mode}, order));
    // The rows go through another writer, so what is buffered here must reach the file first.
    return out.flush();
}

/// The row as the file has it before packing, in `scratch` unless it is the same.
const_bytes arrange_row(const pixel_map& map, const bitmap_info& image, const_bytes row, bytes scratch) {
    if (map.is_bitmap() && is_zero_darker(image.colors())) {
        // Without a colour table a set bit is black.
        std::ranges::transform(row, scratch.begin(), std::bit_not<uint8_t>());
        return scratch;
    }
    if (map.is_indexed()) return row;

    const size_t width = image.header.width;
    // The only direct row that is not packed is a single pixel, whose planes are its components behind a 0.
    const size_t start = map.is_packed() ? 0 : 1;
    // The components are stored as planes: two pixels become R R G G B B. Three pixels fill 9 of
    // the 12 bytes that their row counts.
    for (size_t plane = 0; plane < red_green_blue.size(); ++plane) {
        extract_channel(row, red_green_blue[plane], scratch.subspan(start + plane * width, width));
    }
    return scratch.first(start + red_green_blue.size() * width);
}

Status PCT_raster_write(IO_descriptor& io, const pixel_map& map, const bitmap_info& image) {
    auto scratch = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(map.row_bytes())));
    auto packer = QM_TRY(packbits_packer::create(map.row_bytes()));
    buffered_writer out(io, std::endian::big);
    // A picture starts with its top row, so the rows are asked for in that order, however the
    // bitmap keeps them.
    QM_TRY(write_rows(io, image.header, row_order::top_down, [&](const_bytes row) {
        const_bytes stored = arrange_row(map, image, row, scratch);
        if (map.is_packed()) {
            PCT_packbits_encode(stored, packer);
            stored = packer.take();
            // The count is that of the packed bytes and precedes them. As a word, 300 is written
            // as 0x01 0x2C.
            if (map.has_word_counts()) out.byte(static_cast<uint8_t>(stored.size() >> 8));
            out.byte(static_cast<uint8_t>(stored.size()));
        }
        out.write(stored);
        return out.status();
    }));
    return out.flush();
}

}  // namespace

Status PCT_write(filter_frame& frame) {
    const bitmap_info image = QM_TRY(IO_DIB_get(frame.io));
    const pixel_map map = QM_TRY(plan(frame, image.header));
    QM_TRY(PCT_header_write(frame.io, map, image.colors()));
    QM_TRY(PCT_raster_write(frame.io, map, image));

    buffered_writer out(frame.io, std::endian::big, QM_ERR_FILE_WRITE, sizeof(uint32_t));
    // Opcodes of version 2 are aligned to words, while packed rows can end at an odd position.
    // Those of version 1 are single bytes and follow directly.
    if (!map.is_bitmap() && frame.tell() % 2 != 0) out.byte(0);
    write_opcode(out, map, end_of_picture);
    // Without this flush the position taken below would leave out the closing opcode. The field
    // has 16 bits, so a position of 70000 is stored as 4464.
    QM_TRY(out.flush());
    return frame.patch_number<uint16_t>(application_header_size, std::endian::big, static_cast<uint16_t>(frame.tell()));
}

}  // namespace qm::pict
