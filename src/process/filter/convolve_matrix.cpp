// Convolution with a caller's matrix.
#include "core/modules.hpp"
#include "image/image.hpp"
#include "process/access/depths.hpp"
#include "process/filter/convolve.hpp"
#include "process/region/layer.hpp"

namespace qm {
namespace {

Result<filter_channel> channel_of(const bitmap_view& pixels, int32_t code) {
    // The code is not looked at for other depths, so even an unknown one is accepted there.
    if (pixels.bits() != 24) return filter_channel::all;
    switch (code) {
        case QM_CHANNEL_RED: return filter_channel::red;
        case QM_CHANNEL_GREEN: return filter_channel::green;
        case QM_CHANNEL_BLUE: return filter_channel::blue;
        case QM_CHANNEL_RGB: return filter_channel::all;
        case QM_CHANNEL_INTENSITY: return filter_channel::intensity;
        default: return fail(QM_ERR_OUT_OF_LIMITS, code);
    }
}

Status IP_convolve(const bitmap_view& pixels, const rect* area, const int32_t* matrix, int32_t width, int32_t height,
                   double normalizer, int32_t channel, int32_t result_mode, int32_t add_to_source) {
    // The size is checked before width * height is used for the span below. All the checks come
    // before the convolution, so a refused argument leaves the pixels as they were.
    const neighborhood size = QM_TRY(checked_neighborhood(width, height));
    QM_TRY(require_depth(pixels, {8, 16, 24}));
    QM_TRY(require(matrix));
    QM_TRY(require_gray16_support(pixels));
    const filter_channel filtered = QM_TRY(channel_of(pixels, channel));
    // The engine would treat an unknown mode as plain clipping, so it has to be refused here. The
    // test relies on the mode codes lying in one range from QM_CONVOLVE_CLIP to
    // QM_CONVOLVE_OFFSET.
    if (result_mode < QM_CONVOLVE_CLIP || result_mode > QM_CONVOLVE_OFFSET)
        return fail(QM_ERR_OUT_OF_LIMITS, result_mode);

    // The caller's matrix must hold at least width * height values; a bare pointer gives no way to
    // check that.
    const KERNEL_record kernel = kernel_from_matrix(size, std::span(matrix, width * height), normalizer, result_mode);
    // Only a flag of exactly 1 adds the result to the source. With any other value, such as 2, the
    // result replaces it.
    return convolve(pixels, working_rect(pixels, area), kernel,
                    {.channel = filtered, .adds_to_source = add_to_source == 1});
}

}  // namespace

// Depths other than 16 pass at once. The storage is tested before the module, so unsuitable 16-bit
// pixels report QM_ERR_NOT_IMPLEMENTED whether or not the module is there.
Status require_gray16_support(const bitmap_view& pixels) {
    if (pixels.bits() != 16) return {};
    if (pixels.storage() != QM_STORAGE_GRAY16 && pixels.storage() != QM_STORAGE_GRAY16_LUT)
        return fail(QM_ERR_NOT_IMPLEMENTED);
    return ext_supports_gray16() ? Status() : fail(QM_ERR_MODULE_MISSING);
}

QM_API int32_t QM_CALL QM_IP_convolve_matrix(HQUIL image, const QM_rect* area, const int32_t* matrix, int32_t width,
                                             int32_t height, double normalizer, int32_t channel, int32_t result_mode,
                                             int32_t add_to_source) {
    return framed(image, [&](image_record& record) {
        // through_region decides which image and part the worker gets, so the lambda must use
        // `target` and `part`, not `record` and `area`.
        return through_region(record, area, [&](image_record& target, const rect* part) {
            return IP_convolve(target.pixels, part, matrix, width, height, normalizer, channel, result_mode,
                               add_to_source);
        });
    });
}

}  // namespace qm
