/*
 * Delivers the rows of an area in a fixed byte layout, so that a caller can handle palette images,
 * 24-bit images and a constant alike. `create` starts from `constant`, which sizes the value row,
 * and then sets `pixels_`. `row` takes a null `pixels_` to mean that the constant row is the
 * answer.
 */
#include "process/effects/channel_reader.hpp"
#include "process/access/depths.hpp"

#include "process/access/segments.hpp"

namespace qm {

Result<channel_reader> channel_reader::create(const bitmap& pixels, const_palette_span palette, const rect& area,
                                              int32_t channels) {
    QM_TRY(require_depth(pixels, {1, 4, 8, 24}));
    channel_reader reader = QM_TRY(constant(0, area, channels));
    QM_TRY(reader.indices_.resize(rect_width(area)));
    std::ranges::copy(palette, reader.palette_.begin());
    reader.pixels_ = &pixels;
    reader.left_ = area.left;
    return reader;
}

Result<channel_reader> channel_reader::constant(uint8_t value, const rect& area, int32_t channels) {
    channel_reader reader;
    QM_TRY(reader.values_.resize(int64_t{rect_width(area)} * channels));
    std::ranges::fill(reader.values_, value);
    return reader;
}

const_bytes channel_reader::row(int32_t y) {
    if (!pixels_) return values_;
    const row_segment segment{y, left_, static_cast<int32_t>(indices_.size())};
    // Returned as a view of the bitmap itself, without passing through `values_`.
    if (pixels_->bits() == 24) return segment_bytes(*pixels_, segment);

    DIB_row_segment_get(*pixels_, segment, indices_);
    // Equal sizes mean one channel: ten pixels fill 10 bytes with one channel, but 30 with three.
    if (values_.size() == indices_.size()) {
        std::ranges::transform(indices_, values_.begin(), [&](uint8_t index) { return palette_[index].blue; });
    } else {
        uint8_t* next = values_.data();
        for (const uint8_t index : indices_) {
            std::memcpy(next, &palette_[index], sizeof(color));
            next += sizeof(color);
        }
    }
    return values_;
}

}  // namespace qm
