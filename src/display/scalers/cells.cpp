/*
 * Turns the number of 1-bits in each cell of source pixels into a sample of 4 bits for grey or 1
 * bit otherwise. The values of small cells are tabled by allocate, which must run before fetch.
 * For each row, fetch has the derived class count up to every column edge and takes differences.
 */
#include "display/scalers/cells.hpp"

#include "display/scalers/packing.hpp"

namespace qm {
namespace {

constexpr int64_t largest_tabled_cell = 1024;
constexpr int32_t percent = 100;

/// A ramp that is linear at a threshold of 50, stays dark longer below it and turns light sooner above it.
uint8_t gray_level(int64_t ones, int64_t size, int32_t threshold) {
    constexpr double top = last_gray_level;
    constexpr double levels_per_threshold = 0.3;
    // These two answers also cover a cell of one pixel, for which the slope below would divide by
    // zero.
    if (ones == 0) return 0;
    if (ones == size) return last_gray_level;

    const auto slope = [&](int32_t weight) { return levels_per_threshold * weight / static_cast<double>(size - 1); };
    // At a threshold of 50, 8 ones of 16 give 8.5, which is cut to 8.
    if (threshold <= percent / 2)
        return truncated<uint8_t>(std::min(static_cast<double>(ones) * slope(threshold) + 0.5, top));
    const double below_top = static_cast<double>(size - ones) * slope(percent - threshold) - 0.5;
    return last_gray_level - truncated<uint8_t>(std::min(below_top, top));
}

}  // namespace

cell_sampler::cell_sampler(sampler_request& request)
    : pixels_(request.image.pixels),
      columns_(std::move(request.columns)),
      rule_(request.prep.antialiasing),
      fewest_rows_(rule_.reads_first_row ? 1 : request.fewest_rows) {}

uint8_t cell_sampler::value_of_cell(int64_t ones, int64_t size) const {
    switch (rule_.method) {
        case QM_ANTIALIAS_GRAY: return gray_level(ones, size, rule_.threshold);
        // This method favours ones and the next favours zeros: with 1 one of 4 at a threshold of
        // 25, this gives 1 and the other 0.
        case QM_ANTIALIAS_KEEP_ONES: return ones * percent >= size * rule_.threshold;
        default: return (size - ones) * percent < size * rule_.threshold;
    }
}

Status cell_sampler::allocate() {
    // Cells differ by at most one row and one column, so four sizes cover them all.
    for (const int64_t extra_row : {0, 1}) {
        for (const int64_t extra_column : {0, 1}) {
            cell_values& cell = values_[extra_row][extra_column];
            cell.size = (fewest_rows_ + extra_row) * (columns_.narrowest() + extra_column);
            // The size is set before skipping, since fetch needs it when there is no table.
            if (cell.size > largest_tabled_cell) continue;
            QM_TRY(cell.table.resize(cell.size + 1));
            for (int32_t ones = 0; ones <= cell.size; ++ones) cell.table[ones] = value_of_cell(ones, cell.size);
        }
    }
    return left_of_edge_.resize(std::ssize(columns_.edges()));
}

void cell_sampler::fetch(source_rows rows, bytes samples) {
    // The constructor set fewest_rows_ to 1 for this rule, so the index below becomes 0.
    if (rule_.reads_first_row) rows.count = 1;
    const std::span<int64_t> left_of_edge = left_of_edge_.span();
    std::ranges::fill(left_of_edge, 0);
    count_ones(rows, left_of_edge);

    const auto& by_width = values_[rows.count - fewest_rows_];
    const auto value_at = [&, edges = columns_.edges(), narrowest = columns_.narrowest()](size_t x) -> uint32_t {
        const cell_values& cell = by_width[edges[x + 1] - edges[x] - narrowest];
        const int64_t ones = left_of_edge[x + 1] - left_of_edge[x];
        return cell.table.empty() ? value_of_cell(ones, cell.size) : cell.table[static_cast<size_t>(ones)];
    };
    if (rule_.method == QM_ANTIALIAS_GRAY) {
        pack_row<4>(samples, columns_.count(), value_at);
    } else {
        pack_row<1>(samples, columns_.count(), value_at);
    }
}

}  // namespace qm
