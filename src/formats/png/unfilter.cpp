/*
 * Reconstructs a filtered row byte by byte, adding to each difference a prediction from the bytes
 * to the left, above and above left. The sums wrap modulo 256, as the cast to a byte keeps only
 * the low bits.
 */
#include "formats/png/unfilter.hpp"

namespace qm::png {
namespace {

// The nearest neighbour to the estimate wins, and ties go to the left, then above. Left 10, above
// 20 and corner 12 give the estimate 18 with distances 8, 2 and 6, so the result is 20.
int paeth_predict(int left, int above, int corner) {
    const int estimate = left + above - corner;
    const int from_left = std::abs(estimate - left);
    const int from_above = std::abs(estimate - above);
    const int from_corner = std::abs(estimate - corner);
    const int other = from_above <= from_corner ? above : corner;
    return from_left <= std::min(from_above, from_corner) ? left : other;
}

/// The first pixel has no neighbours to the left, which count as zeros.
template <class Predictor>
void add_predictions(filtered_row work, Predictor predict) {
    const size_t first_pixel_size = std::min(work.pixel_size, work.size);
    for (size_t i = 0; i < first_pixel_size; ++i) {
        work.row[i] = static_cast<uint8_t>(work.differences[i] + predict(0, work.above[i], 0));
    }
    for (size_t i = first_pixel_size; i < work.size; ++i) {
        const size_t before = i - work.pixel_size;
        work.row[i] =
            static_cast<uint8_t>(work.differences[i] + predict(work.row[before], work.above[i], work.above[before]));
    }
}

}  // namespace

void unfilter(row_filter filter, filtered_row work) {
    switch (filter) {
        case row_filter::sub: return add_predictions(work, [](int left, int, int) { return left; });
        case row_filter::up: return add_predictions(work, [](int, int above, int) { return above; });
        case row_filter::average:
            return add_predictions(work, [](int left, int above, int) { return (left + above) / 2; });
        case row_filter::paeth:
            return add_predictions(work, [](int a, int b, int c) { return paeth_predict(a, b, c); });
        default: std::memcpy(work.row, work.differences, work.size);
    }
}

void unfilter_two(std::array<row_filter, 2> filters, filtered_row upper, filtered_row lower) {
    // The upper row must be finished first, since its result is what the lower one reads as
    // `above`.
    unfilter(filters[0], upper);
    unfilter(filters[1], lower);
}

}  // namespace qm::png
