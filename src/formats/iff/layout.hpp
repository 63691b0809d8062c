// Interleaved bitmaps (EA IFF 85, ILBM): a FORM of chunks, whose BODY holds each row as a row of bits per plane.
#pragma once

#include "formats/frame/fields.hpp"
#include "formats/frame/filter.hpp"
#include "quillmark/tags.h"

namespace qm::iff {

inline constexpr uint32_t FORM = four_letters("FORM"), ILBM = four_letters("ILBM"), BMHD = four_letters("BMHD"),
                          CMAP = four_letters("CMAP"), CAMG = four_letters("CAMG"), BODY = four_letters("BODY");

/// A chunk's id and size.
inline constexpr int64_t chunk_header_size = 8;

enum compression_kind : uint8_t { uncompressed = 0, byte_run = 1 };

/// The masking value of a file with one more plane in every row.
inline constexpr uint8_t has_mask_plane = 1;

enum display_mode_bit : uint32_t { extra_half_bright = 0x80, hold_and_modify = 0x800 };

/// The BMHD chunk, and the word of the CAMG chunk.
struct IFF_header {
    uint16_t width = 0;
    uint16_t height = 0;
    int16_t x = 0;
    int16_t y = 0;
    uint8_t planes = 0;
    uint8_t masking = 0;
    uint8_t compression = uncompressed;
    uint16_t transparent_color = 0;
    uint8_t x_aspect = 0;
    uint8_t y_aspect = 0;
    uint16_t page_width = 0;
    uint16_t page_height = 0;
    uint32_t display_mode = 0;
};

inline constexpr field_table bmhd_fields{
    field{&IFF_header::width, QM_TAG_IFF_WIDTH, settable},
    field{&IFF_header::height, QM_TAG_IFF_HEIGHT, settable},
    field{&IFF_header::x, QM_TAG_IFF_X, settable},
    field{&IFF_header::y, QM_TAG_IFF_Y, settable},
    field{&IFF_header::planes, QM_TAG_IFF_PLANES, settable},
    field{&IFF_header::masking, QM_TAG_IFF_MASKING, settable},
    field{&IFF_header::compression, QM_TAG_IFF_COMPRESSION, settable},
    filler{1},
    field{&IFF_header::transparent_color, QM_TAG_IFF_TRANSPARENT_COLOR, settable},
    field{&IFF_header::x_aspect, QM_TAG_IFF_X_ASPECT, settable},
    field{&IFF_header::y_aspect, QM_TAG_IFF_Y_ASPECT, settable},
    field{&IFF_header::page_width, QM_TAG_IFF_PAGE_WIDTH, settable},
    field{&IFF_header::page_height, QM_TAG_IFF_PAGE_HEIGHT, settable},
};

inline constexpr auto tagged_fields =
    bmhd_fields.followed_by(field{&IFF_header::display_mode, QM_TAG_IFF_DISPLAY_MODE, settable});

/// Padded to 16 bits.
constexpr size_t plane_row_size(size_t width) { return (width + 15) / 16 * 2; }

bool IFF_detect(const_bytes start);
Result<page_info> IFF_info_get(filter_frame& frame);
Result<int32_t> IFF_page_count_get(filter_frame& frame);
Status IFF_read(filter_frame& frame);
Status IFF_write(filter_frame& frame);

/// Decodes a BODY from the stream's position on, after IO_DIB_create().
Status IFF_raster_read(IO_descriptor& io, const IFF_header& header, const bitmap_info& image);

/// The planes of a hold-and-modify image that hold a value; the next two say what it is for.
constexpr int32_t ham_data_planes(const IFF_header& header) { return header.planes == 8 ? 6 : 4; }

}  // namespace qm::iff
