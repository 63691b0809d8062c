#pragma once

#include "formats/frame/filter.hpp"

namespace qm::ioca {

/// One bare segment, at the stream's position.
Status ioca_write(filter_frame& frame);

/// One more page for the document that starts the stream, or a new document. A failure leaves the earlier pages as
/// they were.
Status modca_write(filter_frame& frame);

}  // namespace qm::ioca
