// Changes of pixel format that lose no position: to more bits, to grey, and red for blue.
#pragma once

#include "image/image.hpp"
#include "quillmark/color.h"

namespace qm {

/// `mode` is a QM_PROMOTE_TO_.
Status iQM_IP_color_promote(image_record& image, int32_t mode);

Status iQM_IP_convert_to_gray(image_record& image);

/// The 8-bit grey form of an indexed or 24-bit bitmap. Progress counts the rows down.
Result<bitmap> gray_copy(const bitmap& source);

Status iQM_IP_swap_red_blue(image_record& image);

}  // namespace qm
