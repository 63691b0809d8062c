// Decoding one row. Whatever the data holds, the row that comes out is sound; what a damaged one is worth is for the
// caller to say.
#pragma once

#include "codecs/ccitt/bit_reader.hpp"
#include "codecs/ccitt/change_row.hpp"

namespace qm::ccitt {

/// Where and why a row ended. If it ended early, its rest has the colour of the run in progress.
struct row_end {
    enum reason_type : uint8_t {
        complete,
        zeros,  ///< the first zeros of an EOL have been read in place of a code
        damaged,
        end_of_data,
    };

    reason_type reason;
    int32_t column;
};

/// Modified Huffman: T.4, 4.1.
row_end decode_1d_row(bit_reader& reader, change_row& row);

/// Modified READ: T.4, 4.2. It reads past codes that make no sense, so a row never ends as damaged.
row_end decode_2d_row(bit_reader& reader, row_pair& rows);

/// The same codes under T.6, where one that makes no sense ends the row.
row_end decode_g4_row(bit_reader& reader, row_pair& rows);

}  // namespace qm::ccitt
