// A row as bit planes: each plane is a row of bits that holds one bit of every pixel. Here a pixel is a byte.
#pragma once

#include "core/bytes.hpp"

namespace qm {

/// Sets bit `bit` (0 to 7) of each pixel whose bit in `plane` is set. The plane has a bit for every pixel.
void merge_bit_plane(const_bytes plane, int32_t bit, bytes pixels);

/// The reverse. It fills the bytes of `plane` that the pixels reach, the last one with zeros.
void split_bit_plane(const_bytes pixels, int32_t bit, bytes plane);

/// Between a row of any depth and a byte for each of its pixels, as many as `indices` has. The low bits are kept.
void unpack_index_row(const_bytes row, int32_t bits, bytes indices);
void pack_index_row(const_bytes indices, int32_t bits, bytes row);

}  // namespace qm
