// Coding a band of fax rows: a page, or a strip of one.
#pragma once

#include <bit>

#include "core/status.hpp"
#include "image/header.hpp"
#include "io/descriptor.hpp"
#include "quillmark/module/ccitt.h"

namespace qm {

struct ccitt_write_options {
    int32_t variant = QM_CCITT_G4;  ///< any QM_CCITT_

    int32_t rows = 0;
    int32_t first_row = 0;

    int32_t fill_order = QM_FILL_HIGH_BIT_FIRST;
    bool white_is_one = true;  ///< in the rows fetched

    bool eol_at_start = false;  ///< QM_CCITT_1D and QM_CCITT_1D_ALIGNED
    bool no_last_eol = false;   ///< QM_CCITT_1D_ALIGNED
    bool end_marks = false;     ///< the RTC of Group 3; Group 4 and IBM MMR always end with theirs

    /// Two-dimensional Group 3: every k-th row is one-dimensional; with 0 or less, only the first.
    int32_t k = 2;

    /// Of the words of an IOCA or MO:DCA segment around the code, which are big-endian in the library's own files.
    std::endian segment_order = std::endian::big;
};

/// Fetches the rows and writes their code at the stream's position. `header` is that of the whole image, or tile. The
/// errors are those of WriteG4.
Status CCITT_write(IO_descriptor& io, const bitmap_header& header, const ccitt_write_options& options);

}  // namespace qm
