#pragma once

#include "formats/tiff/directory.hpp"
#include "image/header.hpp"
#include "quillmark/module/tiff.h"

namespace qm::tiff {

static_assert(!has_32_bit_pointers || sizeof(QM_TIF_info) == 144);

/// The rows of one strip.
struct row_range {
    int32_t first = 0;
    int32_t count = 0;

    int32_t end() const { return first + count; }
};

/// A page being read or written: the record that modules see, and what its pointers lead to.
struct TIF_info : QM_TIF_info {
    TIF_info() : QM_TIF_info{.directory = &tags, .smallest_sample = UINT16_MAX, .largest_sample_bits = 8} {}
    TIF_info(const TIF_info&) = delete;
    TIF_info& operator=(const TIF_info&) = delete;

    std::span<const uint16_t> sample_bits() const { return {bits_per_sample, samples_per_pixel}; }
    bool has_planes() const { return planar_configuration == planar && samples_per_pixel > 1; }
    size_t plane_count() const { return has_planes() ? samples_per_pixel : 1; }

    /// The bytes of a row with all its samples, and of one as a plane stores it.
    uint64_t row_size() const { return pixel_bytes(width, pixel_bits); }
    uint64_t stored_row_size(size_t plane) const {
        return has_planes() ? pixel_bytes(width, bits_per_sample[plane]) : row_size();
    }

    /// The last strip takes what is left. A strip past the page has no rows.
    row_range rows_of(uint32_t strip) const {
        const uint64_t first = std::min<uint64_t>(uint64_t{strip} * rows_per_strip, length);
        const uint64_t end =
            strip + 1 == strips_per_image ? length : std::min<uint64_t>(first + rows_per_strip, length);
        return {static_cast<int32_t>(first), static_cast<int32_t>(end - first)};
    }

    /// Where a strip of a plane, or of the current tile, stands among the offsets and byte counts.
    uint64_t strip_index(size_t plane, uint32_t strip) const {
        return first_tile + uint64_t{strips_per_plane} * plane + strip;
    }

    TIF_tag_dir tags;
    buffer<uint32_t> all_offsets;
    buffer<uint32_t> all_byte_counts;  ///< as many, or none
};

}  // namespace qm::tiff
