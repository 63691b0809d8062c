#pragma once

#include "image/rect.hpp"

namespace qm {

/// Reads the rows of an area as a fixed number of bytes per pixel, whatever the bitmap's depth and storage.
class channel_reader {
public:
    /// With one channel a pixel is the blue value of its entry in `palette`, with three its blue, green and red. A
    /// 24-bit bitmap needs three, and no palette; 16 and 32 bits give QM_ERR_BIT_COUNT_UNSUPPORTED.
    static Result<channel_reader> create(const bitmap& pixels, const_palette_span palette, const rect& area,
                                         int32_t channels);

    /// For an image that is not there: every byte is `value`.
    static Result<channel_reader> constant(uint8_t value, const rect& area, int32_t channels);

    /// Good until the next call.
    const_bytes row(int32_t y);

private:
    const bitmap* pixels_ = nullptr;
    palette_table palette_{};
    int32_t left_ = 0;
    buffer<uint8_t> indices_;
    buffer<uint8_t> values_;
};

}  // namespace qm
