// Bitonal pages and coded bits, written out as text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/images.hpp"

namespace qm::test {

/// Rows of '.' for white and '#' for black.
using page = std::vector<std::string>;

/// Blobs that drift from row to row, so that every mode and long and short runs occur.
page sample_page(int32_t width, int32_t height, uint32_t seed = 1);

/// White is 1.
image image_of(const page& rows, form kind = run_lists);

/// What a 1-bit image shows, by its palette.
page page_of(HQUIL source);

/// '0' and '1', with blanks anywhere; zeros fill the last byte.
byte_vector packed(std::string_view digits);

byte_vector with_reversed_bits(byte_vector data);

}  // namespace qm::test
