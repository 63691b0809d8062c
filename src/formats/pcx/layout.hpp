// PC Paintbrush images, alone in a file or as the pages of a DCX file.
#pragma once

#include "formats/frame/conventions.hpp"
#include "formats/frame/fields.hpp"
#include "formats/frame/filter.hpp"
#include "quillmark/tags.h"

namespace qm {

inline constexpr uint8_t pcx_manufacturer = 10;
inline constexpr uint8_t pcx_latest_version = 5;

/// The two high bits of a byte that holds a count.
inline constexpr uint8_t pcx_run_mark = 0xC0;
inline constexpr uint8_t pcx_longest_run = 0x3F;

/// An 8-bit image ends with a marker and 256 triples.
inline constexpr size_t pcx_trailer_size = 1 + 3 * max_indexed_colors;

struct PCX_header {
    uint8_t manufacturer = pcx_manufacturer;
    uint8_t version = pcx_latest_version;
    uint8_t encoding = 0;
    uint8_t bits = 0;  ///< per plane
    uint16_t left = 0, top = 0, right = 0, bottom = 0;
    int16_t x_resolution = 0, y_resolution = 0;
    std::array<uint8_t, 48> color_map{};
    uint8_t reserved = 0;
    uint8_t planes = 0;
    uint16_t bytes_per_line = 0;  ///< per plane
    uint16_t palette_kind = 1;
    int16_t screen_width = 0, screen_height = 0;
    std::array<uint8_t, 54> unused{};

    int32_t depth() const { return bits * planes; }
    size_t line_size() const { return size_t{bytes_per_line} * planes; }
};

inline constexpr field_table pcx_fields{
    field{&PCX_header::manufacturer, QM_TAG_PCX_MANUFACTURER, settable},
    field{&PCX_header::version, QM_TAG_PCX_VERSION, settable},
    field{&PCX_header::encoding, QM_TAG_PCX_ENCODING, settable},
    field{&PCX_header::bits, QM_TAG_PCX_BITS, settable},
    field{&PCX_header::left, QM_TAG_PCX_LEFT, settable},
    field{&PCX_header::top, QM_TAG_PCX_TOP, settable},
    field{&PCX_header::right, QM_TAG_PCX_RIGHT, settable},
    field{&PCX_header::bottom, QM_TAG_PCX_BOTTOM, settable},
    field{&PCX_header::x_resolution, QM_TAG_PCX_X_RESOLUTION, settable},
    field{&PCX_header::y_resolution, QM_TAG_PCX_Y_RESOLUTION, settable},
    field{&PCX_header::color_map, QM_TAG_PCX_COLOR_MAP, settable},
    field{&PCX_header::reserved, QM_TAG_PCX_RESERVED, settable},
    field{&PCX_header::planes, QM_TAG_PCX_PLANES, settable},
    field{&PCX_header::bytes_per_line, QM_TAG_PCX_BYTES_PER_LINE, settable},
    field{&PCX_header::palette_kind, QM_TAG_PCX_PALETTE_KIND, settable},
    field{&PCX_header::screen_width, QM_TAG_PCX_SCREEN_WIDTH, settable},
    field{&PCX_header::screen_height, QM_TAG_PCX_SCREEN_HEIGHT, settable},
    field{&PCX_header::unused, QM_TAG_PCX_FILLER, settable},
};

/// The image that begins at the stream's position and ends at the frame's offset `end`.
Result<page_info> pcx_page_describe(filter_frame& frame, int64_t end);
Status pcx_page_read(filter_frame& frame, int64_t end);

/// The image to be saved, if the format can hold it.
Result<bitmap_info> pcx_image_get(IO_descriptor& io);
Status pcx_page_write(IO_descriptor& io, bitmap_info image, bool is_coded);

}  // namespace qm
