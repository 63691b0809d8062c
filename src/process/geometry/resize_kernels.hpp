// The resize methods. Each fills every row of a result that has the new size, from a source of a depth that the method
// takes. Neither is empty, except for the source of the background methods.
#pragma once

#include <cmath>

#include "image/bitmap.hpp"

namespace qm {

/// The nearest whole number to a position, exact halves going down.
inline int32_t round_half_down(double position) {
    const auto below = static_cast<int32_t>(position);
    return position - below <= 0.5 ? below : below + 1;
}

/// One direction of a resize.
struct resize_axis {
    int32_t source_length;
    int32_t length;
    double scale = static_cast<double>(source_length) / length;  ///< source pixels for each pixel of the result

    static resize_axis across(const bitmap_view& source, const bitmap_view& result) {
        return {source.width(), result.width()};
    }
    static resize_axis down(const bitmap_view& source, const bitmap_view& result) {
        return {source.height(), result.height()};
    }

    bool shrinks() const { return length < source_length; }

    /// The source pixel that holds a position, or the nearest one that exists.
    int32_t pixel_at(double position) const {
        return static_cast<int32_t>(std::clamp<double>(position, 0, source_length - 1));
    }

    /// The two source pixels whose centres lie around that of pixel i, and how far it is from the first to the second.
    struct neighbours {
        int32_t first, second;
        double fraction;
    };
    neighbours neighbours_of(int32_t i) const {
        const double position = std::max((i + 0.5) * scale - 0.5, 0.0);
        const int32_t first = pixel_at(position);
        return {first, std::min(first + 1, source_length - 1), position - first};
    }
};

/// Sets the bits between the last pixel of a packed 1-bit row and the end of its byte, as the resizes leave them.
void set_bits_after_row(bytes row, int32_t width);

/// @name Packed rows
/// @{
Status resize_DIB_replicate(const bitmap_view& source, const bitmap_view& result);
Status resize_DIB_nearest(const bitmap_view& source, const bitmap_view& result);
Status resize_DIB_average4(const bitmap_view& source, const bitmap_view& result, bool is_signed);
void resize_DIB_background(const bitmap_view& source, const bitmap_view& result, uint32_t background);

/// This one tests the sizes and the depth itself.
Status resize_bicubic(const bitmap_view& source, const bitmap_view& result);
/// @}

/// Any storage.
Status resize_area_average(const bitmap& source, bitmap& result, bool is_signed);

/// @name By the changes of the rows, for 1-bit bitmaps in either storage
/// @{
Status resize_runs_replicate(const bitmap& source, bitmap& result);
Status resize_runs_nearest(const bitmap& source, bitmap& result);
Status resize_runs_background(const bitmap& source, bitmap& result, bool background);

/// The threshold is any number, taken as a percentage. The grey result has 8 bits and is smaller than the source.
Status resize_runs_threshold_black(const bitmap& source, bitmap& result, int32_t threshold);
Status resize_runs_threshold_white(const bitmap& source, bitmap& result, int32_t threshold);
Status resize_runs_to_gray(const bitmap& source, const bitmap_view& result, int32_t threshold);
/// @}

}  // namespace qm
