// Inversion, and the choice by mode and depth that it shares with the other operations that map each level on its own.
#pragma once

#include "image/image.hpp"
#include "process/access/depths.hpp"
#include "process/access/segments.hpp"
#include "process/colour/histogram.hpp"

namespace qm {

/// What QM_HOOK_GRAY16_VALUE_RANGE says of a 16-bit image; QM_ERR_MODULE_MISSING without it.
Result<value_range> gray16_range_get(const image_record& image);

/// Maps each 16-bit value of a working rectangle through `map`, and reports (y, row count) after each row.
template <std::invocable<uint16_t> Map>
Status contrast_map_16(const bitmap_view& pixels, const rect& area, Map map) {
    const progress_meter progress(rect_height(area));
    for (int32_t y = area.top; y <= area.bottom; ++y) {
        const pixel_row<16> row(pixels.row(y));
        for (int32_t x = area.left; x <= area.right; ++x) row.set(x, map(static_cast<uint16_t>(row.get(x))));
        QM_TRY(progress.report(y));
    }
    return {};
}

template <std::invocable<uint8_t> Map>
void map_palette(palette_span palette, Map map) {
    for (palette_entry& entry : palette) entry = {map(entry.blue), map(entry.green), map(entry.red), entry.reserved};
}

/// Maps each level of the palette or of the area's pixels through `map`, as the QM_CONTRAST_ mode says. 16-bit pixels
/// go to `map_gray16(working rectangle)`; 1-bit images are refused.
template <std::invocable<uint8_t> Map, std::invocable<const rect&> Gray16>
Status contrast_map(const bitmap_view& pixels, const rect* area, int32_t mode, Map map, Gray16&& map_gray16) {
    const int32_t bits = pixels.bits();
    if (mode == QM_CONTRAST_PALETTE) {
        if (bits != 4 && bits != 8) return fail(QM_ERR_BIT_COUNT_UNSUPPORTED, bits);
        map_palette(pixels.palette(), map);
        return {};
    }

    if (mode != QM_CONTRAST_PIXELS) return fail(QM_ERR_OUT_OF_LIMITS, mode);
    if (bits < 8) return fail(QM_ERR_BIT_COUNT_UNSUPPORTED, bits);
    QM_TRY(require_gray_if_8_bits(pixels));
    if (bits == 16) return map_gray16(working_rect(pixels, area));
    return for_each_segment(working_rect(pixels, area), [&](const row_segment& segment) {
        for (uint8_t& level : segment_bytes(pixels, segment)) level = map(level);
    });
}

Status CONTRAST_invert_16(image_record& image, const rect& area);

Status iQM_IP_contrast_invert(image_record& image, const rect* area, int32_t mode);

}  // namespace qm
