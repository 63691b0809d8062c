// Tile mode: the save functions of rows.hpp present one tile as if it were the whole image. The tiling and the current
// tile can be read from the descriptor.
#pragma once

#include "io/rows.hpp"

namespace qm {

/// QM_TILES_BY_SIZE takes the width and height of a tile, QM_TILES_BY_COUNT the numbers across and down, which leave
/// the remaining columns and rows out. A failure leaves the mode as it was, except that an unknown mode switches it
/// off.
Status IO_tile_mode_set(IO_descriptor& io, int32_t mode, uint32_t across = 0, uint32_t down = 0);

/// Selects a tile, or the last one in each direction. False when tile mode is off.
bool IO_tile_position_set(IO_descriptor& io, uint32_t number, uint32_t column, uint32_t row);

/// Selects the next tile; false after the last. Only for QM_TILES_BY_SIZE.
Result<bool> IO_tile_next(IO_descriptor& io);

/// A row of the whole image, from the callback.
Status io_source_row_get(IO_descriptor& io, layer which, int32_t y, bytes row);

/// A row of the current tile. What lies outside the image is 0.
Status io_tile_row_get(IO_descriptor& io, layer which, int32_t y, bytes row);

}  // namespace qm
