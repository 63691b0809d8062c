// The opcodes of a picture that carry an image, and the way past all others.
#pragma once

#include "formats/pict/layout.hpp"
#include "io/buffered.hpp"

namespace qm::pict {

/// Of the kinds that a picture has, only the last in this list is loaded.
enum class image_kind { bitmap, pixel_map, uncompressed_quicktime, compressed_quicktime };

/// A band of the image. Positions are those of the stream.
struct PCT_image_record {
    image_kind kind = image_kind::bitmap;
    pixel_map map;
    transfer place;
    int64_t colors = 0;  ///< where its colour table is; 0 when it has none
    int64_t pixels = 0;
};

/// Passes over opcodes until one carries an image. Nothing at the end of the picture, or of what can be understood.
/// Words are aligned to `origin`.
std::optional<uint16_t> PCT_image_opcode_find(buffered_reader& in, bool is_version_1, int64_t origin);

/// Reads what follows such an opcode, and passes over its pixels.
Result<PCT_image_record> PCT_image_record_read(buffered_reader& in, uint16_t opcode);

/// The pixel map, colours and rows of a pattern. False when they are not all there.
bool skip_pixel_pattern(buffered_reader& in);

/// The next row as it is stored, without its count. Nothing when the file ends within it.
std::optional<const_bytes> take_stored_row(buffered_reader& in, const pixel_map& map);

palette_table read_palette(buffered_reader& in, const PCT_image_record& record);

/// A region or a polygon, whose size counts itself.
inline void skip_shape(buffered_reader& in) { in.skip(std::max(in.read<uint16_t>() - 2, 0)); }

}  // namespace qm::pict
