// Making and taking apart small TIFF files without the library.
#pragma once

#include <map>
#include <vector>

#include "support/formats.hpp"

namespace qm::test {

namespace tags {
enum : uint16_t {
    subfile_type = 254,
    width = 256,
    length = 257,
    bits = 258,
    compression = 259,
    photometric = 262,
    fill_order = 266,
    document_name = 269,
    strip_offsets = 273,
    orientation = 274,
    samples = 277,
    rows_per_strip = 278,
    strip_sizes = 279,
    x_resolution = 282,
    y_resolution = 283,
    planar = 284,
    t4_options = 292,
    unit = 296,
    page_number = 297,
    software = 305,
    date_time = 306,
    artist = 315,
    predictor = 317,
    color_map = 320,
    tile_width = 322,
    tile_length = 323,
    tile_offsets = 324,
    tile_sizes = 325,
    extra_samples = 338,
    sample_format = 339,
    jpeg_stream = 513,
    jpeg_quant_tables = 519,
    ycbcr_coefficients = 529,
    subsampling = 530,
};
}  // namespace tags

/// A rational counts as two values.
struct tiff_field {
    tiff_field(std::initializer_list<uint32_t> shorts = {}) : numbers(shorts) {}
    tiff_field(uint16_t of_type, values all) : type(of_type), numbers(std::move(all)) {}

    uint16_t type = QM_TAG_SHORT;
    values numbers;
};
using tiff_fields = std::map<uint16_t, tiff_field>;

/// One page with these fields, then these strips. Strip offsets and sizes are added unless the fields have them; a
/// field without values is left out.
byte_vector make_tiff(tiff_fields fields, const std::vector<byte_vector>& strips,
                      int32_t byte_order = QM_LITTLE_ENDIAN);

struct tiff_page {
    uint32_t directory = 0;
    uint32_t link = 0;  ///< where the offset of the next directory is stored
    tiff_fields fields;

    const values& operator[](uint16_t tag) const { return fields.at(tag).numbers; }
    std::string text(uint16_t tag) const { return {(*this)[tag].begin(), (*this)[tag].end()}; }
};

/// Throws when the file is not sound.
std::vector<tiff_page> pages_of(const byte_vector& file);

byte_vector strip_of(const byte_vector& file, size_t index = 0);

constexpr uint32_t tiff_with(int32_t compression) { return QM_SAVE_FORMAT(QM_FORMAT_TIFF, compression); }

/// With its tiles put together.
image load_whole_page(const byte_vector& file);

pixel_grid alpha_of(HQUIL source);

/// An 8-bit grey image of 4 pixels across whose row y is all y, and whose rows run out after `rows` of them: the
/// callback then answers with a null row and `status_at_end`.
struct row_supply {
    int32_t rows = 10;
    int32_t status_at_end = 0;
    int32_t height = 10;
    byte_vector row;
    int32_t bits = 8;
    int32_t rows_in_later_planes = -1;  ///< when rows are asked for again, for a page of planes; -1: as many
    int32_t last_row = -1;
    bool is_later_plane = false;

    byte_vector save(uint32_t format = tiff_with(QM_COMPRESSION_NONE));
};

/// Makes the DateTime tag the same in every file, for as long as it lives.
struct fixed_time {
    fixed_time() { QM_image_control_set(QM_CONTROL_TIFF_DATE_TIME, reinterpret_cast<intptr_t>("2000:07:26 12:00:00")); }
    ~fixed_time() { QM_image_control_set(QM_CONTROL_TIFF_DATE_TIME, reinterpret_cast<intptr_t>("")); }
};

}  // namespace qm::test
