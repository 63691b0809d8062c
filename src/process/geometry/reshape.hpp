// What the operations that give an image another size or shape have in common.
#pragma once

#include "image/bitmap.hpp"

namespace qm {

/// A blank bitmap of another size in the given storage, with the source's depth, palette, masks and resolution. 16-bit
/// grey gets the source's first mask three times. For fill::none see bitmap::create().
Result<bitmap> reshaped_bitmap(const bitmap& source, int32_t width, int32_t height, uint32_t storage,
                               fill rows = fill::zeros);

/// The same in the source's storage, except that plain 32-bit pixels are taken to be CMYK.
Result<bitmap> reshaped_bitmap(const bitmap& source, int32_t width, int32_t height);

/// A finished packed result, as run lists if the source is held so.
Result<bitmap> held_like(const bitmap_view& source, bitmap result);

/// The pixel value of a caller's background, which may be null.
uint32_t background_value(const void* background, int32_t bits);

}  // namespace qm
