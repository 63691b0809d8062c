/*
 * Builds and reads small pixel grids for the process tests. A bitonal picture can be written as a
 * string of 0 and 1 rows and read back in the same form, and a grid of another size can be
 * computed pixel by pixel as an expected result. Values are stored row by row from y = 0.
 */
#pragma once

#include <algorithm>
#include <string_view>

#include "support/checks.hpp"
#include "support/images.hpp"
#include "support/probes.hpp"

namespace qm::test {

using calls = std::vector<progress_log::call>;
using changes = std::vector<change_log::change>;

inline const std::vector<form> bitonal_forms{1, run_lists};

inline values values_of(HQUIL source) { return pixels_of(source).values; }

/// A grid of another size with the same depth and palette.
inline pixel_grid grid_like(pixel_grid model, int32_t width, int32_t height, const pixel_function& pixel) {
    // The model is a copy, so the caller's grid keeps its size and values.
    model.width = width;
    model.height = height;
    model.values.clear();
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) model.values.push_back(pixel(x, y));
    }
    return model;
}

/// Bitonal rows of the digits 0 and 1, separated by spaces.
inline image image_of_bits(std::string_view rows, form kind) {
    const size_t width = std::min(rows.find(' '), rows.size());
    // The added 1 stands for the space that the last row lacks: "101 010" gives (7 + 1) / (3 + 1)
    // = 2 rows.
    return make_image(static_cast<int32_t>(width), static_cast<int32_t>((rows.size() + 1) / (width + 1)), kind,
                      [&](int32_t x, int32_t y) { return rows[y * (width + 1) + x] == '1'; });
}

inline std::string bits_of(HQUIL source) {
    const pixel_grid grid = pixels_of(source);
    std::string rows;
    for (size_t i = 0; i < grid.values.size(); ++i) {
        if (i > 0 && i % grid.width == 0) rows += ' ';
        rows += grid.values[i] != 0 ? '1' : '0';
    }
    return rows;
}

/// The progress calls from `first` to `last`.
inline calls steps(int32_t first, int32_t last, int32_t step_count) {
    calls all;
    for (int32_t step = first; step <= last; ++step) all.emplace_back(step, step_count);
    return all;
}

}  // namespace qm::test
