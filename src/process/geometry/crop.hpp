#pragma once

#include "image/image.hpp"
#include "image/rect.hpp"

namespace qm {

/// A working rectangle of a bitmap as a bitmap of its own, with a progress report after each row.
Result<bitmap> cropped_copy(const bitmap& source, const rect& area);

Status iQM_IP_crop(image_record& image, const rect* area);

}  // namespace qm
