// Decodes the scans of a frame into rows. The state holds the frame header and the tables read so far.
#pragma once

#include "codecs/jpeg/row_output.hpp"
#include "codecs/jpeg/segment_reader.hpp"

namespace qm::jpeg {

// Both begin after the first scan's header. A frame that comes in one scan is delivered as it is decoded; any other is
// held whole.
Status JPG_sequential_read(stream_input& input, JPG_state& state, const scan_header& first_scan,
                           const color_model& model, const row_target& target);
Status JPG_lossless_read(stream_input& input, JPG_state& state, const scan_header& first_scan, const color_model& model,
                         const row_target& target);

/// Begins after the frame header, and stops after `scan_limit` scans unless that is 0. What was decoded before a scan
/// failed is still delivered: the result tells whether all rows were, and `scan_failure` whether a scan failed.
Status JPG_progressive_read(stream_input& input, JPG_state& state, uint32_t scan_limit, const color_model& model,
                            const row_target& target, Status& scan_failure);

/// Sequential data without any header, as in the strips of TIFF 6.0 section 22. They hold all components, and
/// component i has the Huffman tables i. The processor-extension setting does not apply.
Status JPG_bare_scan_read(stream_input& input, const JPG_state& state, const color_model& model,
                          const row_target& target);

}  // namespace qm::jpeg
