// What a writer sees of an image: tiles, run lists and thumbnails.
#include "io/tiles.hpp"

#include "image/pixel_row.hpp"
#include "io/save_callbacks.hpp"
#include "io/thumbnail.hpp"
#include "support/formats.hpp"

namespace qm::test {
namespace {

// Builds a descriptor that offers the same area of an image and of its alpha, as a save would. The
// block's two entries are the layers, image first and alpha second.
struct presented {
    explicit presented(HQUIL source, const std::optional<rect>& area = {})
        : block{{find_image(source), area, true}, {find_image(find_image(source)->alpha), area, true}} {
        present_for_saving(io, block);
    }

    /// The same rows, as a caller's callbacks would give them.
    void hide_image() {
        // Forwards to the default function, so the rows stay equal and only the function pointer
        // differs from the one that was installed.
        io.row_get = [](void* context, uint8_t* row, int32_t y, uint32_t size)
                         QM_CALL { return save_raster_get_default(context, row, y, size); };
    }

    IO_descriptor io = IO_template_copy();
    save_CB_data block;
};

// Checks both layers' pixels for the tile the descriptor stands at, so the caller must move the
// tile between calls.
void expect_current_tile(IO_descriptor& io, layer which, const pixel_grid& whole) {
    row_fetch rows = row_fetch::create(io, DIB_init(5, 4, whole.bits), which).value();
    for (int32_t y = 0; y < 4; ++y) {
        const const_bytes row = rows.get(y).value();
        for (int32_t x = 0; x < 5; ++x) {
            // In tile column 3, x runs from 15 to 19; of an 18 pixel wide image, columns 18 and 19
            // lie outside and must read as 0.
            const auto source_x = static_cast<int32_t>(io.tile_column * 5 + x);
            const auto source_y = static_cast<int32_t>(io.tile_row * 4 + y);
            const bool is_inside = source_x < whole.width && source_y < whole.height;
            ASSERT_EQ(with_depth(whole.bits, [&]<int Bits>() { return const_pixel_row<Bits>(row).get(x); }),
                      is_inside ? whole.at(source_x, source_y) : 0);
        }
    }
}

TEST(Tiles, CoverTheImageAndItsAlphaAtEveryDepth) {
    for (const form& stored : {form(1), run_lists, form(4), form(8), gray16, form(24)}) {
        SCOPED_TRACE(stored);
        const image source = noise_image(18, 7, stored);
        HQUIL alpha = noise_image(18, 7, 8, 2).release();
        QM_image_alpha_set(source, alpha);
        presented save(source);
        // One depth goes through the wrapped callback, so tiles are also cut from rows whose
        // origin is not recognisable.
        if (stored.bits == 8) save.hide_image();
        ASSERT_TRUE(IO_tile_mode_set(save.io, QM_TILES_BY_SIZE, 5, 4).ok());
        EXPECT_EQ(IO_DIB_get(save.io).value().header.width, 5);

        int32_t count = 0;
        do {
            expect_current_tile(save.io, layer::image, pixels_of(source));
            expect_current_tile(save.io, layer::alpha, pixels_of(alpha));
            ++count;
        } while (IO_tile_next(save.io).value());
        // 18 pixels need four tiles of 5 and 7 rows need two of 4, which makes 8. The partial
        // tiles at the right and lower edges count.
        EXPECT_EQ(count, 8);
    }
}

TEST(Tiles, RefusalsAreFailuresAndKeepTheMode) {
    const image source = noise_image(10, 10, cmyk);
    presented save(source);
    EXPECT_EQ(IO_tile_mode_set(save.io, QM_TILES_BY_SIZE, 0, 4).code(), QM_ERR_OPTION);
    EXPECT_FALSE(IO_tile_position_set(save.io, 1, 0, 0));

    ASSERT_TRUE(IO_tile_mode_set(save.io, QM_TILES_BY_COUNT, 3, 30).ok());
    // The sizes round down but never reach zero: 10 / 3 gives 3, and 10 / 30 would give 0 and
    // becomes 1.
    EXPECT_EQ((std::vector{save.io.tile_width, save.io.tile_height}), (std::vector{3U, 1U}));
    EXPECT_TRUE(IO_tile_next(save.io).failed());
    // Twelve bytes are three CMYK pixels of four bytes, so the size fits the tile and the depth is
    // what gets refused.
    byte_vector row(12);
    EXPECT_EQ(IO_raster_get(save.io, 0, row).code(), QM_ERR_WRITE_BIT_COUNT);
}

TEST(WriterRows, TheHugePaletteOf16BitGreyIsNotCopied) {
    const owned_image source = make_image(bitmap::create(DIB_init(2, 2, 16, QM_STORAGE_GRAY16_LUT)).value()).value();
    presented save(source->handle());
    EXPECT_TRUE(IO_tile_mode_set(save.io, QM_TILES_BY_SIZE, 1, 1).ok());
    EXPECT_TRUE(IO_DIB_get(save.io).ok());
}

TEST(WriterRows, RunListsAreTheSameFromAnySource) {
    for (const form& stored : {form(1), run_lists}) {
        const image source = make_image(6, 1, stored, {0, 0, 1, 1, 1, 0});
        for (const std::optional<rect>& area : {std::optional<rect>(), std::optional(rect{2, 0, 5, 0})}) {
            presented save(source, area);
            run_row_fetch rows = run_row_fetch::create(save.io, area ? 4 : 6).value();
            const change_list changes = rows.get(0).value();
            // A list starts out from value 1 and notes where the value changes, counted from the
            // left of the area. The whole row 0 0 1 1 1 0 changes at 0, 2 and 5; columns 2 to 5
            // hold 1 1 1 0 and change only at 3.
            EXPECT_EQ(codes(changes.begin(), changes.end()), area ? codes{3} : (codes{0, 2, 5}));
        }
    }
}

TEST(WriterRows, AThumbnailShowsWhatIsSaved) {
    const image source = make_image(8, 4, 8, [](int32_t x, int32_t) { return x < 4 ? 10 : 20; });
    for (const bool is_hidden : {false, true}) {
        // Both corners of the rectangle are inclusive, so columns 4 to 7 are the right half, where
        // every pixel is 20.
        presented whole(source), right(source, rect{4, 0, 7, 3});
        if (is_hidden) {
            whole.hide_image();
            right.hide_image();
        }
        EXPECT_EQ(colors_of(IO_thumbnail_create(whole.io, 2, 1).value()->handle()).values,
                  (std::vector{0x0A0A0AU, 0x141414U}));
        EXPECT_EQ(pixels_of(IO_thumbnail_create(right.io, 2, 1).value()->handle()).values, (std::vector{20U, 20U}));
    }
}

}  // namespace
}  // namespace qm::test
