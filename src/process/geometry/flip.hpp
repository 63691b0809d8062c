#pragma once

#include "image/image.hpp"
#include "quillmark/geometry.h"

namespace qm {

/// `direction` is a QM_FLIP_.
Status iQM_IP_flip(image_record& image, int32_t direction);

/// Both flips in one pass, without telling the hooks.
Status turn_half(image_record& image);

}  // namespace qm
