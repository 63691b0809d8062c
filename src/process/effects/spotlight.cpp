/*
 * Darkens the pixels outside a circle and leaves those inside as they are. The exported call
 * gathers the circle and its fade into a `spotlight`; for each pixel of the area the worker asks
 * it for a shade and takes that from every byte of the pixel, stopping at 0.
 */
#include <cmath>

#include "process/access/depths.hpp"
#include "process/access/segments.hpp"
#include "process/region/masked_copy.hpp"
#include "quillmark/effects.h"

namespace qm {
namespace {

/// In doubles, whose squares cannot overflow.
struct spotlight {
    double x, y;
    double radius;
    double fade_width;
    double darkening;

    int32_t shade_at(int32_t column, int32_t row) const {
        // With a radius of 50, a fade width of 20 and a darkening of 100, a pixel 60 from the
        // centre lies 10 beyond the circle and gets a shade of 50. Inside the circle the distance
        // is negative and clamps to 0.
        const double beyond = std::sqrt((column - x) * (column - x) + (row - y) * (row - y)) - radius;
        return static_cast<int32_t>(std::clamp(beyond * (darkening / fade_width), 0.0, darkening));
    }
};

Status iQM_FX_spotlight(image_record& image, const rect* area, const spotlight& light) {
    const bitmap& pixels = image.pixels;
    QM_TRY(require_gray_or_color(pixels));
    // shade_at divides by the fade width, so a width below 1 ends here, with success and no
    // change.
    if (light.fade_width < 1) return {};

    const size_t pixel_size = unpacked_pixel_size(pixels.bits());
    return for_each_segment(working_rect(pixels, area), [&, light](const row_segment& segment) {
        const bytes row = segment_bytes(pixels, segment);
        for (int32_t i = 0; i < segment.count; ++i) {
            const int32_t shade = light.shade_at(segment.column + i, segment.row);
            for (uint8_t& level : row.subspan(i * pixel_size, pixel_size)) {
                level = static_cast<uint8_t>(std::max(level - shade, 0));
            }
        }
    });
}

}  // namespace

QM_API int32_t QM_CALL QM_FX_spotlight(HQUIL image, const QM_rect* area, int32_t center_x, int32_t center_y,
                                       int32_t radius, int32_t fade_width, int32_t darkening) {
    return framed(image, [&](image_record& record) {
        // Only the low eight bits of the darkening count, so 300 acts as 44. This also keeps the
        // upper limit of the clamp in shade_at from falling below 0.
        return through_masked_copy(record, area, iQM_FX_spotlight,
                                   spotlight(center_x, center_y, radius, fade_width, static_cast<uint8_t>(darkening)));
    });
}

}  // namespace qm
