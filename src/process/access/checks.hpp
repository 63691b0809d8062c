// What the exports of pixel access test before they touch a pixel.
#pragma once

#include "image/image.hpp"
#include "image/rect.hpp"

namespace qm {

/// QM_ERR_RUN_LISTS for an image that cannot be written pixel by pixel.
Status require_packed_rows(const image_record& image, std::source_location where = std::source_location::current());

/// QM_ERR_OUT_OF_LIMITS unless `count` columns from x on, in the rows from y1 to y2, lie inside the bitmap.
Status require_inside(const bitmap_view& pixels, int32_t x, int32_t count, int32_t y1, int32_t y2,
                      std::source_location where = std::source_location::current());

/// QM_ERR_OUT_OF_LIMITS unless the mode is packed or unpacked.
Status require_buffer_mode(int32_t mode, std::source_location where = std::source_location::current());

/// The bytes from one row of a caller's buffer to the next, or nothing for an unknown mode.
std::optional<size_t> buffer_stride(int32_t width, int32_t bits, int32_t mode);

/// Move a segment in either mode.
void segment_to_buffer(const bitmap& pixels, const row_segment& segment, void* target, int32_t mode);
void segment_from_buffer(const bitmap_view& pixels, const row_segment& segment, const void* source, int32_t mode);

}  // namespace qm
