/*
 * Holds the settings with which a caller steers how TIFF pages are read and written, in one plain
 * block of fixed layout.
 */
#pragma once

#include <cstdint>

namespace qm {

/// The filter's option block; see the QM_CONTROL_TIFF_ codes.
struct TIF_option_block {
    char date_time[20];
    char document_name[256];
    int32_t directory_first;
    uint16_t layout;
    uint32_t strip_size;
    uint32_t strip_count;
    uint32_t tile_width, tile_length;
    uint32_t tiles_across, tiles_down;
    int32_t big_endian;
    int32_t photometric;
    int32_t planar;
    uint16_t fill_order;
    int32_t class_f;
    int32_t stretch_gray16;
    int32_t assumed_compression;
    int32_t new_jpeg;
    int32_t palette_as_gray;
    uint32_t subfile_type;
    int32_t page_number;
};

// A field added or widened stops the build here unless the block stays at 352 bytes.
static_assert(sizeof(TIF_option_block) == 352);

}  // namespace qm
