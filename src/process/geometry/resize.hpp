#pragma once

#include "image/image.hpp"
#include "quillmark/geometry.h"

namespace qm {

inline constexpr int32_t middle_threshold = 50;

struct resize_request {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t method = QM_RESIZE_REPLICATE;
    int32_t threshold = middle_threshold;
    const void* background = nullptr;  ///< a caller's pixel, for QM_RESIZE_BACKGROUND
};

Status iQM_IP_resize(image_record& image, const resize_request& request);

/// The source changes only in that a 16-bit grey one is given its display table.
Result<owned_image> iQM_IP_thumbnail_create(image_record& source, const resize_request& request);

}  // namespace qm
