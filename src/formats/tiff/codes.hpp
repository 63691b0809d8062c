// The numbers of TIFF 6.0.
#pragma once

#include <cstdint>

#include "quillmark/formats.h"

namespace qm::tiff {

// The values are the 16-bit ids as a file stores them, and TIF_tag_dir sorts by them. Ids from a
// file or from the caller's private tags are cast to this type unchecked, so a value without a
// name here is normal.
enum class tag : uint16_t {
    new_subfile_type = 254,
    image_width = 256,
    image_length = 257,
    bits_per_sample = 258,
    compression = 259,
    photometric = 262,
    fill_order = 266,
    document_name = 269,
    strip_offsets = 273,
    orientation = 274,
    samples_per_pixel = 277,
    rows_per_strip = 278,
    strip_byte_counts = 279,
    x_resolution = 282,
    y_resolution = 283,
    planar_configuration = 284,
    t4_options = 292,
    resolution_unit = 296,
    page_number = 297,
    software = 305,
    date_time = 306,
    artist = 315,
    predictor = 317,
    color_map = 320,
    tile_width = 322,
    tile_length = 323,
    tile_offsets = 324,
    tile_byte_counts = 325,
    extra_samples = 338,
    sample_format = 339,
    jpeg_tables = 347,
    jpeg_process = 512,
    jpeg_stream = 513,
    jpeg_stream_length = 514,
    jpeg_restart_interval = 515,
    jpeg_quant_tables = 519,
    jpeg_dc_tables = 520,
    jpeg_ac_tables = 521,
    ycbcr_coefficients = 529,
    ycbcr_subsampling = 530,
};

/// The id under which the tag callbacks know a tag, and the denominator of a rational that the writer asks for.
constexpr uint32_t callback_id(tag id) {
    // Tags below 10000 are moved up by that much and the others keep their number: x_resolution,
    // 282, is asked for as 10282, and abic, were it a tag, would stay 32777.
    constexpr uint32_t first_id = 10000;
    const auto number = static_cast<uint32_t>(id);
    return number < first_id ? first_id + number : number;
}
// The denominator of x_resolution is asked for as 11282, beside its numerator at 10282.
constexpr uint32_t denominator_callback_id(tag id) { return callback_id(id) + 1000; }

/// The bytes of one value of a QM_TAG_ type; 0 for a type that TIFF does not have.
constexpr uint32_t type_size(uint32_t type) {
    // Indexed by the type's number, so QM_TAG_DOUBLE must not exceed 12, the last index. Callers
    // take a size of 0 as the mark of an unknown type and must test for it before they divide by
    // it.
    constexpr uint8_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type <= QM_TAG_DOUBLE ? sizes[type] : 0;
}

namespace coding {
inline constexpr uint16_t none = 1;
inline constexpr uint16_t huffman = 2;
inline constexpr uint16_t group3 = 3;
inline constexpr uint16_t group4 = 4;
inline constexpr uint16_t lzw = 5;
inline constexpr uint16_t old_jpeg = 6;  ///< TIFF 6.0, section 22
inline constexpr uint16_t jpeg = 7;      ///< TIFF Technical Note 2
inline constexpr uint16_t packbits = 32773;
inline constexpr uint16_t abic_bitonal = 32776;
inline constexpr uint16_t abic = 32777;
inline constexpr uint16_t abic_gray = 32778;
inline constexpr uint16_t jbig = 32780;

// These are the three codes that fax_variant tells apart; it takes whatever is neither huffman nor
// group4 for group3.
constexpr bool is_fax(uint16_t code) { return code == huffman || code == group3 || code == group4; }
constexpr bool is_jpeg(uint16_t code) { return code == old_jpeg || code == jpeg; }
}  // namespace coding

namespace photometric {
// 0 is a real value here, so it cannot double as a mark for a missing tag.
inline constexpr uint16_t white_is_zero = 0;
inline constexpr uint16_t black_is_zero = 1;
inline constexpr uint16_t rgb = 2;
inline constexpr uint16_t palette = 3;
inline constexpr uint16_t separated = 5;
inline constexpr uint16_t ycbcr = 6;
inline constexpr uint16_t cielab = 8;

// Covers bilevel pages too, since these codes say which end of the scale is white and not how many
// bits a sample has.
constexpr bool is_gray(uint16_t code) { return code == white_is_zero || code == black_is_zero; }
}  // namespace photometric

namespace unit {
// The codes start at 1, so none is a stored value and not the absence of the tag.
inline constexpr uint16_t none = 1;
inline constexpr uint16_t inch = 2;
inline constexpr uint16_t centimeter = 3;
}  // namespace unit

inline constexpr uint16_t contiguous = 1;
// Each sample has its own run of strips, so a page has more strips than one plane needs.
inline constexpr uint16_t planar = 2;

// These are bits of the t4_options value and are tested one by one. Options of 6 still mean
// one-dimensional rows with aligned ends, as fax_variant does not look at bit 2.
inline constexpr uint32_t t4_two_dimensional = 1;
inline constexpr uint32_t t4_aligned_eols = 4;

}  // namespace qm::tiff
