// Loading a block of a page's tiles as one image.
#include "pipeline/file_info.hpp"
#include "pipeline/load.hpp"
#include "process/effects/merge.hpp"
#include "process/geometry/resize.hpp"
#include "quillmark/load.h"

namespace qm {
namespace {

// The struct reaches the library by address from its callers, so its size is part of the
// interface.
static_assert(sizeof(QM_tile_rect) == 12);

/// A block that lies within a page's grid of tiles.
struct tile_block {
    int32_t first;
    int32_t across;
    int32_t down;
    int32_t grid_across;

    // Tiles are numbered from 1, row by row over the whole grid, so a step down adds the grid's
    // width and not the block's. With 4 tiles across and `first` 6, column 2 of row 1 is 6 + 4 + 2
    // = 12.
    int32_t tile_at(int32_t column, int32_t row) const { return first + row * grid_across + column; }
};

Result<tile_block> checked_block(tile_counts grid, const QM_tile_rect* wanted) {
    // The product is taken in 64 bits. Once it is known to fit in 32, so does each tile number
    // that tile_at can give for a block inside the grid.
    if (grid.across < 1 || grid.down < 1 || int64_t{grid.across} * grid.down > INT32_MAX) {
        return fail(QM_ERR_OUT_OF_LIMITS, grid.across, grid.down);
    }
    if (!wanted) return tile_block{1, grid.across, grid.down, grid.across};

    // Counted from 0, the index splits into a column and a row. In a grid of 4 by 3, `first` 6
    // gives index 5, so column 1 and row 1, and the block may be at most 3 across and 2 down. A
    // `first` of 0 gives -1 and is refused.
    const int64_t index = int64_t{wanted->first} - 1;
    const bool is_empty = wanted->across == 0 || wanted->down == 0;
    if (index < 0 || is_empty || index % grid.across + wanted->across > grid.across ||
        index / grid.across + wanted->down > grid.down) {
        return fail(QM_ERR_OUT_OF_LIMITS, wanted->first);
    }
    return tile_block{static_cast<int32_t>(wanted->first), static_cast<int32_t>(wanted->across),
                      static_cast<int32_t>(wanted->down), grid.across};
}

/// Turns the first tile into the whole image, which so keeps its attributes. It is cleared because the tiles at a
/// page's edge may be smaller than their place.
Status make_room(image_record& image, int32_t width, int32_t height) {
    QM_TRY(iQM_IP_convert_runs_to_DIB(image));
    QM_TRY(iQM_IP_resize(image, {width, height}));
    std::ranges::fill(image.pixels.rows(), 0);
    return {};
}

/// `whole` holds the first tile.
Status stitch(image_record& whole, const load_source& source, int32_t page, const tile_block& block) {
    // Taken before make_room changes the bitmap. The first tile's size sets the spacing of all the
    // places: tiles of 256 by 256 in a block of 3 by 2 make an image of 768 by 512, with the last
    // tile at x 512, y 256.
    const int32_t tile_width = whole.pixels.width();
    const int32_t tile_height = whole.pixels.height();
    const int32_t width = saturated<int32_t>(int64_t{tile_width} * block.across);
    const int32_t height = saturated<int32_t>(int64_t{tile_height} * block.down);
    // Noted now because make_room turns runs into packed rows; the end of the function turns the
    // finished image back.
    const bool had_runs = whole.pixels.has_runs();
    QM_TRY(make_room(whole, width, height));
    image_record* alpha = find_image(whole.alpha);
    if (alpha) QM_TRY(make_room(*alpha, width, height));

    for (int32_t row = 0; row < block.down; ++row) {
        for (int32_t column = 0; column < block.across; ++column) {
            // The first tile is loaded again as well, since make_room has cleared its pixels.
            const owned_image tile = QM_TRY(iQM_load(source, {page, block.tile_at(column, row)}));
            const int32_t x = column * tile_width;
            const int32_t y = row * tile_height;
            QM_TRY(ARITH_copy(whole, *tile, nullptr, x, y));
            const image_record* tile_alpha = find_image(tile->alpha);
            // Where a tile brings no alpha image, its place in the whole one keeps the zeros from
            // make_room. If the first tile has none, the alpha images of the others are ignored.
            if (alpha && tile_alpha) QM_TRY(ARITH_copy(*alpha, *tile_alpha, nullptr, x, y));
        }
    }
    return had_runs ? iQM_IP_convert_DIB_to_runs(whole) : Status();
}

Status iQM_load_tiles_stitch(const load_source& source, int32_t page, const QM_tile_rect* tiles, HQUIL* image) {
    QM_TRY(write_required(image, nullptr));
    const tile_block block = QM_TRY(checked_block(QM_TRY(iQM_tile_count_get(source, page)), tiles));
    // Ownership passes to the caller before the stitching, so a failure at a later tile leaves
    // `image` holding a partly filled image and not null.
    image_record& whole = *QM_TRY(iQM_load(source, {page, block.first})).release();
    *image = whole.handle();
    return stitch(whole, source, page, block);
}

/// The file stays open for the loads of all the tiles.
Status iQM_load_tiles_stitch(const char* name, int32_t page, const QM_tile_rect* tiles, HQUIL* image) {
    write_optional(image, nullptr);
    const source_stream file(named_file{name}, leaving::as_found);
    QM_TRY(file.require_open());
    return iQM_load_tiles_stitch(file_at{file.io.stream}, page, tiles, image);
}

}  // namespace

QM_API int32_t QM_CALL QM_load_tiles_stitch(const char* name, int32_t page, const QM_tile_rect* tiles, HQUIL* image) {
    return framed([&] { return iQM_load_tiles_stitch(name, page, tiles, image); });
}

QM_API int32_t QM_CALL QM_load_tiles_stitch_FD(QM_file file, int32_t offset, int32_t page, const QM_tile_rect* tiles,
                                               HQUIL* image) {
    return framed([&] { return iQM_load_tiles_stitch(file_at{file, offset}, page, tiles, image); });
}

QM_API int32_t QM_CALL QM_load_tiles_stitch_mem(const void* data, uint32_t size, int32_t page,
                                                const QM_tile_rect* tiles, HQUIL* image) {
    return framed([&] { return iQM_load_tiles_stitch(memory_source(data, size), page, tiles, image); });
}

}  // namespace qm
