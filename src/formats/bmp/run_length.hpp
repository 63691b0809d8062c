// The run-length coding of 4-bit and 8-bit bitmaps: pairs of a count and a value, where a count of 0 is an escape.
#pragma once

#include "io/buffered.hpp"

namespace qm {

/// The second byte of an escape. Any other value counts the pixels of a literal.
enum rle_escape : uint8_t { end_of_line = 0, end_of_bitmap = 1, delta = 2 };

/// Code the pixels of a row, without the escape that ends it.
void BMP_rle8_row_encode(const_bytes pixels, buffered_writer& out);

/// These are unpacked to a byte each.
void BMP_rle4_row_encode(const_bytes pixels, buffered_writer& out);

}  // namespace qm
