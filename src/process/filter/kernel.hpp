// Convolution kernels, and those that the filters and effects use.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/status.hpp"
#include "image/rect.hpp"
#include "quillmark/filters.h"

namespace qm {

/// The neighbours of a pixel that a filter looks at. The pixel itself is at (width / 2, height / 2).
struct neighborhood {
    int32_t width = 1;
    int32_t height = 1;

    /// How many pixels it reaches in each direction.
    constexpr int32_t left() const { return width / 2; }
    constexpr int32_t up() const { return height / 2; }
    constexpr int32_t right() const { return width - 1 - left(); }
    constexpr int32_t down() const { return height - 1 - up(); }
};

/// Fails with QM_ERR_OUT_OF_LIMITS unless each side is 1 to QM_KERNEL_MAX_SIDE.
Result<neighborhood> checked_neighborhood(int32_t width, int32_t height);

/// The pixels of `area` whose neighbours all lie inside the bitmap. The result may be inverted, which means none.
rect convolve_rect_inset(const bitmap_view& pixels, const rect& area, neighborhood size);

struct KERNEL_record {
    neighborhood size;
    double normalizer = 1;  ///< multiplies the weighted sum
    int32_t result_mode = QM_CONVOLVE_CLIP;
    std::array<std::array<int32_t, QM_KERNEL_MAX_SIDE>, QM_KERNEL_MAX_SIDE> weights{};  ///< by row and column
};

/// `matrix` holds the weights row after row.
KERNEL_record kernel_from_matrix(neighborhood size, std::span<const int32_t> matrix, double normalizer = 1,
                                 int32_t result_mode = QM_CONVOLVE_CLIP);

enum class high_pass { narrow, wide };  ///< 3 x 3 and 5 x 5

/// Weights that add up to 0, scaled so that the positive ones add up to `gain`.
KERNEL_record high_pass_kernel(high_pass kind, double gain, int32_t result_mode = QM_CONVOLVE_CLIP);

/// The difference of two neighbours along one of the directions 1 to 8, around middle grey.
Result<KERNEL_record> emboss_kernel(int32_t direction, double normalizer);

/// The mean of the far half of a line through the pixel, along one of the directions 1 to 8.
Result<KERNEL_record> motion_kernel(int32_t direction, uint32_t length);

}  // namespace qm
