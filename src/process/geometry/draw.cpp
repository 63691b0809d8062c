/*
 * Draws a frame along the edges of an image, on its own pixels or on a margin added around it, and
 * also fills discs. iQM_IP_draw_frame turns the colour into a pixel value and runs draw_frame
 * within with_packed_rows. When the frame goes around, enlarge first swaps in a bigger bitmap, and
 * the filling after that works on the new one. Progress is one count over both stages.
 */
#include "process/geometry/draw.hpp"

#include <cmath>

#include "image/image.hpp"
#include "process/access/area.hpp"
#include "process/geometry/reshape.hpp"
#include "quillmark/geometry.h"

namespace qm {
namespace {

/// Puts a margin around the image, taking one step of progress for each row.
Status enlarge(image_record& image, int32_t margin, const progress_meter& progress) {
    const bitmap& source = image.pixels;
    QM_TRY(image.require_unlocked());
    bitmap result =
        QM_TRY(reshaped_bitmap(source, source.width() + 2 * margin, source.height() + 2 * margin, source.storage()));
    for (int32_t y = 0; y < source.height(); ++y) {
        pixels_copy(result.row(margin + y), margin, source.row(y), 0, source.width(), source.bits());
        QM_TRY(progress.report(y));
    }
    image.replace_bitmap(std::move(result));
    return {};
}

Status draw_frame(image_record& image, int32_t width, bool is_around, uint32_t value) {
    const bitmap& pixels = image.pixels;
    const auto [shorter, longer] = std::minmax({pixels.width(), pixels.height()});
    // Inside, a 100 by 60 image takes a width of 30 and refuses 31; around, the limit keeps size +
    // 2 * width within int32_t, so it must come before enlarge computes that sum.
    if (width > (is_around ? INT32_MAX - longer : shorter) / 2) return fail(QM_ERR_OUT_OF_LIMITS, width);

    // enlarge reports steps 0 to height - 1, so the frame counts on from there.
    int32_t step = is_around ? pixels.height() : 0;
    const progress_meter progress(step + 2 * width);
    if (is_around) QM_TRY(enlarge(image, width, progress));

    const rect bounds = bounds_of(pixels);
    for (int32_t i = 0; i < width; ++i) {
        for (const int32_t y : {i, bounds.bottom - i}) DIB_area_fill(pixels, {0, y, bounds.right, y}, value);
        QM_TRY(progress.report(step++));
    }
    // The bands at the top and bottom already hold the corners, so the sides run only between
    // them.
    for (int32_t i = 0; i < width; ++i) {
        for (const int32_t x : {i, bounds.right - i})
            DIB_area_fill(pixels, {x, width, x, bounds.bottom - width}, value);
        QM_TRY(progress.report(step++));
    }
    return {};
}

Status iQM_IP_draw_frame(image_record& image, int32_t width, int32_t mode, const void* frame_color) {
    // Any other width or mode draws nothing, yet the notice still goes out and the call succeeds.
    if (width >= 1 && (mode == QM_FRAME_AROUND || mode == QM_FRAME_INSIDE)) {
        QM_TRY(require(frame_color));
        const uint32_t value = pixel_value_of(static_cast<const uint8_t*>(frame_color), image.pixels.bits());
        QM_TRY(with_packed_rows(image, [&] { return draw_frame(image, width, mode == QM_FRAME_AROUND, value); }));
    }
    image.notify(QM_CHANGE_FRAME_DRAWN);
    return {};
}

}  // namespace

void DRAW_circle_fill(const bitmap_view& pixels, const circle& disc, uint32_t value) {
    const int64_t radius = disc.radius;
    const int64_t bottom = std::min<int64_t>(disc.y + radius, pixels.height() - 1);
    for (int64_t y = std::max<int64_t>(disc.y - radius, 0); y <= bottom; ++y) {
        const int64_t rise = disc.y - y;
        // Radius 5 and a rise of 3 give a half of 4, nine pixels in all before clipping.
        const auto half = static_cast<int64_t>(std::sqrt(static_cast<double>(radius * radius - rise * rise)));
        const int32_t left = saturated<int32_t>(std::max<int64_t>(disc.x - half, 0));
        const int32_t right = saturated<int32_t>(std::min<int64_t>(disc.x + half, pixels.width() - 1));
        if (left <= right) DIB_row_segment_fill(pixels, {static_cast<int32_t>(y), left, right - left + 1}, value);
    }
}

QM_API int32_t QM_CALL QM_IP_draw_frame(HQUIL image, int32_t width, int32_t mode, const void* frame_color) {
    return framed(image, [&](image_record& record) { return iQM_IP_draw_frame(record, width, mode, frame_color); });
}

}  // namespace qm
