#pragma once

#include "image/image.hpp"

namespace qm {

/// The image's table for showing 16-bit grey. An image without one is given the table i >> 8.
Result<bytes> gray16_table_get(image_record& image);

/// Copies QM_LUT16_SIZE bytes, or removes the table for null and for any other address where so many cannot be read.
Status gray16_table_set(image_record& image, const uint8_t* table);

}  // namespace qm
