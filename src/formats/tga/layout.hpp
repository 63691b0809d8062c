// Truevision TGA, with the footer and the extension area of its version 2.0.
#pragma once

#include "formats/frame/conventions.hpp"
#include "formats/frame/fields.hpp"
#include "formats/frame/filter.hpp"
#include "os/option_blocks.hpp"

namespace qm {

/// Image types. The last is added to the others.
enum : uint8_t { TGA_color_mapped = 1, TGA_true_color = 2, TGA_gray = 3, TGA_run_length = 8 };

/// Bits of the descriptor.
enum : uint8_t { TGA_alpha_bits = 0x0F, TGA_right_to_left = 0x10, TGA_top_down = 0x20 };

/// The first byte of a packet holds its count less one, and this bit if it is a run.
inline constexpr uint8_t TGA_run_mark = 0x80;
inline constexpr size_t TGA_longest_packet = 128;

struct TGA_header {
    uint8_t id_length = 0;
    uint8_t map_type = 0;
    uint8_t type = 0;
    uint16_t map_first = 0, map_length = 0;
    uint8_t map_bits = 0;
    uint16_t width = 0, height = 0;
    uint8_t depth = 0;
    uint8_t descriptor = 0;

    int32_t kind() const { return type & ~TGA_run_length; }
    bool is_coded() const { return type & TGA_run_length; }
    size_t pixel_size() const { return (depth + 7U) / 8; }
    size_t line_size() const { return depth == 1 ? (width + 7U) / 8 : width * pixel_size(); }
};

inline constexpr field_table TGA_fields{
    field{&TGA_header::id_length},
    field{&TGA_header::map_type},
    field{&TGA_header::type},
    field{&TGA_header::map_first},
    field{&TGA_header::map_length},
    field{&TGA_header::map_bits},
    filler{4},  // the origin
    field{&TGA_header::width},
    field{&TGA_header::height},
    field{&TGA_header::depth},
    field{&TGA_header::descriptor},
};

/// The pixel aspect ratio serves as the resolution, in dots per inch.
struct TGA_extension {
    uint16_t size = 0;
    std::array<char, 41> software{};
    uint16_t version = 0;
    uint8_t version_letter = 0;
    uint16_t x_resolution = 0, y_resolution = 0;
    uint8_t attributes_type = 0;
};

inline constexpr field_table TGA_extension_fields{
    field{&TGA_extension::size},
    filler{424},  // author, comments, date and job
    field{&TGA_extension::software},
    field{&TGA_extension::version},
    field{&TGA_extension::version_letter},
    filler{4},  // key colour
    field{&TGA_extension::x_resolution},
    field{&TGA_extension::y_resolution},
    filler{16},  // gamma, and the offsets of three tables
    field{&TGA_extension::attributes_type},
};

inline constexpr std::array<char, 18> TGA_signature{"TRUEVISION-XFILE."};

struct TGA_footer {
    uint32_t extension_offset = 0;
    std::array<char, 18> signature{};
};

inline constexpr field_table TGA_footer_fields{
    field{&TGA_footer::extension_offset},
    filler{4},  // the offset of the developer directory
    field{&TGA_footer::signature},
};

bool TGA_detect(filter_frame& frame, const_bytes start);
Result<page_info> TGA_info_get(filter_frame& frame);
Status TGA_read(filter_frame& frame);
Status TGA_write(filter_frame& frame);

}  // namespace qm
