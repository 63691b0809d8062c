// The pixels along a straight line, for workers that read lines without the export's frame.
#pragma once

#include <cstdint>

#include "core/status.hpp"
#include "image/bitmap.hpp"

namespace qm {

/// Reads unpacked pixels from (x1, y1) toward (x2, y2), both moved into the bitmap, as many as `size` bytes hold.
/// Gives how many were read. Errors: QM_ERR_BIT_COUNT for 16 bits, QM_ERR_OUT_OF_LIMITS for a buffer too small for
/// one pixel or an empty bitmap.
Result<int32_t> iQM_DIB_line_get(const bitmap& pixels, int32_t x1, int32_t y1, int32_t x2, int32_t y2, void* target,
                                 int32_t size);

}  // namespace qm
