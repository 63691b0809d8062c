#pragma once

#include "core/progress.hpp"
#include "image/image.hpp"
#include "process/access/segments.hpp"
#include "quillmark/geometry.h"

namespace qm {

/// `quarter_turns` is a QM_TURN_.
Status iQM_IP_rotate_multiple_90(image_record& image, int32_t quarter_turns);

/// `background` is a caller's pixel, or null.
Status iQM_IP_rotate_any_angle_bkgrnd(image_record& image, double angle, int32_t size_mode, const void* background);

/// Progress callbacks see a bitonal image of the less usual polarity as inverted before `work` and inverted back after
/// it, each a pass over its rows. No pixel needs to change for that, and the closing pass cannot be stopped.
template <std::invocable Work>
Status between_polarity_passes(const image_record& image, Work&& work) {
    QM_TRY(report_each_row(image.pixels.height()));
    QM_TRY(work());
    const progress_meter progress(image.pixels.height());
    for (int32_t y = 0; y < image.pixels.height(); ++y) progress.announce(y);
    return {};
}

/// The storage of a rotated bitmap: plain 16-bit pixels are taken to be grey, and plain 32-bit pixels to be CMYK.
inline uint32_t rotated_storage(const bitmap_view& source) {
    if (source.has_runs()) return QM_STORAGE_PLAIN;
    if (source.storage() != QM_STORAGE_PLAIN) return source.storage();
    return source.bits() == 16 ? QM_STORAGE_GRAY16 : source.bits() == 32 ? QM_STORAGE_CMYK : QM_STORAGE_PLAIN;
}

}  // namespace qm
