#include <cstring>

#include "process/regions.hpp"
#include "support/formats.hpp"
#include "support/modules.hpp"

namespace qm::test {
namespace {

constexpr int32_t tile_width = 5;
constexpr int32_t tile_height = 4;
const byte_vector tiled_file = bytes_of("a page of tiles, as only the test's filter knows it");

/// The page that the filter cuts into 3 by 2 tiles; those of the last column and row may be smaller.
struct {
    form kind = 24;
    pixel_grid pixels;
    bool has_alpha = false;
    int32_t broken_tile = 0;
} page;

int32_t QM_CALL detect(QM_IO_descriptor*, const uint8_t* start, int32_t count) {
    return count == std::ssize(tiled_file) && std::memcmp(start, tiled_file.data(), count) == 0;
}

int32_t QM_CALL count_tiles(QM_IO_descriptor*, void*, int32_t, int32_t* across, int32_t* down, void*) {
    *across = 3;
    *down = 2;
    return 0;
}

void deliver(QM_IO_descriptor* io, const image& tile, auto create, auto set_row) {
    create(io, QPb_DIB_pointer_get(tile), QPb_palette_pointer_get(tile));
    const uint32_t stride = QPb_bytes_per_raster_get(tile);
    for (int32_t y = 0; y < tile.height(); ++y) {
        set_row(io, QPb_image_pointer_get(tile) + (tile.height() - 1 - y) * stride, y, stride);
    }
}

int32_t QM_CALL read_tile(QM_IO_descriptor* io, void*, int32_t, int32_t number, void*) {
    if (number == page.broken_tile) return 0;
    const int32_t left = (number - 1) % 3 * tile_width;
    const int32_t top = (number - 1) / 3 * tile_height;
    const image tile =
        make_image(std::min(tile_width, page.pixels.width - left), std::min(tile_height, page.pixels.height - top),
                   page.kind, [&](int32_t x, int32_t y) { return page.pixels.at(left + x, top + y); });
    if (tile.bits() == 8 && !page.has_alpha) set_palette(tile, {0xFF0000});
    deliver(io, tile, QPb_IO_DIB_create, QPb_IO_raster_set);
    if (page.has_alpha) deliver(io, tile, QPb_IO_alpha_create, QPb_IO_alpha_raster_set);
    return 0;
}

class TileStitching : public testing::Test {
protected:
    TileStitching() { page = {24, pixels_of(noise_image(15, 8, 24))}; }

    static module_description tiled_format() {
        module_feature filter = filter_feature(200);
        filter.functions = {{QM_ITEM_DETECT_FUNCTION, as_function(detect)},
                            {QM_ITEM_TILE_COUNT_FUNCTION, as_function(count_tiles)},
                            {QM_ITEM_READ_FUNCTION, as_function(read_tile)}};
        return {{filter}};
    }

    int32_t stitch(const QM_tile_rect* tiles = nullptr) {
        return QM_load_tiles_stitch_mem(tiled_file.data(), tiled_file.size(), 1, tiles, stitched.out());
    }

    const loaded_module module{tiled_format()};
    image stitched;
};

TEST_F(TileStitching, JoinsTilesOfEveryDepth) {
    for (const form kind : {form(1), form(4), form(8), gray16, form(24), cmyk}) {
        page = {kind, pixels_of(noise_image(13, 7, kind))};
        ASSERT_OK(stitch());
        const auto padded = [](int32_t x, int32_t y) { return x < 13 && y < 7 ? page.pixels.at(x, y) : 0; };
        EXPECT_EQ(pixels_of(stitched).values, pixels_of(make_image(15, 8, kind, padded)).values) << kind;
        EXPECT_EQ(stitched.storage(), kind.bits == 1 ? run_lists.storage : kind.storage);
    }
}

TEST_F(TileStitching, JoinsTheAlphaImagesToo) {
    page = {8, pixels_of(noise_image(15, 8, 8)), true};
    ASSERT_OK(stitch());
    HQUIL alpha = nullptr;
    ASSERT_OK(QM_image_alpha_get(stitched, &alpha));
    EXPECT_EQ(pixels_of(alpha), page.pixels);
}

TEST_F(TileStitching, TakesABlockOfAFile) {
    const temporary_folder folder;
    const QM_tile_rect last_two{5, 2, 1};
    EXPECT_ERROR(QM_load_tiles_stitch((folder / "page").c_str(), 1, &last_two, stitched.out()), QM_ERR_FILE_OPEN);
    write_file(folder / "page", tiled_file);
    ASSERT_OK(QM_load_tiles_stitch((folder / "page").c_str(), 1, &last_two, stitched.out()));
    EXPECT_EQ(pixels_of(stitched),
              pixels_of(make_image(10, 4, 24, [](int32_t x, int32_t y) { return page.pixels.at(x + 5, y + 4); })));

    for (const QM_tile_rect outside : {QM_tile_rect{6, 2, 1}, {4, 1, 2}, {0, 1, 1}, {1, 0, 1}, {2, UINT32_MAX, 1}}) {
        EXPECT_ERROR(stitch(&outside), QM_ERR_OUT_OF_LIMITS);
        EXPECT_FALSE(QM_image_is_valid(stitched));
    }
}

TEST_F(TileStitching, ReadsEveryTileAtTheOffsetOfAnOpenFile) {
    byte_vector contents = bytes_of("other data, ");
    const auto offset = static_cast<int32_t>(contents.size());
    contents.insert(contents.end(), tiled_file.begin(), tiled_file.end());
    const open_file file(contents);
    ASSERT_OK(QM_load_tiles_stitch_FD(file, offset, 1, nullptr, stitched.out()));
    EXPECT_EQ(pixels_of(stitched), page.pixels);
}

TEST_F(TileStitching, KeepsTheTilesBeforeABrokenOne) {
    page.broken_tile = 4;
    EXPECT_EQ(stitch(), 1);
    EXPECT_EQ(pixels_of(stitched), with_values(page.pixels, [](int32_t x, int32_t y) {
                  return y < tile_height ? page.pixels.at(x, y) : 0;
              }));
}

}  // namespace
}  // namespace qm::test
