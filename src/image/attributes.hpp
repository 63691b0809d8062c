#pragma once

#include "image/image.hpp"

namespace qm {

/// Whether every colour that the bitmap can show is grey; never for 1, 16 and 32 bits. At 8 bits entry i must be grey
/// i.
bool iQM_image_is_gray(const bitmap_view& pixels);

constexpr bool is_orientation(int32_t value) {
    return value >= QM_ORIENTATION_TOP_LEFT && value <= QM_ORIENTATION_LEFT_BOTTOM;
}

/// Gives the image an alpha image to own, or none, and deletes the one it had.
Status iQM_image_alpha_set(image_record& image, HQUIL alpha);

}  // namespace qm
