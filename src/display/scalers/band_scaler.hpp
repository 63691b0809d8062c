// Fills bands with rows of a scaled image. A band is a small plain bitmap of 1, 4, 8 or 24 bits.
#pragma once

#include "display/scalers/sampler.hpp"

namespace qm {

/// A rectangle of an image, and the size at which the whole of it is shown. Neither is empty.
struct scaling {
    rect_xywh source;
    int32_t width;
    int32_t height;
};

/// The rows of a band that fit a number of bytes: at most `height`, and at least one.
int32_t frmt_strip_rows_get(int32_t width, int32_t height, int32_t bits, uint64_t budget);

class band_scaler {
public:
    /// For bands that hold the columns of `part`, which lies within the scaled image and is not empty. The image must
    /// stay as it is while the scaler lives.
    static Result<band_scaler> create(image_record& image, const FM_display_prep& prep, const scaling& scale,
                                      const rect_xywh& part);

    /// Calls the progress callback after each row from now on.
    void report_progress() { reports_progress_ = true; }

    /// The scaled rows from `top` on. The band is good until the next call.
    Result<bitmap_view> scale_rows(int32_t top, int32_t rows);

private:
    band_scaler(const FM_display_prep& prep, const scaling& scale, const rect_xywh& part)
        : prep_(prep), scale_(scale), part_(part) {}

    source_rows source_of(int32_t y) const;
    void fetch(source_rows rows, bytes samples);

    FM_display_prep prep_;
    scaling scale_;
    rect_xywh part_;
    bool reports_progress_ = false;
    owned_sampler sampler_;
    buffer<uint8_t> samples_;  // empty when they go straight into the band
    bitmap band_;
};

}  // namespace qm
