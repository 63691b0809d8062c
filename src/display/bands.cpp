#include "display/bands.hpp"

#include "display/scalers/packing.hpp"
#include "image/bits.hpp"

namespace qm {
namespace {

template <int Bits>
void copy_turned(const bitmap_view& source, frame_turn turn, const bitmap_view& target) {
    const size_t width = target.width();
    const auto along = [width, mirrors = turn.mirrors_x](size_t x) { return mirrors ? width - 1 - x : x; };
    for (int32_t y = 0; y < target.height(); ++y) {
        const int32_t line = turn.mirrors_y ? target.height() - 1 - y : y;
        if (turn.exchanges_axes) {
            pack_row<Bits>(target.row(y), width, [=](size_t x) {
                return const_pixel_row<Bits>(source.row(static_cast<int32_t>(along(x)))).get(line);
            });
        } else {
            const const_pixel_row<Bits> row(source.row(line));
            pack_row<Bits>(target.row(y), width, [=](size_t x) { return row.get(along(x)); });
        }
    }
}

}  // namespace

Result<bitmap_view> band_turner::turned(const bitmap_view& band) {
    if (turn_.is_identity()) return band;
    const rect_xywh size = turn_.part(whole_rect(band), band.width(), band.height());
    if (whole_rect(turned_) != size) {
        turned_ = QM_TRY(bitmap::create(band.header_for_size(size.width, size.height), band.palette()));
    }
    with_depth(band.bits(), [&]<int Bits>() { copy_turned<Bits>(band, turn_, turned_); });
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
