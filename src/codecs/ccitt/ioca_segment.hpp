// What the encoders need to know of IOCA and MO:DCA to wrap their data as an image segment.
#pragma once

#include <cstdint>

#include "core/bytes.hpp"
#include "core/status.hpp"
#include "io/descriptor.hpp"

namespace qm::ioca {

/// The codes of a segment's self-defining fields. A code is followed by an 8-bit length; `extended` by a second code
/// and a 16-bit length.
enum field_code : uint8_t {
    begin_segment = 0x70,
    end_segment = 0x71,
    begin_image_content = 0x91,
    image_data = 0x92,  ///< extended
    end_image_content = 0x93,
    image_size = 0x94,
    image_encoding = 0x95,
    element_size = 0x96,
    tile_layout = 0x9D,
    tile_table = 0x9E,
    tile_data = 0xCF,
    extended = 0xFE,
};

enum compression_id : uint8_t {
    ibm_mmr = 1,
    uncompressed = 3,
    run_length = 6,
    abic = 8,
    concatenated_abic = 10,
    os2_colour = 11,
    g3_1d = 128,
    g3_2d = 129,
    g4 = 130,
    jpeg = 131,
};

enum unit_base : uint8_t { ten_inches = 0, ten_centimetres = 1, no_unit = 2 };

/// A structured field of MO:DCA starts with its whole length (16 bits), its identifier (24), and three bytes of 0.
inline constexpr uint32_t introducer_size = 8;
inline constexpr uint32_t image_picture_data = 0xD3EEFB;

struct resolution {
    unit_base base = no_unit;
    uint16_t x = 0;
    uint16_t y = 0;
};

/// That of the image being saved.
resolution IOCA_resolution_get(IO_descriptor& io);

/// Writes a segment around coded data that arrives in chunks.
class segment_writer {
public:
    /// With the parameters around it, such a chunk makes a structured field of at most 8 KB.
    static constexpr size_t max_chunk = 8153;

    /// The lengths and sizes are words in `order`.
    segment_writer(uint16_t width, uint16_t height, compression_id compression, bool uses_structured_fields,
                   std::endian order)
        : width_(width),
          height_(height),
          compression_(compression),
          uses_structured_fields_(uses_structured_fields),
          order_(order) {}

    /// What comes before each chunk, and after the last. Only the last may be empty.
    Status begin_chunk(IO_descriptor& io, size_t size, bool is_last);
    static Status end(IO_descriptor& io);

private:
    uint16_t width_;
    uint16_t height_;
    compression_id compression_;
    bool uses_structured_fields_;
    std::endian order_;
    bool has_begun_ = false;
};

}  // namespace qm::ioca
