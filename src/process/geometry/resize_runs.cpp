// The resizes that move the changes of a bitonal row to new columns.
#include "process/access/segments.hpp"
#include "process/geometry/resize_kernels.hpp"

namespace qm {
namespace {

/// Builds each row of the result with `map(source changes, builder)` from the source row at `position_of(y)`.
template <class Position, class Map>
Status map_rows(const bitmap& source, bitmap& result, Position position_of, Map map) {
    runs_builder row = QM_TRY(runs_builder::create(source.width()));
    runs_builder mapped = QM_TRY(runs_builder::create(result.width()));
    return for_each_row(result.height(), [&](int32_t y) {
        runs_row_from_bitmap(source, std::min(position_of(y), source.height() - 1), row);
        mapped.clear();
        map(row.changes(), mapped);
        return result.store_row(y, mapped.changes());
    });
}

/// Calls `visit(column, first, count)` for each group of changes that `column_of` takes to the same column.
template <class Column, class Visit>
void for_each_group(change_list changes, Column column_of, Visit visit) {
    for (size_t first = 0; first < changes.size();) {
        const int32_t column = column_of(changes[first]);
        size_t end = first + 1;
        while (end < changes.size() && column_of(changes[end]) == column) ++end;
        visit(column, first, end - first);
        first = end;
    }
}

/// The value of the pixels that follow the first `count` changes.
constexpr bool bit_after(size_t count) { return count % 2 == 0; }

}  // namespace

Status resize_runs_replicate(const bitmap& source, bitmap& result) {
    const double stretch = static_cast<double>(result.width()) / source.width();
    const double row_scale = resize_axis::down(source, result).scale;
    const auto column_of = [&](int32_t change) { return static_cast<int32_t>(change * stretch); };

    const auto map = [&](change_list changes, runs_builder& mapped) {
        for_each_group(changes, column_of, [&](int32_t column, size_t first, size_t count) {
            if (count % 2 != 0) {
                mapped.flip_from(column);
            } else if (first + count == changes.size() && column < mapped.width()) {
                // A run that would vanish survives as one pixel when it is the last of its row.
                mapped.flip_from(column);
                mapped.flip_from(column + 1);
            }
        });
    };
    return map_rows(source, result, [&](int32_t y) { return static_cast<int32_t>(y * row_scale); }, map);
}

Status resize_runs_nearest(const bitmap& source, bitmap& result) {
    const double stretch = static_cast<double>(result.width()) / source.width();
    const auto column_of = [&](int32_t change) { return round_half_down(change * stretch); };
    const auto nearest = [](int32_t i, const resize_axis& axis) {
        return round_half_down(static_cast<double>(i) * axis.source_length / axis.length);
    };
    const auto across = resize_axis::across(source, result);
    const auto down = resize_axis::down(source, result);

    const auto map = [&](change_list changes, runs_builder& mapped) {
        for_each_group(changes, column_of, [&](int32_t column, size_t first, size_t count) {
            if (column >= mapped.width()) return;
            if (!across.shrinks()) return mapped.flip_from(column);

            // The column where changes meet takes the value of its nearest source pixel.
            size_t passed = first;
            while (passed < changes.size() && changes[passed] <= nearest(column, across)) ++passed;
            mapped.set_from(column, bit_after(passed));
            mapped.set_from(column + 1, bit_after(first + count));
        });
    };
    return map_rows(source, result, [&](int32_t y) { return nearest(y, down); }, map);
}

Status resize_runs_background(const bitmap& source, bitmap& result, bool background) {
    runs_builder row = QM_TRY(runs_builder::create(source.width()));
    runs_builder placed = QM_TRY(runs_builder::create(result.width()));
    for (int32_t y = 0; y < result.height(); ++y) {
        placed.clear();
        if (y < source.height()) {
            runs_row_from_bitmap(source, y, row);
            for (const int32_t column : row.changes()) placed.flip_from(column);
        }
        placed.set_from(y < source.height() ? source.width() : 0, background);
        QM_TRY(result.store_row(y, placed.changes()));
    }
    return {};
}

}  // namespace qm
