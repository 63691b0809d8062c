// Coding one row, without the marks around it.
#pragma once

#include "codecs/ccitt/bit_writer.hpp"
#include "codecs/ccitt/change_row.hpp"

namespace qm::ccitt {

/// No coding of the current row takes more bytes.
uint64_t coded_size_limit(const row_pair& rows);

/// Modified Huffman: T.4, 4.1.
void encode_1d_row(bit_writer& writer, const change_row& row);

/// Modified READ: T.4, 4.2, and T.6.
void encode_2d_row(bit_writer& writer, const row_pair& rows);

}  // namespace qm::ccitt
