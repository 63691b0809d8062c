// Blends by a percentage, which is fixed or looked up for each pixel.
#include <cmath>

#include "process/access/depths.hpp"
#include "process/access/segments.hpp"
#include "process/colour/models.hpp"
#include "process/region/layer.hpp"
#include "quillmark/color.h"
#include "quillmark/combine.h"

namespace qm {
namespace {

// Mixes a second image into the first, in place, for 8-bit and 24-bit pixels. One call uses the
// same percentage throughout; the other looks the percentage up by the brightness of the pixel
// being changed. Both check the pair of images, then let a shared row loop hand them the matching
// bytes of each row. The exports run them through a helper that deals with the region.
constexpr int32_t whole = 100;

/// For 8-bit images the step count is the last step, not the number of steps.
Status blend_rows(const bitmap& pixels, const bitmap& second, const rect& area, int32_t passes, auto blend) {
    const int32_t rows = rect_height(area);
    const progress_meter progress(pixels.bits() == 8 ? rows - 1 : rows * passes);
    for (int32_t i = 0; i < rows; ++i) {
        // The first segment is written through although the bitmap is const, and the second is
        // read at the same coordinates.
        blend(segment_bytes(pixels, segment_of(area, i)), segment_bytes(second, segment_of(area, i)));
        QM_TRY(progress.report(i));
    }
    return {};
}

/// The bytes of a pixel that are blended, one pass each.
Result<std::span<const size_t>> blended_bytes(int32_t bits, int32_t channel) {
    static constexpr std::array<size_t, 3> order{offsetof(color, red), offsetof(color, green), offsetof(color, blue)};
    const std::span all(order);
    // The last offset is that of blue, 0, which is also the sole byte of an 8-bit pixel. The
    // channel is not looked at for this depth, so no value of it is refused.
    if (bits == 8) return all.last(1);
    switch (channel) {
        case QM_CHANNEL_RED: return all.subspan(0, 1);
        case QM_CHANNEL_GREEN: return all.subspan(1, 1);
        case QM_CHANNEL_BLUE: return all.subspan(2, 1);
        case QM_CHANNEL_RGB:
        case QM_CHANNEL_INTENSITY: return all;
        default: return fail(QM_ERR_OUT_OF_LIMITS, channel);
    }
}

Status iQM_IP_blend_percent(image_record& image, const image_record& second, const rect* area, double percent,
                            int32_t channel) {
    const bitmap& pixels = image.pixels;
    QM_TRY(require_compatible(image, second));
    // NaN needs its own test, as both comparisons are false for it.
    if (std::isnan(percent) || percent < 0 || percent > whole) return fail(QM_ERR_OUT_OF_LIMITS, truncated(percent));
    QM_TRY(require_filter_depth(pixels, {8, 24}));
    const auto passes = QM_TRY(blended_bytes(pixels.bits(), channel));

    const double weight = percent / whole;
    const size_t step = unpacked_pixel_size(pixels.bits());
    for (const size_t first : passes) {
        QM_TRY(blend_rows(pixels, second.pixels, working_rect(pixels, area), static_cast<int32_t>(passes.size()),
                          [=](bytes own, const_bytes other) {
                              // Starts at the byte of this pass and steps over whole pixels. The
                              // passes touch different bytes, so one does not feed into the next.
                              for (size_t i = first; i < own.size(); i += step) {
                                  // At 25 percent, 200 and 100 give 150 + 25 = 175; fractions are
                                  // cut off.
                                  own[i] = static_cast<uint8_t>(own[i] * (1 - weight) + other[i] * weight);
                              }
                          }));
    }
    return {};
}

constexpr uint8_t mixed(uint8_t own, uint8_t other, uint8_t percent) {
    // The percentage is the share of the other image, and entries are meant to lie within 0 to
    // 100. At 30, own 200 and other 100 give (3000 + 14000) / 100 = 170.
    return static_cast<uint8_t>((other * percent + own * static_cast<uint8_t>(whole - percent)) / whole);
}

Status iQM_IP_blend_with_LUT(image_record& image, const image_record& second, const rect* area, const uint8_t* red,
                             const uint8_t* green, const uint8_t* blue) {
    const bitmap& pixels = image.pixels;
    QM_TRY(require_compatible(image, second));
    QM_TRY(require_filter_depth(pixels, {8, 24}));
    const rect blended = working_rect(pixels, area);

    if (pixels.bits() == 8) {
        // An 8-bit image uses the red table alone, so the other two may be null.
        QM_TRY(require(red));
        return blend_rows(pixels, second.pixels, blended, 1, [=](bytes own, const_bytes other) {
            for (size_t i = 0; i < own.size(); ++i) own[i] = mixed(own[i], other[i], red[own[i]]);
        });
    }

    // In the byte order of a stored pixel, so that k serves both as table number and as byte
    // offset.
    const std::array tables{blue, green, red};
    return blend_rows(pixels, second.pixels, blended, 1, [=](bytes own, const_bytes other) {
        for (size_t i = 0; i < own.size(); i += sizeof(color)) {
            // Taken before any byte of the pixel changes, so that the three tables are read at the
            // same index.
            const uint8_t intensity = color_intensity_get({own[i], own[i + 1], own[i + 2]});
            for (size_t k = 0; k < tables.size(); ++k) {
                // A null table leaves its channel as it is.
                if (tables[k]) own[i + k] = mixed(own[i + k], other[i + k], tables[k][intensity]);
            }
        }
    });
}

}  // namespace

QM_API int32_t QM_CALL QM_IP_blend_percent(HQUIL image, HQUIL second, double percent, int32_t channel,
                                           const QM_rect* area) {
    return framed(image, second, [&](image_record& record, const image_record& other) {
        return through_shared_region(record, other, area, iQM_IP_blend_percent, percent, channel);
    });
}

QM_API int32_t QM_CALL QM_IP_blend_with_LUT(HQUIL image, HQUIL second, const uint8_t* red, const uint8_t* green,
                                            const uint8_t* blue, const QM_rect* area) {
    return framed(image, second, [&](image_record& record, const image_record& other) {
        return through_shared_region(record, other, area, iQM_IP_blend_with_LUT, red, green, blue);
    });
}

}  // namespace qm
