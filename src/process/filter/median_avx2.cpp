/*
 * Runs the shared median selection on 32-byte vectors, for select_row_medians to call where the
 * processor has AVX2.
 */
#include "process/filter/median_select.hpp"

namespace qm {

void select_medians_avx2(const median_windows& windows, size_t count, uint8_t* medians) {
    using lanes [[gnu::vector_size(avx2_median_lanes)]] = int8_t;
    using counts [[gnu::vector_size(avx2_median_lanes)]] = uint8_t;
    select_medians<lanes, counts>(windows, 0, count, medians);
}

}  // namespace qm
