// The workers of the filters that effects are made from. A null area is the whole image.
#pragma once

#include "image/image.hpp"
#include "image/rect.hpp"
#include "quillmark/filters.h"

namespace qm {

Status iQM_IP_smooth(image_record& image, const rect* area, int32_t level);
Status iQM_IP_edge_map(image_record& image, const rect* area, int32_t method);

}  // namespace qm
