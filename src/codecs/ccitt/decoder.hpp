// Decoding a band of fax rows: a page, or a strip of one. No state lasts from one band to the next.
//
// Damage is tolerated as a fax machine would: a bad row is delivered as far as it goes, and where the data has EOLs the
// next row starts at the next one. When the data ends early, or the row store says stop, QM_WARN_END_OF_DATA is pushed
// with the rows decoded and the rows asked for, and the rest are delivered white. Only the stop is a failure.
#pragma once

#include "codecs/ccitt/byte_source.hpp"
#include "core/status.hpp"
#include "io/descriptor.hpp"
#include "quillmark/module/ccitt.h"

namespace qm {

struct ccitt_read_options {
    /// QM_CCITT_1D_PLAIN to QM_CCITT_G4, or QM_CCITT_IOCA_MMR. Aligned and unaligned EOLs are read alike.
    int32_t variant = QM_CCITT_G4;

    int32_t width = 0;  ///< at most 65,535 for one-dimensional data and Group 4
    int32_t rows = 0;
    int32_t first_row = 0;

    int32_t fill_order = QM_FILL_HIGH_BIT_FIRST;
    bool white_is_one = true;   ///< in the rows delivered
    bool eol_at_start = false;  ///< one-dimensional with EOLs: skip all that precedes the first

    /// The coded bytes in the stream; 0 for all there are. To two-dimensional Group 3 it is only a hint, and Group 4
    /// takes 1 as 0.
    uint32_t length = 0;
};

/// Decodes from the stream's position, which is anywhere behind the data afterwards. The bitmap has been announced.
Status CCITT_read(IO_descriptor& io, const ccitt_read_options& options);

/// The same for data that does not lie in the stream in one piece.
Status CCITT_read(IO_descriptor& io, const ccitt_read_options& options, ccitt::byte_source& data);

/// IOCA's uncompressed rows: whole bytes in which black is 1. They are delivered with white as 1, and missing data is
/// QM_ERR_PIXELS_READ. Only the geometry and the fill order of the options count.
Status ReadIOCA_raw(IO_descriptor& io, const ccitt_read_options& options, ccitt::byte_source& data);

}  // namespace qm
