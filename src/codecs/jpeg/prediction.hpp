// The predictors of the lossless process (ITU-T T.81 Table H.1).
#pragma once

#include <cstdint>

namespace qm::jpeg {

inline constexpr int last_predictor = 7;

/// The one difference that has no bits after its symbol.
inline constexpr int largest_difference_category = 16;
inline constexpr int32_t largest_difference = 32768;

/// What the first sample of a scan is predicted to be, for samples of this many bits.
constexpr int32_t first_prediction(int bits) { return bits > 0 ? 1 << (bits - 1) : 0; }

constexpr int32_t predicted(int predictor, int32_t left, int32_t above, int32_t above_left) {
    switch (predictor) {
        case 1: return left;
        case 2: return above;
        case 3: return above_left;
        case 4: return left + above - above_left;
        case 5: return left + ((above - above_left) >> 1);
        case 6: return above + ((left - above_left) >> 1);
        default: return (left + above) >> 1;
    }
}

}  // namespace qm::jpeg
