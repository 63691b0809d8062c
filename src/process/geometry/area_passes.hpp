// The area average: first along the rows, then along the columns. A direction that shrinks averages what a pixel
// covers; any other interpolates. The second pass pulls rows from the first as it needs them, so only two are ever
// held.
//
// Bytes, 16-bit samples and bits each have their own arithmetic, as a class with
//     sample                       the type of a value between the passes
//     channels                     their number in a pixel
//     prepare()                    allocates
//     resize_row(y, samples)       the first pass over source row y
//     interpolate(y, ...)          a row of the result from two rows of the first pass
//     average(y, cell, rows)       a row of the result from all the rows of its cell
#pragma once

#include "process/access/segments.hpp"
#include "process/geometry/resize_kernels.hpp"

namespace qm::area_average {

using neighbours = resize_axis::neighbours;

/// What a pixel covers when shrinking: part of source pixel `first`, all of those between, and part of `last`. That
/// last part is 0 where the cell ends on an edge, and `last` may then be one past the source.
struct cell {
    int32_t first, last;
    double first_share, last_share;
};

inline cell cell_of(const resize_axis& axis, int32_t i) {
    const double start = i * axis.scale;
    const double end = std::min<double>((i + 1) * axis.scale, axis.source_length);
    const int32_t first = axis.pixel_at(start);
    const auto last = static_cast<int32_t>(end);
    return {first, last, first + 1 - start, end - last};
}

/// What the arithmetics share: the two bitmaps, and for each column of the result its cell or its neighbours.
struct area_plan {
    const bitmap& source;
    bitmap& result;
    resize_axis across = resize_axis::across(source, result);
    resize_axis down = resize_axis::down(source, result);
    int32_t allocation_error = source.has_runs() ? QM_ERR_ALLOC_FAILED : QM_ERR_NO_MEMORY;
    buffer<cell> cells;
    buffer<neighbours> pairs;

    Status map_columns() {
        QM_TRY(across.shrinks() ? allocate(cells, across.length) : allocate(pairs, across.length));
        for (size_t x = 0; x < cells.size(); ++x) cells[x] = cell_of(across, static_cast<int32_t>(x));
        for (size_t x = 0; x < pairs.size(); ++x) pairs[x] = across.neighbours_of(static_cast<int32_t>(x));
        return {};
    }

    template <class T>
    Status allocate(buffer<T>& room, int64_t count) const {
        return room.resize(count, allocation_error);
    }
};

/// The rows of the first pass, made in order when they are asked for. The last two stay.
template <class Arithmetic>
class first_pass {
public:
    using sample = Arithmetic::sample;

    first_pass(Arithmetic& arithmetic, std::span<sample> two_rows, const progress_meter& progress)
        : arithmetic_(arithmetic), two_rows_(two_rows), progress_(progress) {}

    Result<std::span<const sample>> row(int32_t y) {
        for (; made_ <= y; ++made_) {
            arithmetic_.resize_row(made_, place_of(made_));
            QM_TRY(progress_.report(made_));
        }
        return place_of(y);
    }

private:
    std::span<sample> place_of(int32_t y) const {
        const size_t size = two_rows_.size() / 2;
        return two_rows_.subspan(y % 2 * size, size);
    }

    Arithmetic& arithmetic_;
    std::span<sample> two_rows_;
    const progress_meter& progress_;
    int32_t made_ = 0;
};

/// Adds up a cell of rows. `part_of` has first() and last(), which give what counts of a sample of the two outer rows.
template <class Sum, class Rows, class Part>
Status sum_rows(Rows& rows, const cell& covered, std::span<Sum> sums, Part part_of) {
    const auto first = QM_TRY(rows.row(covered.first));
    for (size_t i = 0; i < sums.size(); ++i) sums[i] = part_of.first(first[i], covered.first_share);
    for (int32_t y = covered.first + 1; y < covered.last; ++y) {
        const auto whole = QM_TRY(rows.row(y));
        for (size_t i = 0; i < sums.size(); ++i) sums[i] += whole[i];
    }
    if (covered.last_share == 0) return {};
    const auto last = QM_TRY(rows.row(covered.last));
    for (size_t i = 0; i < sums.size(); ++i) sums[i] += part_of.last(last[i], covered.last_share);
    return {};
}

template <class Arithmetic>
Status run_passes(const area_plan& plan, Arithmetic arithmetic) {
    const resize_axis& down = plan.down;
    buffer<typename Arithmetic::sample> two_rows;
    QM_TRY(plan.allocate(two_rows, int64_t{2} * plan.across.length * Arithmetic::channels));
    QM_TRY(arithmetic.prepare());

    const int32_t step_count = saturated<int32_t>(int64_t{down.source_length} + down.length);
    const progress_meter progress(step_count);
    first_pass<Arithmetic> rows(arithmetic, two_rows, progress);
    for (int32_t y = 0; y < down.length; ++y) {
        if (down.shrinks()) {
            QM_TRY(arithmetic.average(y, cell_of(down, y), rows));
        } else {
            const neighbours around = down.neighbours_of(y);
            const auto lower = QM_TRY(rows.row(around.second));
            QM_TRY(arithmetic.interpolate(y, QM_TRY(rows.row(around.first)), lower, around.fraction));
        }
    }

    // Progress counts all the source's rows before those of the result.
    QM_TRY(rows.row(down.source_length - 1));
    for (int32_t step = down.source_length; step < step_count; ++step) QM_TRY(progress.report(step));
    return {};
}

Status resize_bits(const area_plan& plan);

}  // namespace qm::area_average
