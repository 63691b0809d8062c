// Creating an image from a bitmap block, which is a load from memory.
#pragma once

#include "image/image.hpp"

namespace qm {

/// A new image with the pixels of a block of packed rows (QM_STORAGE_PLAIN or QM_STORAGE_GRAY16, else
/// QM_ERR_IMAGE_FORMAT), loaded as a file in memory would be, load options included. The block stays the caller's.
Result<owned_image> image_from_block(const bitmap_header& block);

}  // namespace qm
