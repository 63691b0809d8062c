// Rectangles of a bitmap. They lie inside it, and whatever writes needs packed rows.
#pragma once

#include <span>

#include "process/access/segments.hpp"
#include "quillmark/pixels.h"

namespace qm {

/// Pixel values whose every byte is the statistic of that byte over the area. The mean is truncated.
uint32_t DIB_area_min_get(const bitmap& pixels, const rect& area);
uint32_t DIB_area_max_get(const bitmap& pixels, const rect& area);
uint32_t DIB_area_mean_get(const bitmap& pixels, const rect& area);

uint32_t DIB_area_centre_pixel_get(const bitmap& pixels, const rect& area);

void DIB_area_fill(const bitmap_view& pixels, const rect& area, uint32_t value);

/// What each order does to a square; other shapes are read and written in the same sequence.
enum class pixel_order : int32_t { unchanged = 0, anti_transposed = 1, mirrored = 2, transposed = 3 };

/// `work` has room for the area's pixels. An unknown order changes nothing.
void DIB_area_pixels_reorder(const bitmap& pixels, const rect& area, pixel_order order, std::span<uint32_t> work);

struct pixel_offset {
    int32_t x, y;
};

/// Reverses the order of the pixels along a path, which is given from the area's top left corner.
void DIB_area_pixels_reverse_path(const bitmap& pixels, const rect& area, std::span<const pixel_offset> path);

/// Calls `visit(value)` for each pixel of a segment, in either storage.
template <class Visit>
void for_each_pixel(const bitmap& pixels, const row_segment& segment, Visit&& visit) {
    if (pixels.has_runs()) {
        return for_each_run_in(pixels, segment, [&](int32_t first, int32_t end, bool bit) {
            for (int32_t x = first; x < end; ++x) visit(uint32_t{bit});
        });
    }
    with_depth(pixels.bits(), [&]<int Bits>() {
        const pixel_row<Bits> row(pixels.row(segment.row));
        for (int32_t i = 0; i < segment.count; ++i) visit(row.get(segment.column + i));
    });
}

/// The same for an area, row by row from the top.
template <class Visit>
void for_each_pixel(const bitmap& pixels, const rect& area, Visit&& visit) {
    for (int32_t i = 0; i < rect_height(area); ++i) for_each_pixel(pixels, segment_of(area, i), visit);
}

}  // namespace qm
