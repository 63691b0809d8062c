/*
 * Finds where the image of an opcode lies without keeping its pixels. PCT_image_record_read parses
 * either a pixel header and its rows or a QuickTime record, and hands back stream positions in a
 * PCT_image_record. read_palette and take_stored_row work from that record later, so a caller
 * seeks to its pixels before it takes rows. Skipping and taking both ask next_row_size how long a
 * row is, which keeps them agreed on where each row ends.
 */
#include "formats/pict/records.hpp"

#include "formats/frame/conventions.hpp"

namespace qm::pict {
namespace {

// Four 16-bit words: a value, then red, green and blue, as read_palette takes them.
constexpr int64_t color_entry_size = 8;

/// A flag of a colour table: its entries stand in order, and their values mean nothing.
constexpr uint16_t in_order = 0x8000;

// Filled in stages by several field tables. What a record does not contain stays 0, such as the
// mask size of an uncompressed one.
struct quicktime_header {
    uint32_t size = 0;  ///< of all that follows this field
    int16_t top = 0;    ///< the whole pixels by which its matrix moves the image down
    uint32_t matte_size = 0;
    edges source{};
    uint32_t mask_size = 0;
    uint32_t description_size = 0;
    int16_t width = 0, height = 0;
};

constexpr field_table quicktime_fields{field{&quicktime_header::size},       filler{30},
                                       field{&quicktime_header::top},        filler{6},
                                       field{&quicktime_header::matte_size}, filler{8}};
// Read into the same header straight after quicktime_fields, and only for a compressed record.
constexpr field_table compressed_fields{filler{2}, field{&quicktime_header::source}, filler{4},
                                        field{&quicktime_header::mask_size}};

/// The image description, up to the size and from there on.
constexpr field_table description_start{field{&quicktime_header::description_size}, filler{28},
                                        field{&quicktime_header::width}, field{&quicktime_header::height}};
// Continues where description_start ends but fills a pixel_map, hence a second table.
// read_description adds the sizes of both.
constexpr field_table description_rest{field{&pixel_map::x_resolution}, field{&pixel_map::y_resolution}, filler{38},
                                       field{&pixel_map::pixel_size}, filler{2}};

// Without pad bytes the row size follows from the width and not from the row word: 10 pixels of
// three bytes take 30. The bounds may be reversed, so the sign of the width is dropped.
size_t unpacked_row_size(const pixel_map& map) {
    return map.lacks_pad_bytes() ? sizeof(color) * std::abs(width_of(map.bounds)) : map.row_bytes();
}

// Consumes the count of a packed row and leaves the reader at its data, so it must be called once
// per row. For unpacked rows it reads nothing.
std::optional<size_t> next_row_size(buffered_reader& in, const pixel_map& map) {
    if (!map.is_packed()) return unpacked_row_size(map);
    const const_bytes count = in.take(map.has_word_counts() ? sizeof(uint16_t) : 1);
    if (count.empty()) return std::nullopt;
    return count.size() == 1 ? count[0] : load<uint16_t>(count.data(), in.byte_order());
}

/// The error that stops it, which is not pushed, or 0.
int32_t skip_rows(buffered_reader& in, const pixel_map& map) {
    // A height of 0 also makes the step for unpacked rows 0, but the loop is then not entered and
    // so cannot hang.
    const int32_t rows = std::abs(height_of(map.bounds));
    // Unpacked rows are passed in one step.
    const int32_t rows_per_step = map.is_packed() ? 1 : rows;
    for (int32_t y = 0; y < rows; y += rows_per_step) {
        const auto size = next_row_size(in, map);
        if (!size) return QM_ERR_FILE_READ;
        // The product needs 64 bits: 40000 unpacked rows of 60000 bytes are 2.4 billion.
        const int64_t distance = static_cast<int64_t>(*size) * rows_per_step;
        if (distance > in.remaining()) return QM_ERR_TIFF_SEEK;
        in.skip(distance);
    }
    return QM_SUCCESS;
}

Status skip_color_table(buffered_reader& in, int32_t pixel_size) {
    color_table table;
    QM_TRY(color_table_fields.read(in, table, QM_ERR_FILE_READ));
    // The count is an int, so a last entry of 65535 gives 65536 and does not wrap to 0. With 4
    // bits a last entry of 15 passes and 16 fails. The shift relies on read_pixel_header having
    // checked the depth.
    const int32_t count = table.last_entry + 1;
    if (count > 1 << pixel_size) return fail(QM_ERR_HEADER_INVALID, count);
    in.skip(count * color_entry_size);
    return {};
}

/// Up to the rows.
Result<PCT_image_record> read_pixel_header(buffered_reader& in, uint16_t opcode) {
    const bool is_direct = opcode == direct_bits_rect || opcode == direct_bits_region;
    if (is_direct) in.skip(sizeof(uint32_t));  // an address

    PCT_image_record record;
    pixel_map& map = record.map;
    QM_TRY(bitmap_fields.read(in, map, QM_ERR_FILE_READ));
    // A plain bitmap keeps the default kind, and its header goes straight on to the transfer
    // fields.
    if (!map.is_bitmap()) {
        record.kind = image_kind::pixel_map;
        QM_TRY(pixel_map_fields.read(in, map, QM_ERR_FILE_READ));
        QM_TRY(require_depth(map.pixel_size, {1, 4, 8, 16, 24, 32}));
        // A direct opcode has no table even when its depth is an indexed one. The position then
        // stays 0, and read_palette falls back on a gray ramp.
        if (map.is_indexed() && !is_direct) {
            record.colors = in.tell();
            QM_TRY(skip_color_table(in, map.pixel_size));
        }
    }
    QM_TRY(transfer_fields.read(in, record.place, QM_ERR_FILE_READ));
    // With these opcodes a region stands between the transfer fields and the rows. Unless it is
    // passed, the position of the pixels would be that of the region.
    if (opcode == bits_region || opcode == packed_bits_region || opcode == direct_bits_region) skip_shape(in);
    record.pixels = in.tell();
    return record;
}

Result<PCT_image_record> read_description(buffered_reader& in, quicktime_header header) {
    constexpr size_t description_size = description_start.size() + description_rest.size();
    in.skip(header.mask_size);
    QM_TRY(description_start.read(in, header, QM_ERR_FILE_READ));
    // The two tables cover 86 bytes, the size field included. Any other size would put the
    // compressed data elsewhere than right behind them.
    if (header.description_size != description_size) return fail(QM_ERR_HEADER_INVALID, header.description_size);

    // The destination gets its top alone, which places the band vertically; its other edges stay
    // 0.
    PCT_image_record record{.kind = image_kind::compressed_quicktime,
                            .map = {.bounds = {0, 0, header.height, header.width}},
                            .place = {.source = header.source, .destination = {header.top}}};
    QM_TRY(description_rest.read(in, record.map, QM_ERR_FILE_READ));
    record.pixels = in.tell();
    return record;
}

Result<PCT_image_record> read_embedded_opcode(buffered_reader& in) {
    PCT_image_record record = QM_TRY(read_pixel_header(in, QM_TRY(read_number<uint16_t>(in, QM_ERR_FILE_READ))));
    // Replaces the kind that read_pixel_header has set, since the rows are those of an ordinary
    // opcode inside a QuickTime record.
    record.kind = image_kind::uncompressed_quicktime;
    return record;
}

Result<PCT_image_record> read_quicktime(buffered_reader& in, bool is_compressed) {
    quicktime_header header;
    // The size counts from behind its own field, so the base is taken before anything is read. A
    // record whose size field is at 100 and holds 500 ends at 604.
    const int64_t start = in.tell() + int64_t{sizeof header.size};
    QM_TRY(quicktime_fields.read(in, header, QM_ERR_FILE_READ));
    if (is_compressed) QM_TRY(compressed_fields.read(in, header, QM_ERR_FILE_READ));
    if (header.matte_size != 0) in.skip(int64_t{in.read<uint32_t>()} + header.matte_size);

    const PCT_image_record record = QM_TRY(is_compressed ? read_description(in, header) : read_embedded_opcode(in));
    // A size that is too small must not lead back into the header: with a start of 104, a size of
    // 10 and pixels at 300, reading goes on at 300 and not at 114.
    in.seek(std::max(start + header.size, record.pixels));
    return record;
}

}  // namespace

Result<PCT_image_record> PCT_image_record_read(buffered_reader& in, uint16_t opcode) {
    if (opcode >= compressed_quicktime) return read_quicktime(in, opcode == compressed_quicktime);
    const PCT_image_record record = QM_TRY(read_pixel_header(in, opcode));
    // Passing the rows also proves that they are all there. On success the reader stands behind
    // them, ready for the next opcode.
    if (const int32_t error = skip_rows(in, record.map)) return fail(error);
    return record;
}

bool skip_pixel_pattern(buffered_reader& in) {
    byte_reader fields(in.take(bitmap_fields.size() + pixel_map_fields.size() + color_table_fields.size()),
                       std::endian::big);
    pixel_map map;
    color_table table;
    bitmap_fields.parse(fields, map);
    pixel_map_fields.parse(fields, map);
    color_table_fields.parse(fields, table);
    // The cast wraps a last entry of 0xFFFF to 0 entries, where skip_color_table would count
    // 65536. A last entry of 5 passes 48 bytes.
    in.skip(static_cast<uint16_t>(table.last_entry + 1) * color_entry_size);
    // The overrun is tested once for all three tables, and before skip_rows, which would otherwise
    // work with bounds that were not read.
    return !fields.overran() && skip_rows(in, map) == QM_SUCCESS;
}

std::optional<const_bytes> take_stored_row(buffered_reader& in, const pixel_map& map) {
    const auto size = next_row_size(in, map);
    const const_bytes row = in.take(size.value_or(0));
    // A missing count leaves `size` empty, which equals no number, so the result is nothing. A
    // stored count of 0 is different: it gives an empty row.
    return size == row.size() ? std::optional(row) : std::nullopt;
}

palette_table read_palette(buffered_reader& in, const PCT_image_record& record) {
    if (record.map.is_bitmap()) return white_and_black;
    // A table cannot stand at position 0, because an opcode comes before it.
    if (record.colors == 0) return record.map.is_indexed() ? gray_ramp(record.map.pixel_size) : palette_table{};

    in.seek(record.colors);
    // Moves the reader away from the rows. The largest table is enough here, since
    // skip_color_table has refused any with more entries than the depth allows.
    byte_reader stored(in.peek(color_table_fields.size() + max_indexed_colors * color_entry_size), std::endian::big);
    color_table table;
    color_table_fields.parse(stored, table);

    palette_table palette{};
    // Components have 16 bits, of which the upper 8 are kept: 0xABCD becomes 0xAB. Each call
    // advances the stream, so the order below is that of the file.
    const auto high_byte = [&] { return static_cast<uint8_t>(stored.read<uint16_t>() >> 8); };
    for (int32_t i = 0; i <= table.last_entry; ++i) {
        const uint16_t value = stored.read<uint16_t>();
        // The value is read even when the index is used instead, to stay in step with the entries.
        // Narrowing keeps the index within a byte: 0x0103 goes to entry 3.
        palette_entry& entry = palette[static_cast<uint8_t>(table.flags & in_order ? i : value)];
        entry.red = high_byte();
        entry.green = high_byte();
        entry.blue = high_byte();
    }
    return palette;
}

}  // namespace qm::pict
