/*
 * Sharpens by adding a high-pass result to the image. The level picks a kernel size and a gain
 * from a table, and the convolution adds the scaled result to the source. As the weights sum to 0,
 * flat areas gain nothing.
 */
#include "image/image.hpp"
#include "process/access/depths.hpp"
#include "process/filter/convolve.hpp"
#include "process/region/layer.hpp"

namespace qm {
namespace {

struct strength {
    high_pass kind;
    double gain;
};

constexpr std::array<strength, QM_SHARPEN_MAX_LEVEL> strengths{{
    {high_pass::narrow, 1},
    {high_pass::narrow, 2},
    {high_pass::narrow, 4},
    {high_pass::narrow, 6},
    {high_pass::wide, 1},
    {high_pass::wide, 2},
    {high_pass::wide, 4},
}};

Status iQM_IP_sharpen(const bitmap_view& pixels, const rect* area, int32_t level) {
    QM_TRY(require_filter_depth(pixels, {8, 16, 24}));
    if (level < 1 || level > QM_SHARPEN_MAX_LEVEL) return fail(QM_ERR_OUT_OF_LIMITS, level);

    // Level 6 takes the wide kernel with gain 2, hence a normalizer of 2 / 16 = 0.125. The check
    // above keeps the index inside the table.
    const auto [kind, gain] = strengths[level - 1];
    const KERNEL_record kernel = high_pass_kernel(kind, gain);
    rect work = working_rect(pixels, area);
    // At 16 bits, pixels without a whole neighbourhood are left out of the work.
    if (pixels.bits() == 16) work = convolve_rect_inset(pixels, work, kernel.size);
    return convolve(pixels, work, kernel, {.adds_to_source = true, .rounds_16_bits = false});
}

}  // namespace

QM_API int32_t QM_CALL QM_IP_sharpen(HQUIL image, const QM_rect* area, int32_t level) {
    return framed(image, [&](image_record& record) {
        return through_region(record, area, [&](image_record& target, const rect* part) {
            return iQM_IP_sharpen(target.pixels, part, level);
        });
    });
}

}  // namespace qm
