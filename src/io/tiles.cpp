/*
 * Cuts an image being saved into tiles that can be fetched row by row. Setting the mode stores the
 * whole image's headers, palette and tile grid in the descriptor, the position functions select a
 * tile, and io_tile_row_get() maps its rows to those of the whole image and copies out the tile's
 * bits. The mode must therefore be set before a position.
 */
#include "io/tiles.hpp"

#include "core/arithmetic.hpp"
#include "image/bits.hpp"
#include "io/save_callbacks.hpp"

namespace qm {
namespace {

/// The first integer of QM_ERR_OPTION.
enum bad_option { tile_mode = 0, tile_width = 1, tile_height = 2, count_across = 3, count_down = 4 };

/// The second integer of a depth that cannot be cut into tiles.
constexpr int32_t uncut_depth = 1;

// Checks both before returning, so that two bad numbers push two errors.
Status require_both(uint32_t across, bad_option across_option, uint32_t down, bad_option down_option) {
    Status status;
    if (across == 0) status = fail(QM_ERR_OPTION, across_option);
    if (down == 0) status = fail(QM_ERR_OPTION, down_option);
    return status;
}

Status remember_source(IO_descriptor& io) {
    // Asked through a copy with tiling off, the queries describe the whole image even if a tiling
    // is already set.
    IO_descriptor whole = io;
    whole.tile_mode = QM_TILES_OFF;
    const auto alpha = QM_TRY(IO_alpha_get(whole));
    const bitmap_info image = QM_TRY(IO_DIB_get(whole));

    io.tiled_alpha_header = alpha ? alpha->header : bitmap_header{};
    io.tiled_header = image.header;
    std::ranges::copy(image.palette, io.tiled_palette);
    return {};
}

constexpr bool can_be_cut(int32_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24; }

/// A row of the image itself is cut where it lies; only a caller's needs room.
Result<const_bytes> source_row(IO_descriptor& io, layer which, int32_t y, size_t size, buffer<uint8_t>& room) {
    // The source's own row serves only if it has the size that the stored header implies.
    // Otherwise the callback fills `room`, which must outlive the span returned.
    if (image_source* source = source_behind(io, which); source && source->row_size() == size) return source->row(y);
    QM_TRY(room.resize(static_cast<int64_t>(size)));
    QM_TRY(io_source_row_get(io, which, y, room));
    return room.span();
}

}  // namespace

Status IO_tile_mode_set(IO_descriptor& io, int32_t mode, uint32_t across, uint32_t down) {
    if (mode != QM_TILES_BY_SIZE && mode != QM_TILES_BY_COUNT) {
        io.tile_mode = QM_TILES_OFF;
        return mode == QM_TILES_OFF ? Status() : fail(QM_ERR_OPTION, tile_mode, mode);
    }

    QM_TRY(remember_source(io));
    const auto width = static_cast<uint32_t>(io.tiled_header.width);
    const auto height = static_cast<uint32_t>(io.tiled_header.height);
    if (mode == QM_TILES_BY_SIZE) {
        QM_TRY(require_both(across, tile_width, down, tile_height));
        io.tile_width = across;
        io.tile_height = down;
        // 100 columns in tiles of 30 make 4 tiles, the last with 10 columns of the image.
        io.tiles_across = divide_rounding_up(width, across);
        io.tiles_down = divide_rounding_up(height, down);
    } else {
        QM_TRY(require_both(across, count_across, down, count_down));
        // The cap keeps tiles of a non-empty image from getting a width of 0. 3 tiles across 100
        // columns are 33 wide, which leaves 1 column out.
        io.tiles_across = std::min(across, width);
        io.tiles_down = std::min(down, height);
        io.tile_width = width / io.tiles_across;
        io.tile_height = height / io.tiles_down;
    }
    io.tile_mode = mode;
    return {};
}

bool IO_tile_position_set(IO_descriptor& io, uint32_t number, uint32_t column, uint32_t row) {
    if (io.tile_mode == QM_TILES_OFF) return false;
    io.tile_number = number;
    io.tile_column = std::min(column, io.tiles_across - 1);
    io.tile_row = std::min(row, io.tiles_down - 1);
    return true;
}

Result<bool> IO_tile_next(IO_descriptor& io) {
    if (io.tile_mode != QM_TILES_BY_SIZE) return fail(QM_ERR_OPTION, count_across, QM_TILES_BY_SIZE);
    // Goes along a row, then down: with 4 across, column 3 of row 0 is followed by column 0 of row
    // 1. After a false the position is outside the grid and must be set again.
    if (++io.tile_column < io.tiles_across) return true;
    if (++io.tile_row >= io.tiles_down) return false;
    io.tile_column = 0;
    return true;
}

Status io_source_row_get(IO_descriptor& io, layer which, int32_t y, bytes row) {
    const auto size = static_cast<uint32_t>(row.size());
    return Status::from_code(which == layer::image ? io.row_get(io.row_get_context, row.data(), y, size)
                                                   : io.alpha_row_get(io.alpha_row_get_context, row.data(), y, size));
}

Status io_tile_row_get(IO_descriptor& io, layer which, int32_t y, bytes row) {
    const bitmap_header& header = which == layer::image ? io.tiled_header : io.tiled_alpha_header;
    const int64_t source_y = int64_t{io.tile_row} * io.tile_height + y;
    // Cleared first, because the successful early returns below leave the row as it is.
    std::ranges::fill(row, 0);
    if (source_y >= header.height) return {};

    buffer<uint8_t> room;
    const_bytes source = QM_TRY(source_row(io, which, static_cast<int32_t>(source_y), row_size(header), room));
    if (!can_be_cut(header.bits)) return fail(QM_ERR_WRITE_BIT_COUNT, 0, uncut_depth);

    // With 4 bits per pixel and tiles 3 wide, column 1 starts at bit 12, which is byte 1 with a
    // shift of 4.
    const uint64_t first_bit = uint64_t{io.tile_column} * io.tile_width * header.bits;
    if (first_bit / 8 >= source.size()) return {};
    source = source.subspan(static_cast<size_t>(first_bit / 8));

    const size_t shift = first_bit % 8;
    if (shift == 0) {
        std::ranges::copy(source.first(std::min(source.size(), row.size())), row.begin());
    } else {
        const size_t count = std::min(row.size(), static_cast<size_t>(pixel_bytes(io.tile_width, header.bits)));
        // Shifted bits can straddle one more source byte than they fill. With 2 bytes wanted, a
        // shift of 4 and only 2 source bytes left, 2 * 8 - 4 = 12 bits are copied.
        bits_copy(row, 0, source, shift, std::min(count * 8, std::min(source.size(), count + 1) * 8 - shift));
    }
    return {};
}

}  // namespace qm
