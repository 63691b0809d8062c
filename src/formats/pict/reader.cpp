/*
 * Parses a PICT file and turns it into a page's description or its pixels. PCT_info_get and
 * PCT_read each parse the file anew: the frame and version first, then the image records, from
 * which choose_bands keeps those that make up the visible picture, then the palette. JPEG bands go
 * to their own reader; for the others describe gives both functions the same header, and
 * PCT_raster_read delivers the rows.
 */
#include "formats/frame/conventions.hpp"
#include "formats/pict/jpeg_bands.hpp"
#include "formats/pict/raster.hpp"
#include "image/resolution.hpp"

namespace qm::pict {
namespace {

using namespace std::string_view_literals;

/// The picture's size and frame come before its version, and some writers put up to this many words of zeros there.
constexpr int64_t version_offset = application_header_size + sizeof(uint16_t) + sizeof(edges);
constexpr size_t words_before_version = 20;

struct PCT_picture_state {
    edges frame{};
    bool is_version_1 = false;
    std::optional<header_data> extended;
    buffer<PCT_image_record> bands;
    palette_table palette{};

    // read_records fails when it finds nothing and choose_bands keeps at least one record, so a
    // parsed picture has this band.
    const PCT_image_record& first_band() const { return bands[0]; }
    bool is_JPEG() const { return first_band().kind == image_kind::compressed_quicktime; }
};

/// Some writers leave out the fraction.
uint32_t whole_resolution(uint32_t stored) { return stored > UINT16_MAX ? stored >> 16 : stored; }

Status read_version_2_header(buffered_reader& in, PCT_picture_state& picture) {
    // Peeking leaves the position alone until both words are known to be right.
    byte_reader start(in.peek(4 * sizeof(uint16_t)), std::endian::big);
    const uint16_t operand = start.read<uint16_t>(), opcode = start.read<uint16_t>();
    start.skip(sizeof(uint32_t));
    if (start.overran()) return fail(QM_ERR_FILE_READ);
    if (operand != version_2_operand || opcode != picture_header) return fail(QM_ERR_FILE_TYPE, operand, opcode);

    in.skip(sizeof operand + sizeof opcode);
    header_data header;
    QM_TRY(header_fields.read(in, header, QM_ERR_TIFF_SEEK));
    if (header.kind == extended_header) picture.extended = header;
    return {};
}

Status read_start(buffered_reader& in, PCT_picture_state& picture) {
    constexpr field_table start_fields{filler{version_offset - sizeof(edges)}, field{&PCT_picture_state::frame}};
    QM_TRY(start_fields.read(in, picture, QM_ERR_FILE_READ));
    uint16_t word = 0;
    // The word is 0x0011 for version 2 and 0x1101 for version 1, whose opcode and operand are one
    // byte each. Twenty zeros in a row end in an error.
    for (size_t i = 0; i < words_before_version && word == 0; ++i)
        word = QM_TRY(read_number<uint16_t>(in, QM_ERR_FILE_READ));
    if (word == version) return read_version_2_header(in, picture);
    picture.is_version_1 = true;
    return word == version_1_word ? Status() : fail(QM_ERR_FILE_TYPE, word);
}

Result<buffer<PCT_image_record>> read_records(buffered_reader& in, bool is_version_1, int64_t origin) {
    buffer<PCT_image_record> records;
    int64_t count = 0;
    while (const auto opcode = PCT_image_opcode_find(in, is_version_1, origin)) {
        // Room grows from 0 to 1, 3, 7 and 15 records, and the surplus is dropped at the end.
        if (count == std::ssize(records)) QM_TRY(records.resize(2 * count + 1, QM_ERR_TIFF_REALLOC));
        records[static_cast<size_t>(count++)] = QM_TRY(PCT_image_record_read(in, *opcode));
    }
    if (count == 0) return fail(QM_ERR_NO_RASTER);
    QM_TRY(records.resize(count, QM_ERR_TIFF_REALLOC));
    return records;
}

/// The last records of the best kind and of one depth that fill the frame: what was drawn before them is hidden.
Result<buffer<PCT_image_record>> choose_bands(std::span<PCT_image_record> records, const edges& frame) {
    std::ranges::reverse(records);
    // In reversed order the first maximum is the one drawn last. It is copied because the loop
    // below overwrites the front of records.
    const PCT_image_record last = *std::ranges::max_element(records, {}, &PCT_image_record::kind);
    // The frame counts in 72nds of an inch: a height of 100 at 144 dots per inch wants 200 rows.
    const int64_t wanted = int64_t{height_of(frame)} * whole_resolution(last.map.x_resolution) / screen_resolution;

    size_t count = 0;
    int64_t height = 0;
    for (const PCT_image_record& record : records) {
        if (record.kind != last.kind || record.map.pixel_size != last.map.pixel_size ||
            record.map.component_count != last.map.component_count) {
            continue;
        }
        height += height_of(record.place.source);
        // count never passes the place being read, so no record is overwritten before its turn.
        records[count++] = record;
        if (height >= wanted) break;
    }
    const auto bands = records.first(count);
    // Bands with equal tops keep the order of their pixels in the file.
    std::ranges::sort(
        bands, {}, [](const PCT_image_record& band) { return std::pair(top_of(band.place.destination), band.pixels); });
    return buffer<PCT_image_record>::copy_of(bands);
}

Result<PCT_picture_state> PCT_picture_parse(filter_frame& frame) {
    buffered_reader in(frame.io, std::endian::big);
    PCT_picture_state picture;
    QM_TRY(read_start(in, picture));
    auto records = QM_TRY(read_records(in, picture.is_version_1, frame.entry));
    picture.bands = QM_TRY(choose_bands(records, picture.frame));
    // The band sorted to the top gives the palette, so this has to follow choose_bands.
    picture.palette = read_palette(in, picture.first_band());
    return picture;
}

QM_resolution resolution_of(const PCT_picture_state& picture) {
    if (const auto& header = picture.extended) return per_inch(header->x_resolution >> 16, header->y_resolution >> 16);
    const pixel_map& map = picture.first_band().map;
    // A stored 72 and a stored 0x00480000 both give 72.
    return per_inch(whole_resolution(map.x_resolution), whole_resolution(map.y_resolution));
}

page_info describe(const PCT_picture_state& picture) {
    const edges& area = picture.extended ? picture.extended->source : picture.frame;
    const pixel_map& map = picture.first_band().map;
    return {{DIB_init_resolution(std::abs(width_of(area)), std::abs(height_of(area)),
                                 map.is_indexed() ? map.pixel_size : 24, QM_STORAGE_PLAIN, resolution_of(picture)),
             picture.palette},
            map.is_packed() ? QM_COMPRESSION_RLE : QM_COMPRESSION_NONE};
}

}  // namespace

bool PCT_detect(filter_frame& frame, const_bytes /*start*/) {
    frame.seek(version_offset);
    const header_bytes<words_before_version * sizeof(uint16_t)> stored(frame.io);
    const const_bytes found = stored.all();
    const const_bytes rest(std::ranges::find_if(found, [](uint8_t byte) { return byte != 0; }), found.end());
    // Dropping zeros also drops the first byte of version 2's word 0x0011, so 0x11 has to be the
    // second byte of a word: at offset 1 of the 40 bytes, 39 are left, an odd number.
    return starts_with(rest, "\x11\x01"sv) || (rest.size() % 2 == 1 && starts_with(rest, "\x11\x02\xFF"sv));
}

Result<page_info> PCT_info_get(filter_frame& frame) {
    const PCT_picture_state picture = QM_TRY(PCT_picture_parse(frame));
    if (picture.is_JPEG()) return describe_JPEG_bands(frame.io, picture.bands);
    return describe(picture);
}

Status PCT_read(filter_frame& frame) {
    const PCT_picture_state picture = QM_TRY(PCT_picture_parse(frame));
    if (picture.is_JPEG()) return read_JPEG_bands(frame.io, picture.bands);

    const page_info image = describe(picture);
    if (IO_DIB_create(frame.io, image.header, image.colors()).failed()) return fail(QM_ERR_TIFF_DIB_GET);
    // PCT_raster_read asks has_alpha of the same band, so it delivers alpha rows only when this
    // has made a place for them.
    if (has_alpha(picture.first_band().map)) QM_TRY(create_gray_alpha(frame.io, image.header));
    IO_resolution_set(frame.io, resolution_of(picture));
    return PCT_raster_read(frame.io, image.header, picture.bands, picture.frame);
}

}  // namespace qm::pict
