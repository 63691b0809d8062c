// The reductions that bring a pasted image down to the depth of its target.
#pragma once

#include "image/image.hpp"

namespace qm {

/// `palette` is null or has 16 entries.
Status iQM_IP_color_reduce_bayer(image_record& image, uint32_t bits, const palette_entry* palette);
Status iQM_IP_color_reduce_diffuse(image_record& image, uint32_t bits, uint32_t threshold,
                                   const palette_entry* palette);

}  // namespace qm
