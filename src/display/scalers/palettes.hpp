// The palettes that the display reduces colours to, and ordered dithering into them.
#pragma once

#include <array>
#include <cstdint>

#include "core/bytes.hpp"
#include "image/palette.hpp"

namespace qm {

enum class display_palette { black_and_white, colors_16, colors_256, cube_216 };

const_palette_span display_palette_entries(display_palette palette);

/// A row of pixels of 1, 4, 8 or 24 bits. Below 24 bits they index `colors`, which has an entry for every value.
struct sample_row {
    const_bytes pixels;
    size_t count = 0;
    int32_t bits = 0;
    const_palette_span colors;
};

/// Writes the row at the palette's depth. The pattern is anchored in the scaled image, where the row starts at column
/// `x` and is row `y` from the bottom.
void dither_row(const sample_row& source, display_palette palette, uint32_t x, uint32_t y, bytes target);

/// Writes a bit per pixel, 1 where it has exactly this colour.
void mark_row(const sample_row& source, color key, bytes target);

}  // namespace qm
