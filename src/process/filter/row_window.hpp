// Copies of the few rows around the one being filtered, which let a filter write into the image that it reads.
#pragma once

#include <cstdint>
#include <span>

#include "core/progress.hpp"
#include "image/bitmap.hpp"
#include "process/filter/kernel.hpp"

namespace qm {

/// What a filter sees and changes of a 24-bit pixel. Other depths have `all` only.
enum class filter_channel { blue, green, red, all, intensity };

/// `Sample` is uint16_t for a 16-bit bitmap, and uint8_t for 8 and 24 bits.
template <class Sample>
class row_window {
public:
    /// Vector code may read this many samples past the end of a row, and write as many past the end of the output.
    static constexpr size_t slack = 64;

    /// `area` lies inside the bitmap and is not empty.
    static Result<row_window> create(const bitmap_view& pixels, const rect& area, neighborhood size,
                                     filter_channel channel);

    /// Makes `y` the current row. Rows are visited from the top of the area down.
    void move_to(int32_t y);

    /// Writes output() into the area's part of the current row.
    void store() const;

    int32_t y() const { return y_; }
    int32_t samples_per_pixel() const { return samples_per_pixel_; }

    /// The first sample of a pixel as it was before the filter. The pixel lies inside the bitmap, and is a neighbour of
    /// one in the area's part of the current row.
    const Sample* at(int32_t x, int32_t y) const { return &rows_[offset_of(x, y)]; }

    /// The new samples of the area's part of the current row.
    std::span<Sample> output() { return output_.span().first(output_.size() - slack); }

private:
    size_t offset_of(int32_t x, int32_t y) const {
        return (static_cast<size_t>(y % size_.height) * columns_ + (x - first_column_)) * samples_per_pixel_;
    }
    uint8_t* pixel_address(int32_t x, int32_t y) const;
    void load(int32_t y);

    bitmap_view pixels_;
    rect area_{};
    neighborhood size_;
    filter_channel channel_ = filter_channel::all;
    int32_t samples_per_pixel_ = 1;
    int32_t first_column_ = 0;
    int32_t columns_ = 0;
    int32_t y_ = 0;
    int32_t next_row_ = 0;  // the first that is not loaded yet
    buffer<Sample> rows_;
    buffer<Sample> output_;
};

/// Has `fill_output(window)` make each row of `area` anew, from the top down, and reports the progress. An inverted
/// area has no rows.
template <class Sample, std::invocable<row_window<Sample>&> FillOutput>
Status filter_rows(const bitmap_view& pixels, const rect& area, neighborhood size, filter_channel channel,
                   FillOutput&& fill_output) {
    if (!rect_is_valid(area)) return {};
    auto window = QM_TRY(row_window<Sample>::create(pixels, area, size, channel));
    const progress_meter progress(rect_height(area));
    for (int32_t y = area.top; y <= area.bottom; ++y) {
        window.move_to(y);
        fill_output(window);
        window.store();
        QM_TRY(progress.report(y - area.top));
    }
    return {};
}

}  // namespace qm
