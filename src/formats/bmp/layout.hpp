// What a BMP file has around its packed bitmap, and the info headers of OS/2.
#pragma once

#include "formats/bmp/packed.hpp"
#include "formats/frame/filter.hpp"
#include "os/option_blocks.hpp"

namespace qm {

// The two-byte types at the start of a file, as numbers read in little-endian order: "B" is 0x42
// and "M" is 0x4D, which makes 0x4D42.
inline constexpr uint16_t bmp_file_type = 0x4D42;   // "BM"
inline constexpr uint16_t bmp_array_type = 0x4142;  // "BA"

struct bmp_file_header {
    uint16_t type = bmp_file_type;
    uint32_t file_size = 0;
    uint32_t data_offset = 0;
};

// Maps the header field by field, so padding inside bmp_file_header does not matter. In the file
// it takes 2 + 4 + 4 skipped + 4 = 14 bytes, with data_offset at byte 10.
inline constexpr field_table bmp_file_fields{
    field{&bmp_file_header::type},
    field{&bmp_file_header::file_size},
    filler{4},
    field{&bmp_file_header::data_offset},
};

/// The 12-byte header.
struct bmp_core_info {
    uint32_t size = 0;
    int16_t width = 0;
    int16_t height = 0;
    uint16_t planes = 1;
    uint16_t bits = 0;
};

// 4 + 2 + 2 + 2 + 2 = 12 bytes, the value of core_header.
inline constexpr field_table bmp_core_fields{
    field{&bmp_core_info::size, QM_TAG_BMP_HEADER_SIZE}, field{&bmp_core_info::width, QM_TAG_BMP_WIDTH},
    field{&bmp_core_info::height, QM_TAG_BMP_HEIGHT},    field{&bmp_core_info::planes, QM_TAG_BMP_PLANES},
    field{&bmp_core_info::bits, QM_TAG_BMP_BITS},
};

/// The 64-byte header.
struct bmp_os2_info : DIB_info {
    uint16_t units = 0;
    uint16_t recording = 0;
    uint16_t rendering = 0;
    uint32_t size1 = 0;
    uint32_t size2 = 0;
    uint32_t color_encoding = 0;
    uint32_t identifier = 0;
};

// Adds 24 bytes to the 40 of DIB_info_fields, which makes os2_header. The entries stand in file
// order, so the filler has to stay between units and recording.
inline constexpr auto bmp_os2_fields = DIB_info_fields.followed_by(
    field{&bmp_os2_info::units, QM_TAG_BMP_UNITS, settable}, filler{2},
    field{&bmp_os2_info::recording, QM_TAG_BMP_RECORDING, settable},
    field{&bmp_os2_info::rendering, QM_TAG_BMP_RENDERING, settable},
    field{&bmp_os2_info::size1, QM_TAG_BMP_SIZE_1, settable}, field{&bmp_os2_info::size2, QM_TAG_BMP_SIZE_2, settable},
    field{&bmp_os2_info::color_encoding, QM_TAG_BMP_COLOR_ENCODING, settable},
    field{&bmp_os2_info::identifier, QM_TAG_BMP_IDENTIFIER, settable});

// The first field of an info header holds one of these and decides how the rest is read. Of the
// 124 bytes, the first 40 are laid out as under windows_header.
enum bmp_header_size : uint32_t { core_header = 12, windows_header = 40, os2_header = 64, windows5_header = 124 };

bool BMP_detect(const_bytes start);
Result<page_info> BMP_info_get(filter_frame& frame);
Result<int32_t> BMP_page_count_get(filter_frame& frame);
Status BMP_read(filter_frame& frame);
Status BMP_write(filter_frame& frame);

}  // namespace qm
