// Rows become columns. The source is taken in bands of rows, so that both bitmaps are touched a few cache lines at a
// time.
#pragma once

#include <span>

#include "image/bitmap.hpp"

namespace qm {

inline constexpr int32_t transposed_band_size = 256;

/// Writes up to transposed_band_size packed rows into the result's columns from `first` on, which is a multiple of that
/// size. Each row has as many pixels as the result has rows, and runs down its column, or with `runs_upward` up.
void transpose_rows(std::span<const uint8_t* const> rows, const bitmap_view& result, int32_t first, bool runs_upward);

}  // namespace qm
