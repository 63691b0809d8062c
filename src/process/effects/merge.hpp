#pragma once

#include "image/image.hpp"
#include "image/rect.hpp"
#include "quillmark/combine.h"

namespace qm {

/// QM_IP_merge without a region.
Status iQM_IP_arithmetic_merge(image_record& target, const image_record& source, const rect* source_area, int32_t x,
                               int32_t y, int32_t operation);

/// The same with QM_ARITH_COPY, for two images of any one depth. Indices are copied whatever the palettes say, except
/// at 1 bit.
Status ARITH_copy(image_record& target, const image_record& source, const rect* source_area, int32_t x, int32_t y);

}  // namespace qm
