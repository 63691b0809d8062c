#pragma once

#include "image/image.hpp"

namespace qm {

/// An image of zeros in one of the storage forms that callers may ask for.
Result<owned_image> create_blank_image(int32_t width, int32_t height, int32_t bits,
                                       uint32_t storage = QM_STORAGE_PLAIN);

}  // namespace qm
