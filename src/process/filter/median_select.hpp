// The medians of many windows at once.
//
// A median is the greatest value that at most half of the window lies below, so it can be found bit by bit with eight
// rounds of counting. That takes no branch and no table, and every lane of a vector works on a window of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "quillmark/filters.h"

namespace qm {

inline constexpr size_t most_median_cells = QM_KERNEL_MAX_SIDE * QM_KERNEL_MAX_SIDE;

/// Window i holds cells[0][i] to cells[cell_count - 1][i].
struct median_windows {
    const uint8_t* cells[most_median_cells];
    size_t cell_count;
};

/// Writes the medians from `first` up to `end`, rounded up to whole vectors, of windows of two cells or more. `Lanes`
/// is a vector of int8_t and `Counts` one of uint8_t.
template <class Lanes, class Counts>
void select_medians(const median_windows& windows, size_t first, size_t end, uint8_t* medians) {
    // Vectors compare signed bytes only, so values are held with their top bit flipped.
    constexpr int8_t top_bit = INT8_MIN;
    const size_t count = windows.cell_count;
    const Counts half = Counts{} + static_cast<uint8_t>(count / 2);
    Lanes values[most_median_cells];

    for (size_t i = first; i < end; i += sizeof(Lanes)) {
        for (size_t cell = 0; cell < count; ++cell) {
            std::memcpy(&values[cell], windows.cells[cell] + i, sizeof(Lanes));
            values[cell] ^= top_bit;
        }

        Lanes median = Lanes{} + top_bit;
        for (int32_t shift = 7; shift >= 0; --shift) {
            const Lanes trial = median ^ static_cast<int8_t>(1 << shift);
            // A comparison gives -1. The first cell goes into the limit, as a byte cannot count to 256.
            const Counts limit = half + reinterpret_cast<Counts>(values[0] < trial);
            Counts below{};
#pragma GCC unroll 8
            for (size_t cell = 1; cell < count; ++cell) below -= reinterpret_cast<Counts>(values[cell] < trial);
            median = below <= limit ? trial : median;
        }

        median ^= top_bit;
        std::memcpy(medians + i, &median, sizeof(Lanes));
    }
}

inline constexpr size_t avx2_median_lanes = 32;

/// The first `count` medians, a multiple of avx2_median_lanes.
void select_medians_avx2(const median_windows& windows, size_t count, uint8_t* medians);

}  // namespace qm
