/*
 * Replaces an area with a map of its edges, in one of two ways depending on the method. Prewitt,
 * Roberts and Sobel take two differences at each sample and store the length of the resulting
 * gradient, while the high pass and the four compass directions hand a kernel to convolve. The
 * gradient methods work on an inset rectangle, so that their direct reads stay inside the bitmap;
 * the others pass the whole area and leave missing neighbours to the engine.
 */
#include <cmath>

#include "process/access/depths.hpp"
#include "process/filter/convolve.hpp"
#include "process/filter/filters.hpp"
#include "process/region/layer.hpp"

namespace qm {
namespace {

constexpr neighborhood three_by_three{3, 3};

/// From QM_EDGE_NORTH on.
constexpr std::array<std::array<int32_t, 9>, 4> compass_matrices{{
    {1, 1, 1, 0, 0, 0, -1, -1, -1},
    {1, 0, -1, 1, 0, -1, 1, 0, -1},
    {0, 1, 1, -1, 0, 1, -1, -1, 0},
    {0, -1, -1, 1, 0, -1, 1, 1, 0},
}};

struct gradient {
    double x, y;
};

/// `at(dx, dy)` is a neighbour's value.
template <int32_t Method>
gradient gradient_of(auto at) {
    if constexpr (Method == QM_EDGE_ROBERTS) {
        // These are the two diagonals of the 2 x 2 block made of the pixel, the one above it and
        // their right neighbours.
        return {static_cast<double>(at(1, -1) - at(0, 0)), static_cast<double>(at(1, 0) - at(0, -1))};
    } else {
        constexpr int32_t middle = Method == QM_EDGE_SOBEL ? 2 : 1;
        const auto column = [&](int32_t dx) { return at(dx, -1) + middle * at(dx, 0) + at(dx, 1); };
        const auto row = [&](int32_t dy) { return at(-1, dy) + middle * at(0, dy) + at(1, dy); };
        // The weights of one side add up to middle + 2, so dividing by it brings the difference
        // back to the range of a sample. For Sobel, a step from 0 on the left to 200 on the right
        // gives 800 / 4 = 200.
        const int32_t across = (column(1) - column(-1)) / (middle + 2);
        const int32_t down = (row(1) - row(-1)) / (middle + 2);
        return {static_cast<double>(across), static_cast<double>(down)};
    }
}

template <class Sample, int32_t Method>
Status map_gradient_samples(const bitmap_view& pixels, const rect& inner) {
    return filter_rows<Sample>(pixels, inner, three_by_three, filter_channel::all, [&](row_window<Sample>& window) {
        const int32_t y = window.y();
        // This is signed because the left neighbour lies at a negative offset: with three samples
        // to a pixel, the first one reads index -3. Stepping by whole pixels also keeps each
        // channel to itself.
        const ptrdiff_t per_pixel = window.samples_per_pixel();
        const std::array rows{window.at(inner.left, y - 1), window.at(inner.left, y), window.at(inner.left, y + 1)};
        const std::span<Sample> output = window.output();
        for (ptrdiff_t i = 0; i < std::ssize(output); ++i) {
            const gradient slope = gradient_of<Method>(
                [&](int32_t dx, int32_t dy) -> int32_t { return rows[dy + 1][i + dx * per_pixel]; });
            const auto magnitude = static_cast<int32_t>(std::sqrt(slope.x * slope.x + slope.y * slope.y));
            // Differences of 255 both across and down have a length of 360, which has to be
            // clipped to 255 at 8 bits.
            output[i] = saturated<Sample>(magnitude);
        }
    });
}

template <int32_t Method>
Status map_gradient(image_record& image, const rect& area) {
    // gradient_of does not test for the border, so this inset is what keeps its reads inside.
    // Pixels that it cuts off keep their values.
    const rect inner = convolve_rect_inset(image.pixels, area, three_by_three);
    if (image.pixels.bits() != 16) return map_gradient_samples<uint8_t, Method>(image.pixels, inner);

    QM_TRY(map_gradient_samples<uint16_t, Method>(image.pixels, inner));
    // The hook is optional and runs only after the samples have been written. It receives the
    // inset rectangle, and nothing it reports reaches the caller.
    if (const auto mapped = hook<QM_gray16_edge_map_hook>(QM_HOOK_GRAY16_EDGE_MAP))
        mapped(image.handle(), &inner, 0, 0, 0, 0);
    return {};
}

}  // namespace

Status iQM_IP_edge_map(image_record& image, const rect* area, int32_t method) {
    const bitmap_view& pixels = image.pixels;
    QM_TRY(require_filter_depth(pixels, {8, 16, 24}));
    const rect work = working_rect(pixels, area);

    switch (method) {
        case QM_EDGE_PREWITT: return map_gradient<QM_EDGE_PREWITT>(image, work);
        case QM_EDGE_ROBERTS: return map_gradient<QM_EDGE_ROBERTS>(image, work);
        case QM_EDGE_SOBEL: return map_gradient<QM_EDGE_SOBEL>(image, work);
        case QM_EDGE_HIGH_PASS: return convolve(pixels, work, high_pass_kernel(high_pass::wide, 1));
        case QM_EDGE_NORTH:
        case QM_EDGE_WEST:
        case QM_EDGE_NORTH_EAST:
        case QM_EDGE_SOUTH_WEST:
            // A depth of 16 has passed the check above, but the compass methods also need grey
            // storage and the add-on module.
            QM_TRY(require_gray16_support(pixels));
            // The matrices must stay in the order of the method codes, which index them from
            // QM_EDGE_NORTH. The weights of each add up to 0, so a flat area has a weighted sum of
            // 0 and convolve reads opposite neighbours at the border.
            return convolve(pixels, work, kernel_from_matrix(three_by_three, compass_matrices[method - QM_EDGE_NORTH]));
        default: return fail(QM_ERR_OUT_OF_LIMITS, method);
    }
}

QM_API int32_t QM_CALL QM_IP_edge_map(HQUIL image, const QM_rect* area, int32_t method) {
    return framed(image, [&](image_record& record) {
        return through_region(record, area, [&](image_record& target, const rect* part) {
            return iQM_IP_edge_map(target, part, method);
        });
    });
}

}  // namespace qm
