#include "display/bands.hpp"

#include "image/bits.hpp"
#include "process/geometry/mirrored_row.hpp"
#include "process/geometry/transpose.hpp"

namespace qm {
namespace {

void copy_transposed(const bitmap_view& source, frame_turn turn, const bitmap_view& target) {
    std::array<const uint8_t*, transposed_band_size> rows{};
    for (int32_t first = 0, count = 0; first < source.height(); first += count) {
        count = std::min(transposed_band_size, source.height() - first);
        for (int32_t i = 0; i < count; ++i) {
            rows[i] = (turn.mirrors_x ? source.stored_row(first + i) : source.row(first + i)).data();
        }
        transpose_rows(std::span(rows).first(count), target, first, turn.mirrors_y);
    }
}

Status copy_mirrored(const bitmap_view& source, frame_turn turn, const bitmap_view& target) {
    mirrored_row mirrored = QM_TRY(mirrored_row::create(source.width(), source.bits()));
    for (int32_t y = 0; y < source.height(); ++y) {
        const bytes row = turn.mirrors_y ? target.stored_row(y) : target.row(y);
        if (turn.mirrors_x) {
            mirrored.load(source.row(y));
            mirrored.store(row);
        } else {
            std::ranges::copy(source.row(y), row.begin());
        }
    }
    return {};
}

}  // namespace

Result<bitmap_view> band_turner::turned(const bitmap_view& band) {
    if (turn_.is_identity()) return band;
    const rect_xywh size = turn_.part(whole_rect(band), band.width(), band.height());
    if (whole_rect(turned_) != size) {
        turned_ = QM_TRY(bitmap::create(band.header_for_size(size.width, size.height), band.palette()));
    }
    if (turn_.exchanges_axes) {
        copy_transposed(band, turn_, turned_);
    } else {
        QM_TRY(copy_mirrored(band, turn_, turned_));
    }
    return bitmap_view(turned_);
}

Status dspl_mask_or_at(const bitmap_view& mask, const bitmap_view& overlay, QM_point corner) {
    auto shifted = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(mask.stride())));
    for (int32_t y = 0; y < overlay.height(); ++y) {
        bits_copy(shifted.span(), corner.x, overlay.row(y), 0, overlay.width());
        const bytes row = mask.row(corner.y + y);
        std::ranges::transform(row, shifted, row.begin(), std::bit_or<uint8_t>());
    }
    return {};
}

}  // namespace qm
