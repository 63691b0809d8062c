// Reading IOCA, bare or inside MO:DCA; the first byte tells which.
#pragma once

#include "formats/frame/filter.hpp"

namespace qm::ioca {

Result<page_info> ioca_info_get(filter_frame& frame);
Status ioca_read(filter_frame& frame);
Result<tile_counts> ioca_tile_count_get(filter_frame& frame);

}  // namespace qm::ioca
