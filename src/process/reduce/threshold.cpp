/*
 * Reduces an image to black and white by comparing one level per pixel with a fixed threshold. The
 * method chooses how a colour becomes a level, and reduce_image() applies that measure to the
 * source's rows before the comparison.
 */
#include "process/reduce/reduction.hpp"

namespace qm {
namespace {

// Serves as the measure itself: reduce_image() calls it with a colour.
struct channel_weights {
    int64_t red, green, blue;

    // The sum of three 32-bit weights cannot overflow in 64 bits.
    int64_t total() const { return red + green + blue; }

    /// Negative weights can take the mean out of range; its low byte counts then.
    uint8_t operator()(color pixel) const {
        // The total must not be 0. Weights 2, -1, 0 on red 200 and green 50 give 350 / 1, stored
        // as 94.
        return static_cast<uint8_t>((pixel.red * red + pixel.green * green + pixel.blue * blue) / total());
    }
};

// A level equal to the threshold gives 1. A threshold of 0 gives 1 everywhere, one above 255 gives
// 0 everywhere.
Status THRESHOLD_reduce(image_record& image, uint16_t threshold, auto measure) {
    return reduce_image(image, 1, black_and_white, measure, [&](int32_t /*row*/, const_bytes levels, bytes bits) {
        std::ranges::transform(levels, bits.begin(), [threshold](uint8_t level) { return level >= threshold; });
    });
}

Status iQM_IP_color_reduce_to_bitonal(image_record& image, int32_t method, uint16_t threshold,
                                      const channel_weights& weights) {
    // Must come first, as the row reader takes any depth but 4 and 8 for 24-bit colours.
    QM_TRY(require_depth(image.pixels, {4, 8, 24}));
    switch (method) {
        case QM_THRESHOLD_LUMINANCE: return THRESHOLD_reduce(image, threshold, as_luminance);
        case QM_THRESHOLD_MEAN:
            return THRESHOLD_reduce(image, threshold, [](color pixel) { return color_intensity_get(pixel); });
        case QM_THRESHOLD_WEIGHTED:
            return weights.total() == 0 ? fail(QM_ERR_OPTION) : THRESHOLD_reduce(image, threshold, weights);
        default: return fail(QM_ERR_OPTION, method);
    }
}

}  // namespace

QM_API int32_t QM_CALL QM_IP_color_reduce_to_bitonal(HQUIL image, int32_t method, uint32_t threshold,
                                                     int32_t red_weight, int32_t green_weight, int32_t blue_weight) {
    return framed(image, [&](image_record& record) {
        return iQM_IP_color_reduce_to_bitonal(record, method, static_cast<uint16_t>(threshold),
                                              {red_weight, green_weight, blue_weight});
    });
}

}  // namespace qm
