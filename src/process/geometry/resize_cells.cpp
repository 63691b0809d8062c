// The bitonal shrinks that count the pixels of one value in the source cell of each pixel.
#include "process/access/segments.hpp"
#include "process/colour/models.hpp"
#include "process/geometry/resize_kernels.hpp"

namespace qm {
namespace {

// Shrinks a 1-bit bitmap by laying a cell of source pixels under each result pixel and counting
// the pixels of one bit value in it. The counting works on the runs of the source rows and hands
// over one finished row of cells at a time, which the callers turn into bits or grey levels by
// comparing each count with the size of its cell. The threshold resizes count 0-bits, while the
// grey one counts the darker palette entry.
constexpr int32_t full_percent = 100;

/// One row of cells.
struct cell_row {
    std::span<const uint32_t> edges;  ///< the first column of each cell, and the source's width
    std::span<const uint64_t> counts;
    uint64_t height;

    double count(int32_t x) const { return static_cast<double>(static_cast<int64_t>(counts[x])); }
    double size(int32_t x) const {
        return static_cast<double>(static_cast<int64_t>((edges[x + 1] - edges[x]) * height));
    }
};

/// Calls `use(y, cells)` for each row of a result that is no larger than the source.
template <class Use>
Status count_cells(const bitmap& source, const bitmap_view& result, bool counted_bit, Use use) {
    auto edges = QM_TRY(buffer<uint32_t>::create(int64_t{result.width()} + 1));
    auto cell_of = QM_TRY(buffer<uint32_t>::create(source.width()));
    auto counts = QM_TRY(buffer<uint64_t>::create(result.width()));
    runs_builder row = QM_TRY(runs_builder::create(source.width()));
    // `cell_of` gives the cell of a run's first column, so `add_run` needs no search, and `edges`
    // tells where that cell stops.
    scale_index_map_build(source.width(), edges, cell_of);

    // Splits a run at the cell edges. With edges 0, 3, 6 and 10, a run from 2 up to 7 adds 1, 3
    // and 1 to the three cells.
    const auto add_run = [&](uint32_t first, uint32_t end, bool bit) {
        if (bit != counted_bit) return;
        for (uint32_t cell = cell_of[first]; first < end; ++cell) {
            const uint32_t stop = std::min(end, edges[cell + 1]);
            counts[cell] += stop - first;
            first = stop;
        }
    };

    const int32_t height = result.height();
    int32_t top = 0;
    for (int32_t y = 0; y < height; ++y) {
        // The bands of source rows meet without gap or overlap: 10 rows shrunk to 3 end at 3, 6
        // and 10. A result taller than the source would get empty bands, and so cells of size 0.
        const auto end = static_cast<int32_t>((int64_t{y} + 1) * source.height() / height);
        std::ranges::fill(counts, 0);
        for (int32_t source_y = top; source_y < end; ++source_y) {
            runs_row_from_bitmap(source, source_y, row);
            for_each_run(row.changes(), row.width(), add_run);
        }
        QM_TRY(use(y, cell_row{edges, counts, static_cast<uint64_t>(end - top)}));
        top = end;
    }
    return {};
}

/// `bit_of(0-bits, size)` decides a cell.
template <class Decide>
Status shrink_by_threshold(const bitmap& source, bitmap& result, Decide bit_of) {
    // A cell needs at least one source pixel, so growth in either direction goes to replication,
    // where the threshold plays no part.
    if (result.width() > source.width() || result.height() > source.height())
        return resize_runs_replicate(source, result);

    runs_builder row = QM_TRY(runs_builder::create(result.width()));
    return count_cells(source, result, false, [&](int32_t y, const cell_row& cells) {
        row.clear();
        for (int32_t x = 0; x < row.width(); ++x) row.set_from(x, bit_of(cells.count(x), cells.size(x)));
        return result.store_row(y, row.changes());
    });
}

/// At 50 percent the grey falls evenly from one dark pixel on. Below that it starts darker, and above it ends lighter.
uint8_t gray_of_cell(double dark, double size, int32_t percent) {
    constexpr double levels_per_percent = 5.1;
    // After this return and the next, a cell has both dark and light pixels, so `size` is at least
    // 2 and `size - 1` cannot be zero.
    if (dark == 0) return UINT8_MAX;
    if (dark == size) return 0;
    // In a cell of 4 pixels with 2 dark, 50 percent gives 2 * 255 / 3 + 0.5, cut to 170. One dark
    // pixel at 20 percent gives 102.
    if (percent <= full_percent / 2)
        return truncated<uint8_t>((size - dark) * (percent * levels_per_percent / (size - 1)) + 0.5);
    return UINT8_MAX - truncated<uint8_t>(dark * ((full_percent - percent) * levels_per_percent / (size - 1)) - 0.5);
}

}  // namespace

Status resize_runs_threshold_black(const bitmap& source, bitmap& result, int32_t threshold) {
    const int32_t percent = std::clamp(threshold, 0, full_percent);
    // A tie gives 0: at 50 percent, a cell of 4 pixels becomes 1 with one 0-bit but 0 with two.
    return shrink_by_threshold(source, result,
                               [=](double zeros, double size) { return zeros < size * percent * 0.01; });
}

Status resize_runs_threshold_white(const bitmap& source, bitmap& result, int32_t threshold) {
    const int32_t percent = full_percent - std::clamp(threshold, 0, full_percent);
    // A tie gives 1 here, so at 50 percent two 0-bits out of 4 still leave a 1.
    return shrink_by_threshold(source, result,
                               [=](double zeros, double size) { return zeros <= size * percent * 0.01; });
}

Status resize_runs_to_gray(const bitmap& source, const bitmap_view& result, int32_t threshold) {
    const int32_t percent = std::clamp(threshold, 0, full_percent);
    const auto luminance = [&](size_t index) { return color_luminance_get(color_of(source.palette()[index])); };
    // Equal luminances count the 0-bits.
    return count_cells(source, result, luminance(1) < luminance(0), [&](int32_t y, const cell_row& cells) {
        const bytes row = result.row(y);
        for (int32_t x = 0; x < result.width(); ++x) row[x] = gray_of_cell(cells.count(x), cells.size(x), percent);
        return Status();
    });
}

}  // namespace qm
