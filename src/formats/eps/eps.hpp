// Encapsulated PostScript: a program that draws one image, optionally behind a binary header that points to a TIFF
// screen preview. The reader loads only the preview.
#pragma once

#include <cstdint>

#include "formats/frame/filter.hpp"
#include "os/option_blocks.hpp"

namespace qm {

enum : uint32_t { eps_fit_page = 1, eps_actual_size = 2, eps_given_resolution = 3 };
enum : uint32_t { eps_binary = 1, eps_ascii85 = 2, eps_hexadecimal = 3 };

/// The binary header: its magic, then seven little-endian words.
inline constexpr uint32_t eps_magic = 0xC6D3D0C5;
inline constexpr int64_t eps_header_size = 32;
enum : int64_t {
    eps_text_start = 4,
    eps_text_length = 8,
    eps_metafile_start = 12,
    eps_metafile_length = 16,
    eps_tiff_start = 20,
    eps_tiff_length = 24,
    eps_checksum = 28,
};

Status EPS_page_save(filter_frame& frame);

}  // namespace qm
