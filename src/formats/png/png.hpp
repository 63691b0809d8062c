#pragma once

#include "formats/frame/filter.hpp"

namespace qm::png {

Result<page_info> PNG_info_get(filter_frame& frame);
Status PNG_read(filter_frame& frame);

/// The compression argument plays no part: PNG has only one.
Status PNG_write(filter_frame& frame);

}  // namespace qm::png
