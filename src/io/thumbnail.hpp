#pragma once

#include "image/image.hpp"
#include "io/descriptor.hpp"

namespace qm {

/// A reduced copy of what is being saved, for a writer to embed. A caller's callbacks are asked for every row.
Result<owned_image> IO_thumbnail_create(IO_descriptor& io, int32_t width, int32_t height);

}  // namespace qm
