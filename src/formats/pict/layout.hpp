// QuickDraw pictures: 512 bytes for the application, a frame, and drawing opcodes, some of which carry pixels. The
// opcodes of version 1 are bytes; those of version 2 are words at even offsets.
#pragma once

#include "formats/frame/fields.hpp"
#include "formats/frame/filter.hpp"

namespace qm::pict {

inline constexpr int64_t application_header_size = 512;
inline constexpr uint32_t screen_resolution = 72;

enum opcode : uint16_t {
    clip_region = 0x01,
    version = 0x11,
    default_highlight = 0x1E,
    bits_rect = 0x90,
    bits_region = 0x91,
    packed_bits_rect = 0x98,
    packed_bits_region = 0x99,
    direct_bits_rect = 0x9A,
    direct_bits_region = 0x9B,
    end_of_picture = 0xFF,
    picture_header = 0x0C00,
    compressed_quicktime = 0x8200,
    uncompressed_quicktime = 0x8201,
};

/// The version opcode with its operand, and the operand that follows it in version 2.
inline constexpr uint16_t version_1_word = 0x1101, version_2_operand = 0x02FF;

/// The first word of a picture header that has a resolution and a source rectangle.
inline constexpr uint16_t extended_header = 0xFFFE;

/// In the word of the row bytes.
inline constexpr uint16_t pixel_map_flag = 0x8000;

/// Shorter rows are never packed, and longer ones than the second have a count of 16 bits.
inline constexpr uint16_t least_packed_row = 8, longest_row_with_byte_count = 250;

enum pack_type : uint16_t { default_packing = 0, no_packing = 1, without_pad_byte = 2, by_component = 4 };

/// Top, left, bottom and right.
using edges = std::array<int16_t, 4>;

constexpr int32_t top_of(const edges& area) { return area[0]; }
constexpr int32_t left_of(const edges& area) { return area[1]; }
constexpr int32_t width_of(const edges& area) { return area[3] - area[1]; }
constexpr int32_t height_of(const edges& area) { return area[2] - area[0]; }

/// Resolutions are in 16.16 fixed point.
struct header_data {
    uint16_t kind = extended_header;
    uint32_t x_resolution = screen_resolution << 16;
    uint32_t y_resolution = screen_resolution << 16;
    edges source{};
};

inline constexpr field_table header_fields{
    field{&header_data::kind},   filler{2}, field{&header_data::x_resolution}, field{&header_data::y_resolution},
    field{&header_data::source}, filler{4},
};

/// A plain bitmap has only the first two of these in the file.
struct pixel_map {
    uint16_t row_word = 0;
    edges bounds{};
    uint16_t packing = default_packing;
    uint32_t x_resolution = screen_resolution << 16;
    uint32_t y_resolution = screen_resolution << 16;
    uint16_t pixel_type = 0;
    uint16_t pixel_size = 1;
    uint16_t component_count = 1;
    uint16_t component_size = 1;

    constexpr bool is_bitmap() const { return (row_word & pixel_map_flag) == 0; }
    constexpr bool is_indexed() const { return pixel_size <= max_indexed_bits; }
    constexpr size_t row_bytes() const { return row_word & ~size_t{pixel_map_flag}; }
    constexpr bool has_word_counts() const { return row_bytes() > longest_row_with_byte_count; }

    constexpr bool lacks_pad_bytes() const {
        return packing == without_pad_byte && pixel_size >= 24 && row_bytes() >= least_packed_row;
    }
    constexpr bool is_packed() const {
        return row_bytes() >= least_packed_row && packing != no_packing && !lacks_pad_bytes();
    }
};

inline constexpr field_table bitmap_fields{field{&pixel_map::row_word}, field{&pixel_map::bounds}};

inline constexpr field_table pixel_map_fields{
    filler{2},
    field{&pixel_map::packing},
    filler{4},
    field{&pixel_map::x_resolution},
    field{&pixel_map::y_resolution},
    field{&pixel_map::pixel_type},
    field{&pixel_map::pixel_size},
    field{&pixel_map::component_count},
    field{&pixel_map::component_size},
    filler{12},
};

/// Where the pixels go: it follows the colour table.
struct transfer {
    edges source{};
    edges destination{};
    uint16_t mode = 0;
};

inline constexpr field_table transfer_fields{field{&transfer::source}, field{&transfer::destination},
                                             field{&transfer::mode}};

/// Entries of a value and 16 bits each of red, green and blue follow.
struct color_table {
    uint32_t seed = 0;
    uint16_t flags = 0;
    uint16_t last_entry = 0;
};

inline constexpr field_table color_table_fields{field{&color_table::seed}, field{&color_table::flags},
                                                field{&color_table::last_entry}};

bool PCT_detect(filter_frame& frame, const_bytes start);
Result<page_info> PCT_info_get(filter_frame& frame);
Status PCT_read(filter_frame& frame);
Status PCT_write(filter_frame& frame);

}  // namespace qm::pict
