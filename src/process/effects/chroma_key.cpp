// Replacing the pixels of a range of hues by those of another image.
#include <numeric>

#include "image/default_tables.hpp"
#include "process/access/depths.hpp"
#include "process/access/segments.hpp"
#include "process/colour/models.hpp"
#include "process/region/masked_copy.hpp"
#include "quillmark/effects.h"

namespace qm {
namespace {

constexpr int32_t hue_count = 256;
constexpr float full_turn = 360;

// The two weights add up to one less than the divisor.
constexpr int32_t full_weight = 127;
constexpr int32_t weight_bits = 7;

/// The weight that a pixel keeps, by its hue byte: none within the range, which may wrap around red.
byte_table sharp_key(double hue, double range) {
    struct interval {
        float low, high;
        bool contains(float degrees) const { return degrees >= low && degrees <= high; }
    };
    const auto low = static_cast<float>(hue - range);
    const auto high = static_cast<float>(hue + range);
    interval main{low, high};
    interval wrapped = main;
    // Hue 10 with range 30 spans -20 to 40: `main` becomes 0 to 40 and `wrapped` 340 to 360.
    if (low < 0) {
        main.low = 0;
        wrapped = {full_turn + low, full_turn};
    }
    // Hue 350 with range 20 gives 330 to 360 and 0 to 10. If both ends overflow, this replaces the
    // first `wrapped`, which does no harm as `main` is then the full circle.
    if (high > full_turn) {
        main.high = full_turn;
        wrapped = {0, high - full_turn};
    }

    byte_table weights{};
    for (int32_t i = 0; i < hue_count; ++i) {
        // Dividing by 255 puts byte 0 at 0 degrees and byte 255 at 360, so both ends of the table
        // are red.
        const float degrees = static_cast<float>(i) * full_turn / (hue_count - 1);
        weights[i] = main.contains(degrees) || wrapped.contains(degrees) ? 0 : full_weight;
    }
    return weights;
}

/// The mean over `reach` hues to either side, around the circle as often as it takes.
byte_table smoothed(const byte_table& weights, int32_t reach) {
    byte_table means{};
    // All weights are then zero, so each pixel that reaches the threshold takes the other image's
    // colour.
    if (reach < 0) return means;
    const int64_t count = 2 * int64_t{reach} + 1;
    // The division comes first on purpose, as only complete turns count here. A reach of 200
    // covers 401 hues: one whole turn, and 145 more for the loop below.
    const int64_t whole_turns = count / hue_count * std::accumulate(weights.begin(), weights.end(), 0);
    for (int32_t i = 0; i < hue_count; ++i) {
        int64_t sum = whole_turns;
        // The cast wraps the index around the table: hue 0 with a reach of 2 starts at -2, which
        // becomes 254.
        for (int64_t j = 0; j < count % hue_count; ++j) sum += weights[static_cast<uint8_t>(i + j - reach)];
        means[i] = static_cast<uint8_t>(sum / count);
    }
    return means;
}

void key_row(bytes own, const_bytes other, const byte_table& weights, int32_t threshold) {
    for (size_t first = 0; first < own.size(); first += sizeof(color)) {
        const color pixel{own[first], own[first + 1], own[first + 2]};
        // Pixels below the threshold keep their bytes exactly, whatever their hue.
        if (color_intensity_get(pixel) < threshold) continue;
        const int32_t kept = weights[color_RGB_to_HLS(pixel).front()];
        for (size_t i = first; i < first + sizeof(color); ++i) {
            // With `kept` at 127, a byte of 200 becomes 25400 >> 7 = 198. The weights never sum
            // past 127, so the result fits a byte.
            own[i] = static_cast<uint8_t>((own[i] * kept + other[i] * (full_weight - kept)) >> weight_bits);
        }
    }
}

Status iQM_FX_chroma_key(image_record& image, const rect* area, const image_record& second, const byte_table& weights,
                         int32_t threshold) {
    const bitmap& pixels = image.pixels;
    QM_TRY(require_filter_depth(pixels, {24}));
    // `key_row` reads both rows at the same offsets, so the images have to match before any row is
    // touched.
    QM_TRY(require_compatible(image, second));
    return for_each_segment(working_rect(pixels, area), [&](const row_segment& segment) {
        key_row(segment_bytes(pixels, segment), segment_bytes(second.pixels, segment), weights, threshold);
    });
}

}  // namespace

QM_API int32_t QM_CALL QM_FX_chroma_key(HQUIL image, const QM_rect* area, HQUIL second, double hue, double range,
                                        int32_t smoothing, int32_t threshold) {
    return framed(image, second, [&](image_record& record, const image_record& other) {
        return through_whole_copy(record, area, iQM_FX_chroma_key, other, smoothed(sharp_key(hue, range), smoothing),
                                  threshold);
    });
}

}  // namespace qm
