#include "process/filter/median_select.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "os/cpu.hpp"

namespace qm {
namespace {

/// The medians of a row of windows as the filter takes them: AVX2 over whole vectors where the processor has it, then
/// sixteen lanes at a time.
std::vector<uint8_t> row_medians(const median_windows& windows, size_t width, bool with_avx2) {
    using lanes [[gnu::vector_size(16)]] = int8_t;
    using counts [[gnu::vector_size(16)]] = uint8_t;
    // Whole vectors are written, so the row has room past its end.
    std::vector<uint8_t> medians(width + avx2_median_lanes, 0xA5);
    const size_t done = with_avx2 ? width / avx2_median_lanes * avx2_median_lanes : 0;
    if (done > 0) select_medians_avx2(windows, done, medians.data());
    select_medians<lanes, counts>(windows, done, width, medians.data());
    medians.resize(width);
    return medians;
}

TEST(MedianSelect, VectorMediansGiveTheScalarOnesAndTheSortedMiddle) {
    // Every window size from two cells to the largest, over rows of odd widths below, at and past one and a few AVX2
    // vectors. Values 0 and 255 come often: the lanes compare signed bytes.
    std::mt19937 random(17);
    for (size_t cell_count = 2; cell_count <= most_median_cells; ++cell_count) {
        for (const size_t width : {1, 17, 31, 33, 63, 95, 129}) {
            SCOPED_TRACE(testing::Message() << cell_count << " cells, " << width << " wide");
            std::vector<std::vector<uint8_t>> cells(cell_count, std::vector<uint8_t>(width + avx2_median_lanes));
            median_windows windows{.cells = {}, .cell_count = cell_count};
            for (size_t cell = 0; cell < cell_count; ++cell) {
                std::ranges::generate(cells[cell], [&] {
                    const uint32_t value = random();
                    return static_cast<uint8_t>(value % 4 != 0 ? value >> 8 : value % 8 < 4 ? 0 : 255);
                });
                windows.cells[cell] = cells[cell].data();
            }
            std::vector<uint8_t> sorted_middle(width);
            for (size_t i = 0; i < width; ++i) {
                std::vector<uint8_t> window(cell_count);
                for (size_t cell = 0; cell < cell_count; ++cell) window[cell] = cells[cell][i];
                std::ranges::nth_element(window, window.begin() + cell_count / 2);
                sorted_middle[i] = window[cell_count / 2];
            }
            const std::vector<uint8_t> scalar = row_medians(windows, width, false);
            ASSERT_EQ(scalar, sorted_middle);
            if (OS_cpu_has_avx2()) {
                ASSERT_EQ(row_medians(windows, width, true), scalar);
            }
        }
    }
    if (!OS_cpu_has_avx2()) GTEST_SKIP() << "no AVX2: only the scalar medians were compared";
}

}  // namespace
}  // namespace qm
