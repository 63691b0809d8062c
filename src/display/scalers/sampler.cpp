/*
 * Works out where each scaled column starts in the source, stepping with whole numbers so that no
 * rounding error builds up.
 */
#include "display/scalers/sampler.hpp"

namespace qm {

Result<column_map> column_map::create(const rect_xywh& source, int32_t scaled_width, int32_t first, int32_t count) {
    column_map map;
    QM_TRY(map.edges_.resize(int64_t{count} + 1));
    map.narrowest_ = source.width / scaled_width;
    map.is_one_to_one_ = source.width == scaled_width;

    // The exact quotients, without a division for each.
    const int64_t start = int64_t{first} * source.width;
    // Carrying the remainder spreads the extra columns: 10 source columns scaled to 4 have a
    // narrowest of 2 and an excess of 2, giving edges 0, 2, 5, 7, 10.
    const int32_t excess = source.width % scaled_width;
    int64_t column = source.x + start / scaled_width;
    int64_t remainder = start % scaled_width;
    for (int32_t& edge : map.edges_) {
        edge = static_cast<int32_t>(column);
        remainder += excess;
        const bool carries = remainder >= scaled_width;
        column += int64_t{map.narrowest_} + carries;
        if (carries) remainder -= scaled_width;
    }
    return map;
}

}  // namespace qm
