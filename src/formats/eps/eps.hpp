// Encapsulated PostScript: a program that draws one image, optionally behind a binary header that points to a TIFF
// screen preview. The reader loads only the preview.
#pragma once

#include <cstdint>

#include "formats/frame/filter.hpp"
#include "os/option_blocks.hpp"

namespace qm {

enum : uint32_t { EPS_fit_page = 1, EPS_actual_size = 2, EPS_given_resolution = 3 };
enum : uint32_t { EPS_binary = 1, EPS_ascii85 = 2, EPS_hexadecimal = 3 };

/// The binary header: its magic, then seven little-endian words.
inline constexpr uint32_t EPS_magic = 0xC6D3D0C5;
inline constexpr int64_t EPS_header_size = 32;
enum : int64_t {
    EPS_text_start = 4,
    EPS_text_length = 8,
    EPS_metafile_start = 12,
    EPS_metafile_length = 16,
    EPS_tiff_start = 20,
    EPS_tiff_length = 24,
    EPS_checksum = 28,
};

Status EPS_page_save(filter_frame& frame);

}  // namespace qm
