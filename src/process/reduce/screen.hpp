// Squares of thresholds that are repeated over an image.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qm {

template <size_t Side>
using screen = std::array<std::array<uint16_t, Side>, Side>;

/// Holds each of 1 to Side * Side once. The top right cell of each group of four comes from the row above, so this is
/// not the textbook's matrix.
template <size_t Side>
constexpr screen<Side> dispersed_screen() {
    if constexpr (Side == 2) {
        return {{{2, 3}, {4, 1}}};
    } else {
        constexpr size_t half = Side / 2;
        constexpr uint16_t step = half * half;
        const screen<half> base = dispersed_screen<half>();
        screen<Side> doubled{};
        for (size_t i = 0; i < half; ++i) {
            for (size_t j = 0; j < half; ++j) {
                doubled[2 * i][2 * j] = base[i][j];
                doubled[2 * i + 1][2 * j + 1] = base[i][j] + step;
                doubled[2 * i + 1][2 * j] = base[i][j] + 2 * step;
                doubled[2 * i][2 * j + 1] = base[(i + half - 1) % half][j] + 3 * step;
            }
        }
        return doubled;
    }
}

}  // namespace qm
