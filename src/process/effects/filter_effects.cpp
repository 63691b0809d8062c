// The effects that are a filter, a table or a resampling with chosen arguments.
#include <algorithm>

#include "process/access/depths.hpp"
#include "process/colour/lut.hpp"
#include "process/filter/convolve.hpp"
#include "process/filter/filters.hpp"
#include "process/geometry/pixelate.hpp"
#include "process/region/masked_copy.hpp"
#include "quillmark/effects.h"

namespace qm {
namespace {

Status iQM_FX_emboss(image_record& image, const rect* area, double factor, int32_t direction) {
    QM_TRY(require_gray_or_color(image.pixels));
    // The kernel is built before the filter runs, so arguments it refuses leave the pixels
    // untouched.
    return convolve(image.pixels, working_rect(image.pixels, area), QM_TRY(emboss_kernel(direction, factor)));
}

Status iQM_FX_stitch(image_record& image, const rect* area, int32_t direction, double factor) {
    const bitmap& pixels = image.pixels;
    QM_TRY(require_gray_or_color(pixels));
    // Only the low 16 bits of the direction count here, so 65537 acts as 1; `iQM_FX_emboss` passes
    // its direction on whole.
    const KERNEL_record relief = QM_TRY(emboss_kernel(static_cast<uint16_t>(direction), factor));
    // At 8 bits the factor affects the relief alone, as the edge kernel has a fixed 1. At 24 bits
    // it goes into both kernels.
    const KERNEL_record edges = pixels.bits() == 8 ? high_pass_kernel(high_pass::wide, 1)
                                                   : high_pass_kernel(high_pass::wide, factor, QM_CONVOLVE_ABSOLUTE);
    // Each pass leaves the image whole when it cannot start, but the second could fail after the first had found the
    // edges: both run on a copy, which a stop keeps as far as it got, as in every effect.
    const bitmap work = QM_TRY(pixels.copy());
    const rect inside = working_rect(work, area);
    Status passes = convolve(work, inside, edges);
    // The relief is taken from the edges that the first pass left in `work`, so the two cannot
    // change places.
    if (passes.ok()) passes = convolve(work, inside, relief);
    // After any failure other than a stop the copy is dropped and the image keeps its pixels.
    if (passes.ok() || passes.code() == QM_ERR_INTERRUPTED) std::ranges::copy(work.rows(), pixels.rows().begin());
    return passes;
}

Status iQM_FX_blur(image_record& image, const rect* area, int32_t level) {
    // An unknown level counts as success with nothing done. As this comes before the depth check,
    // it holds for unsupported depths too.
    if (level != QM_BLUR_LIGHT && level != QM_BLUR_STRONG) return {};
    QM_TRY(require_gray_or_color(image.pixels));
    return iQM_IP_smooth(image, area, level);
}

Status iQM_FX_motion(image_record& image, const rect* area, int32_t length, int32_t direction) {
    QM_TRY(require_gray_or_color(image.pixels));
    // The kernel takes direction before length, the reverse of this function's parameters; both
    // are plain integers, so the compiler would not notice a swap.
    return convolve(image.pixels, working_rect(image.pixels, area), QM_TRY(motion_kernel(direction, length)),
                    {.keeps_unreached_pixels = true});
}

Status iQM_FX_posterize(image_record& image, const rect* area, int32_t levels, int32_t channels) {
    QM_TRY(require_gray_or_color(image.pixels));
    // The level count is cut to its low 16 bits: 65538 is passed on as 2.
    return posterize_LUT_apply(image, working_rect(image.pixels, area), static_cast<uint16_t>(levels), channels);
}

Status iQM_FX_pixelate(image_record& image, const rect* area, int32_t cell_width, int32_t cell_height,
                       int32_t color_mode, int32_t shape, int32_t radius, const color* background) {
    if (cell_width < 1) return fail(QM_ERR_OUT_OF_LIMITS, cell_width);
    if (cell_height < 1) return fail(QM_ERR_OUT_OF_LIMITS, cell_height);
    // Caught here because `require_gray_or_color` would report 32 bits as QM_ERR_BIT_COUNT
    // instead.
    if (image.pixels.bits() == 32) return fail(QM_ERR_BIT_COUNT_UNSUPPORTED, image.pixels.bits());
    QM_TRY(require_gray_or_color(image.pixels));
    // An unknown shape changes nothing and succeeds, but only once the cell size and the depth
    // have passed their checks.
    if (shape != QM_CELL_SQUARE && shape != QM_CELL_DISC) return {};

    cell_style style{cell_width, cell_height, cell_color{color_mode}};
    // Radius and background matter for discs alone; squares ignore them. Without a background the
    // default of `cell_style` stays.
    if (shape == QM_CELL_DISC) {
        style.disc_radius = static_cast<uint16_t>(radius);
        if (background) style.background = pixel_value_of(&background->blue, image.pixels.bits());
    }
    return pixelate_cells(image.pixels, working_rect(image.pixels, area), style);
}

/// Under a region the whole copy is blurred, so that the region's edge is no edge to the filter.
Status blur_through_region(image_record& image, const rect* area, int32_t level) {
    return through_whole_copy(image, area, [&](image_record& work, const rect*) {
        // The flag is read from the original image, and the rectangle handed to the lambda is
        // ignored. With a region on, null takes the place of the area, so the filter also sees
        // pixels beyond it.
        return iQM_FX_blur(work, image.is_region_on ? nullptr : area, level);
    });
}

}  // namespace

QM_API int32_t QM_CALL QM_FX_emboss(HQUIL image, const QM_rect* area, double factor, int32_t direction) {
    return framed(image, [&](image_record& record) {
        return through_masked_copy(record, area, iQM_FX_emboss, factor, direction);
    });
}

QM_API int32_t QM_CALL QM_FX_stitch(HQUIL image, const QM_rect* area, int32_t direction, double factor) {
    return framed(image, [&](image_record& record) {
        return through_masked_copy(record, area, iQM_FX_stitch, direction, factor);
    });
}

QM_API int32_t QM_CALL QM_FX_blur(HQUIL image, const QM_rect* area, int32_t level) {
    return framed(image, [&](image_record& record) { return blur_through_region(record, area, level); });
}

QM_API int32_t QM_CALL QM_FX_motion(HQUIL image, const QM_rect* area, int32_t length, int32_t direction) {
    return framed(image, [&](image_record& record) {
        return through_whole_copy(record, area, iQM_FX_motion, length, direction);
    });
}

QM_API int32_t QM_CALL QM_FX_posterize(HQUIL image, const QM_rect* area, int32_t levels, int32_t channels) {
    return framed(image, [&](image_record& record) {
        return through_whole_copy(record, area, iQM_FX_posterize, levels, channels);
    });
}

QM_API int32_t QM_CALL QM_FX_pixelate(HQUIL image, const QM_rect* area, int32_t cell_width, int32_t cell_height,
                                      int32_t color_mode, int32_t shape, int32_t radius, const QM_color* background) {
    return framed(image, [&](image_record& record) {
        // The cell sizes are checked inside the effect, so a width of 0 comes back as an error
        // through `through_whole_copy`.
        return through_whole_copy(record, area, iQM_FX_pixelate, cell_width, cell_height, color_mode, shape, radius,
                                  background);
    });
}

}  // namespace qm
