// Truevision TGA, with the footer and the extension area of its version 2.0.
#pragma once

#include "formats/frame/conventions.hpp"
#include "formats/frame/fields.hpp"
#include "formats/frame/filter.hpp"
#include "os/option_blocks.hpp"

namespace qm {

/// Image types. The last is added to the others.
enum : uint8_t { tga_color_mapped = 1, tga_true_color = 2, tga_gray = 3, tga_run_length = 8 };

/// Bits of the descriptor.
enum : uint8_t { tga_alpha_bits = 0x0F, tga_right_to_left = 0x10, tga_top_down = 0x20 };

/// The first byte of a packet holds its count less one, and this bit if it is a run.
inline constexpr uint8_t tga_run_mark = 0x80;
inline constexpr size_t tga_longest_packet = 128;

struct tga_header {
    uint8_t id_length = 0;
    uint8_t map_type = 0;
    uint8_t type = 0;
    uint16_t map_first = 0, map_length = 0;
    uint8_t map_bits = 0;
    uint16_t width = 0, height = 0;
    uint8_t depth = 0;
    uint8_t descriptor = 0;

    int32_t kind() const { return type & ~tga_run_length; }
    bool is_coded() const { return type & tga_run_length; }
    size_t pixel_size() const { return (depth + 7U) / 8; }
    size_t line_size() const { return depth == 1 ? (width + 7U) / 8 : width * pixel_size(); }
};

inline constexpr field_table tga_fields{
    field{&tga_header::id_length},
    field{&tga_header::map_type},
    field{&tga_header::type},
    field{&tga_header::map_first},
    field{&tga_header::map_length},
    field{&tga_header::map_bits},
    filler{4},  // the origin
    field{&tga_header::width},
    field{&tga_header::height},
    field{&tga_header::depth},
    field{&tga_header::descriptor},
};

/// The pixel aspect ratio serves as the resolution, in dots per inch.
struct tga_extension {
    uint16_t size = 0;
    std::array<char, 41> software{};
    uint16_t version = 0;
    uint8_t version_letter = 0;
    uint16_t x_resolution = 0, y_resolution = 0;
    uint8_t attributes_type = 0;
};

inline constexpr field_table tga_extension_fields{
    field{&tga_extension::size},
    filler{424},  // author, comments, date and job
    field{&tga_extension::software},
    field{&tga_extension::version},
    field{&tga_extension::version_letter},
    filler{4},  // key colour
    field{&tga_extension::x_resolution},
    field{&tga_extension::y_resolution},
    filler{16},  // gamma, and the offsets of three tables
    field{&tga_extension::attributes_type},
};

inline constexpr std::array<char, 18> TGA_signature{"TRUEVISION-XFILE."};

struct tga_footer {
    uint32_t extension_offset = 0;
    std::array<char, 18> signature{};
};

inline constexpr field_table tga_footer_fields{
    field{&tga_footer::extension_offset},
    filler{4},  // the offset of the developer directory
    field{&tga_footer::signature},
};

bool TGA_detect(filter_frame& frame, const_bytes start);
Result<page_info> TGA_info_get(filter_frame& frame);
Status TGA_read(filter_frame& frame);
Status TGA_write(filter_frame& frame);

}  // namespace qm
