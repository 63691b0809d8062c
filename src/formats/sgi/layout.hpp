// SGI image files: a header, then one plane per channel, each from the bottom row up. Coded rows are found through a
// table of offsets and a table of lengths, which follow the header.
#pragma once

#include "formats/frame/fields.hpp"
#include "formats/frame/filter.hpp"
#include "quillmark/tags.h"

namespace qm::sgi {

inline constexpr uint16_t magic_number = 474;

enum storage_kind : uint8_t { verbatim = 0, run_length = 1 };
enum dimension_kind : uint16_t { one_row = 1, one_plane = 2, several_planes = 3 };
enum color_map_kind : uint32_t { normal = 0, dithered = 1, color_map_only = 3 };

/// A packet's first byte is a count and this flag. Without the flag one byte follows, to be repeated.
inline constexpr uint8_t literal_flag = 0x80;
inline constexpr size_t longest_packet = 0x7F;

/// Two bytes for each pixel, and the count 0 that ends the row.
constexpr size_t longest_coded_row(size_t width) { return 2 * width + 1; }

struct SGI_header {
    uint16_t magic = magic_number;
    uint8_t storage = verbatim;
    uint8_t bytes_per_channel = 1;
    uint16_t dimension = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t channels = 0;
    uint32_t minimum = 0;
    uint32_t maximum = UINT8_MAX;
    std::array<uint8_t, 4> reserved_1{};
    std::array<char, 80> name{"no name"};
    uint32_t color_map = normal;
    std::array<uint8_t, 404> reserved_2{};
};

inline constexpr field_table header_fields{
    field{&SGI_header::magic, QM_TAG_SGI_MAGIC, settable},
    field{&SGI_header::storage, QM_TAG_SGI_STORAGE, settable},
    field{&SGI_header::bytes_per_channel, QM_TAG_SGI_BYTES_PER_CHANNEL, settable},
    field{&SGI_header::dimension, QM_TAG_SGI_DIMENSION, settable},
    field{&SGI_header::width, QM_TAG_SGI_WIDTH, settable},
    field{&SGI_header::height, QM_TAG_SGI_HEIGHT, settable},
    field{&SGI_header::channels, QM_TAG_SGI_CHANNELS, settable},
    field{&SGI_header::minimum, QM_TAG_SGI_MINIMUM, settable},
    field{&SGI_header::maximum, QM_TAG_SGI_MAXIMUM, settable},
    field{&SGI_header::reserved_1, QM_TAG_SGI_RESERVED_1, settable, QM_TAG_UNTYPED},
    field{&SGI_header::name, QM_TAG_SGI_NAME, settable, QM_TAG_UNTYPED},
    field{&SGI_header::color_map, QM_TAG_SGI_COLOR_MAP, settable},
    field{&SGI_header::reserved_2, QM_TAG_SGI_RESERVED_2, settable, QM_TAG_UNTYPED},
};

inline constexpr int64_t header_size = header_fields.size();

bool SGI_detect(const_bytes start);
Result<page_info> SGI_info_get(filter_frame& frame);
Status SGI_read(filter_frame& frame);
Status SGI_write(filter_frame& frame);

}  // namespace qm::sgi
