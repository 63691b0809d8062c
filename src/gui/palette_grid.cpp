#include "gui/palette_grid.hpp"

#include <algorithm>

namespace qm {
namespace {

constexpr int32_t frame_inset = 9;
constexpr int32_t text_band = 31;
constexpr int32_t grid_step = 32;
constexpr int32_t frame_width = 21;   // 2 × (inset + 1) and the closing grid line
constexpr int32_t frame_height = 52;  // the same, and the band of value texts

int32_t rounded_up_to_step(int32_t length) { return (length + grid_step - 1) / grid_step * grid_step; }

int32_t cells_per_side(int32_t bits) {
    switch (bits) {
        case 1: return 2;
        case 4: return 4;
        case 8:
        case 24: return 16;
        default: return 0;
    }
}

}  // namespace

SIZE palette_client_size(int32_t width, int32_t height) {
    const int32_t grid_width = rounded_up_to_step(std::clamp(width - frame_width, 70, 0x4000));
    const int32_t grid_height = rounded_up_to_step(std::clamp(height - frame_height, 32, 0x4000));
    return {grid_width + frame_width, grid_height + frame_height};
}

RECT palette_grid_frame(int32_t client_width, int32_t client_height) {
    return {frame_inset, frame_inset, client_width - frame_inset, client_height - frame_inset - text_band};
}

RECT palette_text_area(int32_t client_width, int32_t client_height) {
    return {2, client_height - text_band, client_width - 2, client_height - 2};
}

palette_grid palette_grid_for(int32_t client_width, int32_t client_height, int32_t bits, bool is_minimised) {
    palette_grid grid;
    if (is_minimised) {
        grid.area = {0, 0, 32, 32};
    } else {
        grid.area = palette_grid_frame(client_width, client_height);
        InflateRect(&grid.area, -1, -1);
        // Room for the closing grid line on the right and, for the square grids, at the bottom.
        if (bits == 1 || bits == 4 || bits == 8) --grid.area.right;
        if (bits == 4 || bits == 8) --grid.area.bottom;
    }
    const int32_t side = cells_per_side(bits);
    if (side == 0) return grid;
    grid.columns = side;
    grid.rows = bits == 1 ? 1 : side;
    grid.cell_width = std::max<int32_t>(0, (grid.area.right - grid.area.left) / grid.columns);
    grid.cell_height = std::max<int32_t>(0, (grid.area.bottom - grid.area.top) / grid.rows);
    return grid;
}

RECT palette_grid::cell(int32_t entry) const {
    const int32_t column = entry % columns;
    const int32_t row = entry / columns;
    const int32_t left = area.left + column * cell_width;
    const int32_t top = area.top + row * cell_height;
    return {left, top, left + cell_width, top + cell_height};
}

std::optional<int32_t> palette_entry_at(const palette_grid& grid, int32_t bits, POINT point) {
    if (bits != 1 && bits != 4 && bits != 8) return std::nullopt;
    for (int32_t entry = 0; entry < grid.cell_count(); ++entry) {
        const RECT cell = grid.cell(entry);
        if (PtInRect(&cell, point)) return entry;
    }
    return std::nullopt;
}

}  // namespace qm
