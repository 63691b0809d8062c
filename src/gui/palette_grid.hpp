// The geometry of the palette window: the size of its client area, the grid of cells of the palette's entries, and
// which entry lies under a point.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

namespace qm {

/// The client area for a requested size: the grid takes at least 70 × 32 pixels, rounded up to multiples of 32, and
/// the frame and the value texts under it take 21 × 52 more.
SIZE palette_client_size(int32_t width, int32_t height);

struct palette_grid {
    RECT area{};  ///< of the cells
    int32_t columns = 0, rows = 0;
    int32_t cell_width = 0, cell_height = 0;

    int32_t cell_count() const { return columns * rows; }
    /// Entry i is in column i mod columns and row i div columns.
    RECT cell(int32_t entry) const;
};

/// The cells for an image of this depth: 2 for 1 bit, 16 for 4 bits, 256 for 8 and 24 bits, none for other depths.
/// The grid of a minimised window fills its icon.
palette_grid palette_grid_for(int32_t client_width, int32_t client_height, int32_t bits, bool is_minimised);

/// The entry whose cell holds the point. Only images that have a palette (1, 4 and 8 bits) have entries to point at.
std::optional<int32_t> palette_entry_at(const palette_grid& grid, int32_t bits, POINT point);

/// The sunken frame around the grid: the client area less 9 pixels on each side and the 31 rows of value texts.
RECT palette_grid_frame(int32_t client_width, int32_t client_height);

/// Where the values of a hovered entry are written.
RECT palette_text_area(int32_t client_width, int32_t client_height);

}  // namespace qm
