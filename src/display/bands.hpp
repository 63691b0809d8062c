// What is done to bands between scaling and copying them to a device.
#pragma once

#include "display/orientation.hpp"

namespace qm {

/// Keeps the memory of one turned band from strip to strip.
class band_turner {
public:
    explicit band_turner(frame_turn turn) : turn_(turn) {}

    /// The band as it lies on the device, good until the next call. Without a turn, that is the band itself.
    Result<bitmap_view> turned(const bitmap_view& band);

private:
    frame_turn turn_;
    bitmap turned_;
};

/// Sets the bits of `mask` where `overlay` has 1-bits. The overlay lies within the mask, its top left pixel at
/// `corner`.
Status dspl_mask_or_at(const bitmap_view& mask, const bitmap_view& overlay, QM_point corner);

}  // namespace qm
