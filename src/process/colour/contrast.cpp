// Linear contrast, gamma, stretching and equalisation. On bytes each is a table of 256 levels.
#include "process/colour/contrast.hpp"

#include <cmath>

#include "process/colour/invert.hpp"
#include "process/colour/lut.hpp"
#include "process/region/layer.hpp"
#include "process/region/masked_copy.hpp"
#include "quillmark/tone.h"

namespace qm {
namespace {

constexpr double white = UINT8_MAX;

/// `curve(level)` is clipped and truncated.
byte_table table_of(auto curve) {
    // The curve is worked out once for each of the 256 levels, however many pixels there are. The
    // counter is an int32_t because a uint8_t would wrap from 255 to 0 and the loop would not end.
    byte_table table{};
    for (int32_t level = 0; level < std::ssize(table); ++level) table[level] = truncated<uint8_t>(curve(level));
    return table;
}

// A negative slope mirrors the level before scaling by the slope's size: with slope -2 and offset
// 10, level 200 becomes (255 - 200) * 2 + 10 = 120. With slope 2 and offset -50, level 200 gives
// 350, which is clipped to 255.
Status iQM_IP_contrast_adjust(image_record& image, const rect* area, int32_t mode, double slope, double offset) {
    const byte_table table =
        table_of([&](double level) { return (slope < 0 ? white - level : level) * std::abs(slope) + offset; });
    // The byte table serves palettes and byte pixels. 16-bit pixels bypass it and go to
    // CONTRAST_adjust_16 with the raw slope and offset, because their range is not 0 to 255.
    return contrast_map(
        image.pixels, area, mode, [&](uint8_t level) { return table[level]; },
        [&](const rect& work) { return CONTRAST_adjust_16(image, work, slope, offset); });
}

// Levels are scaled to 0 to 1 before the power, so a positive gamma keeps 0 and 255 in place. With
// gamma 0.5, level 64 becomes the root of 64 / 255, about 0.501, times 255, which truncates to
// 127.
Status iQM_IP_contrast_gamma(image_record& image, const rect* area, int32_t mode, double gamma) {
    // A true division: multiplying by the reciprocal would darken some levels even at gamma 1.
    const byte_table table = table_of([&](double level) { return std::pow(level / white, gamma) * white; });
    return contrast_map(
        image.pixels, area, mode, [&](uint8_t level) { return table[level]; },
        [&](const rect& work) { return CONTRAST_gamma_16(image, work, gamma); });
}

/// Maps an image that is not 16-bit through the table that `table_for` makes of its intensities. Every byte of a
/// colour pixel goes through the same table, the fourth of a 32-bit one too.
Status map_by_histogram(image_record& image, const rect& area, int32_t mode,
                        byte_table (*table_for)(const histogram_table&)) {
    const int32_t bits = image.pixels.bits();
    QM_TRY(require_depth(image.pixels, {8, 24, 32}));
    QM_TRY(require_gray_if_8_bits(image.pixels));

    // The histogram must be complete before any pixel is mapped, since the mapping is in place.
    // Counting by intensity gives a colour image a single histogram, hence one curve for its
    // channels.
    histogram_table histogram{};
    QM_TRY(NRA_histogram_tabulate(image, histogram, area, QM_CHANNEL_INTENSITY));
    const byte_table table = table_for(histogram);

    // Only 8-bit images get past this line in a mode other than QM_CONTRAST_PIXELS.
    if (bits != 8 && mode != QM_CONTRAST_PIXELS) return fail(QM_ERR_BIT_COUNT_UNSUPPORTED, 0, bits);
    if (bits == 24) return LUT_apply_24(image, area, table, table, table);
    if (bits == 32) return LUT_apply_32(image, area, table, table, table, table);
    if (mode == QM_CONTRAST_PIXELS) return LUT_apply_8(image, area, table);
    // Writes one palette entry for each of the table's 256 levels, so the palette must have room
    // for 256. The pixel bytes stay as they are.
    if (mode == QM_CONTRAST_PALETTE) std::ranges::transform(table, image.pixels.palette().begin(), gray_entry);
    return {};
}

// The area's used range is spread over 0 to 255. If the counted levels run from 50 to 200, level
// 125 becomes 255 * 75 / 150 = 127.5, truncated to 127. If only level 90 occurs, lower levels go
// to 0 and the rest to 255, without a division by the empty range.
Status iQM_IP_contrast_stretch(image_record& image, const rect* area, int32_t mode) {
    const rect work = working_rect(image.pixels, area);
    if (image.pixels.bits() == 16) return CONTRAST_stretch_16(image, work, mode);
    // The lambda must stay free of captures, because `table_for` is a plain function pointer.
    return map_by_histogram(image, work, mode, [](const histogram_table& histogram) {
        const value_range used = HISTO_range_get(histogram);
        return table_of([&](int32_t level) { return stretched(level, used, {0, UINT8_MAX}); });
    });
}

Status iQM_IP_contrast_equalize(image_record& image, const rect* area, int32_t mode) {
    const rect work = working_rect(image.pixels, area);
    // 16-bit images leave here, as map_by_histogram() would refuse them.
    if (image.pixels.bits() == 16) return CONTRAST_equalize_16(image, work, mode);
    return map_by_histogram(image, work, mode, [](const histogram_table& histogram) {
        return LUT_equalize_table_8(histogram, HISTO_total_get(histogram));
    });
}

// The mode is checked before the layer runs, so a refused mode ends the call before the operation
// starts.
Status in_region_mode(image_record& image, int32_t mode, auto& layer) {
    QM_TRY(require_pixel_mode_for_region(image, mode));
    return layer(image);
}

/// `layer` takes the operation through the image's region.
template <class Layer>
int32_t framed_contrast(HQUIL handle, int32_t mode, Layer layer) {
    return framed(handle, [&](image_record& image) { return in_region_mode(image, mode, layer); });
}

}  // namespace

QM_API int32_t QM_CALL QM_IP_contrast_adjust(HQUIL image, const QM_rect* area, int32_t mode, double slope,
                                             double offset) {
    return framed_contrast(image, mode, [&](image_record& record) {
        // The operation must use `work` and `work_area`, not `record` and `area`, since the region
        // layer decides which pixels are really worked on.
        return through_region(record, area, [&](image_record& work, const rect* work_area) {
            return iQM_IP_contrast_adjust(work, work_area, mode, slope, offset);
        });
    });
}

QM_API int32_t QM_CALL QM_IP_contrast_gamma(HQUIL image, const QM_rect* area, int32_t mode, double gamma) {
    return framed_contrast(image, mode, [&](image_record& record) {
        return through_region(record, area, [&](image_record& work, const rect* work_area) {
            return iQM_IP_contrast_gamma(work, work_area, mode, gamma);
        });
    });
}

QM_API int32_t QM_CALL QM_IP_contrast_stretch(HQUIL image, const QM_rect* area, int32_t mode) {
    return framed_contrast(image, mode, [&](image_record& record) {
        return through_lent_region(record, area, [&](image_record& work, const rect* work_area) {
            return iQM_IP_contrast_stretch(work, work_area, mode);
        });
    });
}

QM_API int32_t QM_CALL QM_IP_contrast_equalize(HQUIL image, const QM_rect* area, int32_t mode) {
    return framed_contrast(image, mode, [&](image_record& record) {
        return through_lent_region(record, area, [&](image_record& work, const rect* work_area) {
            return iQM_IP_contrast_equalize(work, work_area, mode);
        });
    });
}

}  // namespace qm
