// The box filter, by running sums of each column.
#include <algorithm>
#include <type_traits>

#include "process/access/depths.hpp"
#include "process/filter/filters.hpp"
#include "process/filter/row_window.hpp"
#include "process/region/layer.hpp"

namespace qm {
namespace {

/// The side of the box is a constant so that its sum is unrolled and divided by a multiplication.
template <class Sample, int32_t Radius>
class box_filter {
public:
    static Status apply(const bitmap_view& pixels, const rect& area) {
        box_filter filter(pixels, area);
        QM_TRY(filter.column_sums_.resize((int64_t{rect_width(area)} + 2 * Radius) * filter.per_pixel_));
        // The filter is passed by reference, so its sums carry over from row to row. They rely on
        // the rows coming in order from the top.
        return filter_rows<Sample>(pixels, area, box, filter_channel::all, filter);
    }

    // Brings the column sums up to the rows that the box covers at y, averages along the row, then
    // takes out the row that the next box no longer covers.
    void operator()(row_window<Sample>& window) {
        const int32_t y = window.y();
        const int32_t top = std::max(y - Radius, 0);
        const int32_t bottom = y + std::min(Radius, pixels_.height() - 1 - y);
        while (next_row_ <= bottom) add_row<+1>(window, next_row_++);

        const int32_t rows = bottom - top + 1;
        for (int32_t x = area_.left; x <= area_.right;) {
            const size_t offset = static_cast<size_t>(x - area_.left) * per_pixel_;
            // Whole boxes are done in one run, cut ones pixel by pixel. For radius 1 across a
            // bitmap 100 wide, that is column 0, then 1 to 98 together, then 99.
            const bool is_whole = rows == side && x >= inner_.left && x <= inner_.right;
            const int32_t count = is_whole ? inner_.right - x + 1 : 1;
            const std::span<Sample> output = window.output().subspan(offset, count * per_pixel_);
            // The sums start Radius columns left of the area, so the pixel's own offset already
            // points at the leftmost column of its box.
            if (is_whole) {
                average_whole_boxes(&column_sums_[offset], output);
            } else {
                average_cut_box(&column_sums_[offset], x, rows, output);
            }
            x += count;
        }

        // This must happen now, as the window's next load may overwrite that row. While y is below
        // Radius, the top is cut off at row 0, which the next box still needs.
        if (y >= Radius) add_row<-1>(window, top);
    }

private:
    using Sum = std::conditional_t<sizeof(Sample) == 1, uint16_t, uint32_t>;

    static constexpr int32_t side = 2 * Radius + 1;
    static constexpr Sum cells = side * side;
    static constexpr neighborhood box{side, side};

    box_filter(const bitmap_view& pixels, const rect& area)
        : pixels_(pixels),
          area_(area),
          inner_(convolve_rect_inset(pixels, area, box)),
          per_pixel_(pixels.bits() / 8 / sizeof(Sample)),
          next_row_(std::max(area.top - Radius, 0)) {}

    int32_t first_column_around(int32_t x) const { return std::max(x - Radius, 0); }
    int32_t last_column_around(int32_t x) const { return x + std::min(Radius, pixels_.width() - 1 - x); }

    template <int32_t Sign>
    void add_row(const row_window<Sample>& window, int32_t y) {
        const int32_t first = first_column_around(area_.left);
        const size_t count = (last_column_around(area_.right) - first + 1) * per_pixel_;
        const Sample* samples = window.at(first, y);
        // With the area at column 0 and radius 2, the bitmap's first column goes to the third
        // place, and the two before it stay 0.
        Sum* sums = &column_sums_[(first - area_.left + Radius) * per_pixel_];
        for (size_t i = 0; i < count; ++i) sums[i] = static_cast<Sum>(sums[i] + Sign * samples[i]);
    }

    // The largest box has 81 cells, so bytes sum to at most 20655, which fits 16 bits, and 16-bit
    // samples to 5308335, which fits 32. The stride keeps to one channel.
    static Sum box_sum(const Sum* leftmost, size_t per_pixel) {
        Sum sum = 0;
        for (int32_t column = 0; column < side; ++column) sum += leftmost[column * per_pixel];
        return sum;
    }

    void average_whole_boxes(const Sum* sums, std::span<Sample> output) const {
        const size_t per_pixel = per_pixel_;
        Sample* __restrict means = output.data();
        for (size_t i = 0; i < output.size(); ++i) means[i] = static_cast<Sample>(box_sum(sums + i, per_pixel) / cells);
    }

    /// A box that lacks rows is averaged in the very steps of a convolution, which can come out one lower than the
    /// integer division.
    void average_cut_box(const Sum* sums, int32_t x, int32_t rows, std::span<Sample> output) const {
        constexpr double rounding = sizeof(Sample) == 2 ? 0.5 : 0;
        // In a corner with radius 1, two rows of two columns make 4. Absent cells add 0 to the sum
        // and do not count in the divisor.
        const int32_t present = rows * (last_column_around(x) - first_column_around(x) + 1);
        for (size_t i = 0; i < output.size(); ++i) {
            const Sum sum = box_sum(sums + i, per_pixel_);
            // A box that lacks columns alone takes the integer division. In a corner, a sum of 11
            // over 4 cells is 2.75, which gives 2 for bytes but 3 for 16-bit samples, where 0.5 is
            // added first. The factors 1.0 / cells and cells must not be cancelled, or the results
            // may differ from the convolution's.
            output[i] = rows == side ? static_cast<Sample>(sum / present)
                                     : truncated<Sample>(sum * (1.0 / cells) * cells / present + rounding);
        }
    }

    bitmap_view pixels_;
    rect area_;
    rect inner_;
    // Samples, not bytes: 3 at 24 bits, and 1 at 8 and at 16.
    size_t per_pixel_;
    int32_t next_row_;         // the first that is not yet in the sums
    buffer<Sum> column_sums_;  // from Radius columns left of the area; those outside the bitmap stay 0
};

template <class Sample>
Status smooth_samples(const bitmap_view& pixels, const rect& area, int32_t level) {
    // The level is the radius, so the box's side is 3, 5, 7 or 9. Another level fails before a
    // pixel is changed.
    switch (level) {
        case 1: return box_filter<Sample, 1>::apply(pixels, area);
        case 2: return box_filter<Sample, 2>::apply(pixels, area);
        case 3: return box_filter<Sample, 3>::apply(pixels, area);
        case 4: return box_filter<Sample, 4>::apply(pixels, area);
        default: return fail(QM_ERR_OUT_OF_LIMITS, level);
    }
}

}  // namespace

Status iQM_IP_smooth(image_record& image, const rect* area, int32_t level) {
    const bitmap_view& pixels = image.pixels;
    QM_TRY(require_filter_depth(pixels, {8, 16, 24}));
    const rect work = working_rect(pixels, area);
    // The sample type must match the depth, since it sets both the width of the sums and the
    // rounding of cut boxes.
    return pixels.bits() == 16 ? smooth_samples<uint16_t>(pixels, work, level)
                               : smooth_samples<uint8_t>(pixels, work, level);
}

QM_API int32_t QM_CALL QM_IP_smooth(HQUIL image, const QM_rect* area, int32_t level) {
    return framed(image, [&](image_record& record) {
        return through_region(
            record, area, [&](image_record& target, const rect* part) { return iQM_IP_smooth(target, part, level); });
    });
}

}  // namespace qm
