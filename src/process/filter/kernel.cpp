/*
 * Builds convolution kernels and works out which pixels have a whole neighbourhood. The high-pass
 * kernels copy a constant matrix into the top left of the weight array; the directional ones turn
 * a direction into a step, size a kernel to hold a line along it and set cells from the line's
 * starting end. Nothing is kept between calls.
 */
#include "process/filter/kernel.hpp"

#include <algorithm>

namespace qm {
namespace {

// clang-format off
constexpr std::array<int32_t, 9> narrow_high_pass{
     1, -2,  1,
    -2,  4, -2,
     1, -2,  1,
};
constexpr std::array<int32_t, 25> wide_high_pass{
    -1, -1, -1, -1, -1,
    -1,  0,  2,  0, -1,
    -1,  2,  8,  2, -1,
    -1,  0,  2,  0, -1,
    -1, -1, -1, -1, -1,
};
// clang-format on
constexpr double narrow_positive_sum = 8;
// The sum 2 + 2 + 8 + 2 + 2. It must follow the matrix, or the gain comes out wrong.
constexpr double wide_positive_sum = 16;

struct step {
    int32_t x, y;
};

/// Direction 1 points up, and the others follow clockwise.
Result<step> step_towards(int32_t direction) {
    constexpr std::array<step, 8> steps{{{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};
    if (direction < 1 || direction > std::ssize(steps)) return fail(QM_ERR_OUT_OF_LIMITS, direction);
    return steps[direction - 1];
}

/// The smallest kernel that holds a line of `cells` cells.
KERNEL_record line_kernel(step along, int32_t cells) { return {.size{along.x ? cells : 1, along.y ? cells : 1}}; }

// Index 0 is the end that the direction leaves. For direction 2 in a 2 x 2 kernel, index 0 is row
// 1, column 0 and index 1 is row 0, column 1.
int32_t& line_cell(KERNEL_record& kernel, step along, int32_t index) {
    const int32_t first_column = along.x < 0 ? kernel.size.width - 1 : 0;
    const int32_t first_row = along.y < 0 ? kernel.size.height - 1 : 0;
    return kernel.weights[first_row + index * along.y][first_column + index * along.x];
}

}  // namespace

Result<neighborhood> checked_neighborhood(int32_t width, int32_t height) {
    for (const int32_t side : {width, height}) {
        if (side < 1 || side > QM_KERNEL_MAX_SIDE) return fail(QM_ERR_OUT_OF_LIMITS, side);
    }
    return neighborhood{width, height};
}

rect convolve_rect_inset(const bitmap_view& pixels, const rect& area, neighborhood size) {
    // With 3 x 3 on a bitmap 100 wide, columns 1 to 98 remain. A width of 2 reaches left but not
    // right, which leaves 1 to 99.
    return {std::max(area.left, size.left()), std::max(area.top, size.up()),
            std::min(area.right, pixels.width() - 1 - size.right()),
            std::min(area.bottom, pixels.height() - 1 - size.down())};
}

KERNEL_record kernel_from_matrix(neighborhood size, std::span<const int32_t> matrix, double normalizer,
                                 int32_t result_mode) {
    KERNEL_record kernel{size, normalizer, result_mode};
    for (int32_t row = 0; row < size.height; ++row)
        std::ranges::copy(matrix.subspan(row * size.width, size.width), kernel.weights[row].begin());
    return kernel;
}

KERNEL_record high_pass_kernel(high_pass kind, double gain, int32_t result_mode) {
    return kind == high_pass::narrow
               ? kernel_from_matrix({3, 3}, narrow_high_pass, gain / narrow_positive_sum, result_mode)
               : kernel_from_matrix({5, 5}, wide_high_pass, gain / wide_positive_sum, result_mode);
}

Result<KERNEL_record> emboss_kernel(int32_t direction, double normalizer) {
    const step along = QM_TRY(step_towards(direction));
    KERNEL_record kernel = line_kernel(along, 2);
    // In direction 1 the pixel itself weighs 1 and the one above it -1, so a flat area sums to 0.
    line_cell(kernel, along, 0) = 1;
    line_cell(kernel, along, 1) = -1;
    kernel.normalizer = normalizer;
    kernel.result_mode = QM_CONVOLVE_OFFSET;
    return kernel;
}

Result<KERNEL_record> motion_kernel(int32_t direction, uint32_t length) {
    constexpr double cells_per_diagonal_pixel = 0.7071067811865;

    const step along = QM_TRY(step_towards(direction));
    const bool is_diagonal = along.x != 0 && along.y != 0;
    const int32_t cells = truncated(length * (is_diagonal ? cells_per_diagonal_pixel : 1));
    const int32_t taps = cells / 2;

    // Each side that is too long is reported.
    if (is_diagonal && cells >= QM_KERNEL_MAX_SIDE) fail(QM_ERR_MOTION_EXTENT, length).ignore();
    // The test on taps also keeps the normalizer from dividing by 0: a length of 1 gives one cell
    // and no taps.
    if (cells >= QM_KERNEL_MAX_SIDE || taps < 1) return fail(QM_ERR_MOTION_EXTENT, length);

    KERNEL_record kernel = line_kernel(along, cells);
    // A length of 10 in direction 3 gives 10 cells and weights in columns 0 to 4. The pixel is at
    // column 5, so this averages the five to its left.
    for (int32_t i = 0; i < taps; ++i) line_cell(kernel, along, i) = 1;
    kernel.normalizer = 1.0 / taps;
    return kernel;
}

}  // namespace qm
