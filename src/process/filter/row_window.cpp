/*
 * Keeps unfiltered copies of the rows around the current one in a ring of as many rows as the
 * neighbourhood is high. Moving to a row loads what it newly reaches, in the form that the channel
 * asks for, and storing puts the finished output back into the bitmap. A row must be loaded before
 * it is stored, which holds as long as rows are visited downwards.
 */
#include "process/filter/row_window.hpp"

#include <algorithm>
#include <cstring>

#include "process/colour/models.hpp"

namespace qm {

template <class Sample>
Result<row_window<Sample>> row_window<Sample>::create(const bitmap_view& pixels, const rect& area, neighborhood size,
                                                      filter_channel channel) {
    const bool is_color = pixels.bits() == 24;
    row_window window;
    window.pixels_ = pixels;
    window.area_ = area;
    window.size_ = size;
    window.channel_ = is_color ? channel : filter_channel::all;
    window.samples_per_pixel_ = is_color && channel == filter_channel::all ? sizeof(color) : 1;
    window.first_column_ = std::max(area.left - size.left(), 0);
    // For columns 10 to 99 of a bitmap 100 wide and a width of 5, the first column is 8 and the
    // count 92, as nothing lies to the right.
    window.columns_ = area.right - window.first_column_ + 1 + std::min(size.right(), pixels.width() - 1 - area.right);
    window.next_row_ = std::max(area.top - size.up(), 0);

    const int64_t samples_per_pixel = window.samples_per_pixel_;
    QM_TRY(window.rows_.resize(samples_per_pixel * window.columns_ * size.height + slack));
    QM_TRY(window.output_.resize(samples_per_pixel * rect_width(area) + slack));
    return window;
}

template <class Sample>
void row_window<Sample>::move_to(int32_t y) {
    // With a height of 5 and an area from row 10, the first move loads rows 8 to 12. The next
    // loads row 13 over row 8, since both have remainder 3.
    y_ = y;
    while (next_row_ - y <= size_.down() && next_row_ < pixels_.height()) load(next_row_++);
}

template <class Sample>
uint8_t* row_window<Sample>::pixel_address(int32_t x, int32_t y) const {
    return &pixels_.row(y)[static_cast<size_t>(x) * (pixels_.bits() / 8)];
}

template <class Sample>
void row_window<Sample>::load(int32_t y) {
    const std::span<Sample> target = rows_.span().subspan(offset_of(first_column_, y), columns_ * samples_per_pixel_);
    const uint8_t* source = pixel_address(first_column_, y);

    if (channel_ == filter_channel::all) {
        std::memcpy(target.data(), source, target.size_bytes());
    } else if (channel_ == filter_channel::intensity) {
        std::transform(reinterpret_cast<const color*>(source), reinterpret_cast<const color*>(source) + columns_,
                       target.begin(), color_intensity_get);
    } else {
        // The enumerators 0 to 2 serve as byte offsets into a pixel, so their order matters.
        source += static_cast<size_t>(channel_);
        for (size_t x = 0; x < target.size(); ++x) target[x] = source[x * sizeof(color)];
    }
}

template <class Sample>
void row_window<Sample>::store() const {
    // Without the slack, which vector code may have written to, as storing it would change pixels
    // right of the area.
    const std::span<const Sample> source = output_.span().first(output_.size() - slack);
    uint8_t* target = pixel_address(area_.left, y_);

    if (channel_ == filter_channel::all) {
        std::memcpy(target, source.data(), source.size_bytes());
    } else if (channel_ == filter_channel::intensity) {
        auto* colors = reinterpret_cast<color*>(target);
        for (size_t x = 0; x < source.size(); ++x) {
            // The bitmap still has the old colour here, so the other two components are kept and
            // intensity alone is replaced.
            auto model = color_RGB_to_HSI(colors[x]);
            model[0] = static_cast<uint8_t>(source[x]);
            colors[x] = color_HSI_to_RGB(model);
        }
    } else {
        target += static_cast<size_t>(channel_);
        for (size_t x = 0; x < source.size(); ++x) target[x * sizeof(color)] = static_cast<uint8_t>(source[x]);
    }
}

template class row_window<uint8_t>;
template class row_window<uint16_t>;

}  // namespace qm
