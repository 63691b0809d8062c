/*
 * Saves images as PNG and checks the result at several levels: exact bytes, chunk contents, the
 * type of deflate blocks, the size of the stream, and the pixels after loading it again. Where
 * failure is expected, save_into writes to a buffer of fixed size and hands back the result of the
 * save; image_data and first_block_type look inside files that were saved whole. The last tests
 * stop a save through its callbacks or by lack of memory.
 */
#include <algorithm>

#include "builder.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

int32_t save_into(HQUIL source, byte_vector& room) {
    uint32_t used = 0;
    return QM_save_mem(source, room.data(), 0, static_cast<uint32_t>(room.size()), 1, 1, QM_FORMAT_PNG, &used);
}

// The data is the last chunk but one. Counting from the end works with and without a palette,
// which shifts the chunks from the front.
byte_vector image_data(HQUIL source, int32_t level) {
    const chunks contents = chunks_of(saved_png(source, level));
    return contents.at(contents.size() - 2).data;
}

// After two bytes of zlib header, bit 0 of the next byte marks the final block and bits 1 and 2
// hold the type: 0 stored, 1 fixed codes, 2 dynamic codes.
uint32_t first_block_type(HQUIL source, int32_t level) { return image_data(source, level).at(2) >> 1 & 3; }

TEST(PngWrite, ASmallFileByteForByte) {
    const image source = make_image(9, 1, 1, {1, 0, 0, 0, 0, 0, 0, 0, 1});
    set_palette(source, {0x010203, 0x040506});
    ASSERT_OK(QM_image_resolution_set(source, 300, 1, 600, 2, QM_UNIT_INCH));
    // 300 per inch is 300 / 0.0254, or 11811 per metre, and 600 / 2 gives the same. The nine
    // pixels fill 0x80 and one bit of a second 0x80. In the data, 3, 0 is the length of the stored
    // block and 0xFC, 0xFF its complement; the last four bytes are the Adler-32 sum of 0, 0x80,
    // 0x80, which is 0x01830101.
    EXPECT_EQ(saved_png(source, 0), png_file({header_chunk(9, 1, 1, indexed),
                                              {"PLTE", {1, 2, 3, 4, 5, 6}},
                                              {"pHYs", joined({big_endian(11811), big_endian(11811), {1}})},
                                              {"IDAT", {0x78, 0xDA, 1, 3, 0, 0xFC, 0xFF, 0, 0x80, 0x80, 1, 0x83, 1, 1}},
                                              end_chunk}));
}

TEST(PngWrite, ResolutionUnits) {
    const image source = noise_image(1, 1, 24);
    const struct {
        int32_t unit;
        uint32_t x, y;
        uint8_t is_metric;
    } cases[] = {{QM_UNIT_METER, 118, 2, 1}, {QM_UNIT_CENTIMETER, 11800, 250, 1}, {QM_UNIT_10_INCHES, 118, 2, 0}};
    for (const auto& [unit, x, y, is_metric] : cases) {
        ASSERT_OK(QM_image_resolution_set(source, 118, 1, 5, 2, unit));
        EXPECT_EQ(chunks_of(saved_png(source)).at(1).data, joined({big_endian(x), big_endian(y), {is_metric}}));
    }
}

TEST(PngWrite, EveryDepthComesBack) {
    for (const form kind : {form(1), run_lists, form(4), form(8), form(24)}) {
        const image source = noise_image(37, 5, kind);
        EXPECT_EQ(loaded_pixels(saved_png(source)), pixels_of(source)) << kind;
    }
    // A row takes 66000 bytes, more than the 65535 of a stored block and the 32768 that deflate
    // can look back.
    const image wide = photo_image(22000, 2);
    EXPECT_EQ(loaded_pixels(saved_png(wide)), pixels_of(wide));
}

TEST(PngWrite, LevelsChooseTheBlockType) {
    const image source = photo_image(200, 120);
    for (int32_t level = 0; level <= 9; ++level) {
        EXPECT_EQ(first_block_type(source, level), level == 0 ? 0U : level <= 4 ? 1U : 2U) << level;
    }
    // Levels outside 0 to 9 count as 6.
    EXPECT_TRUE(saved_png(source, 12) == saved_png(source, 6));
    EXPECT_TRUE(saved_png(source, -1) == saved_png(source, 6));

    const byte_vector stored = image_data(source, 0);
    // The length is little-endian. The image has 120 rows of 601 bytes, 72120 in all, so the first
    // block is a full one.
    EXPECT_EQ(stored.at(3) | stored.at(4) << 8, 65530);
}

// Stored files are compared and deduplicated, so the bytes must not drift, nor differ between builds.
TEST(PngWrite, TheStreamIsStable) {
    pixel_grid coarse = pixels_of(photo_image(300, 200));
    // Leaving two or three high bits per channel makes colours recur, which gives the search for
    // matches work to do.
    for (uint32_t& value : coarse.values) value &= 0xC0E0C0;
    const image source = make_image(coarse.width, coarse.height, 24, coarse.values);
    std::vector<size_t> sizes;
    for (int32_t level = 1; level <= 9; ++level) sizes.push_back(image_data(source, level).size());
    // A higher level need not give a smaller stream: level 2 takes more than level 1, and level 9
    // more than level 8.
    EXPECT_EQ(sizes, (std::vector<size_t>{25868, 33090, 14974, 15031, 9139, 8646, 8127, 7831, 7872}));

    // Fine detail leaves long runs of literals, across the ends of blocks.
    const image detailed = photo_image(400, 300);
    sizes.clear();
    for (int32_t level = 1; level <= 9; ++level) sizes.push_back(image_data(detailed, level).size());
    // The rows hold 360300 bytes. Fixed codes spend 9 bits on literals from 144 up, so levels 1 to
    // 4 make the data larger than it was.
    EXPECT_EQ(sizes, (std::vector<size_t>{372027, 372025, 371975, 371975, 342035, 342035, 342035, 342035, 342035}));
}

TEST(PngWrite, RefusesWhatPngCannotHold) {
    byte_vector room(1000, 0xAA);
    for (const form kind : {gray16, cmyk})
        EXPECT_ERROR(save_into(noise_image(2, 2, kind), room), QM_ERR_WRITE_BIT_COUNT);
    EXPECT_ERROR(save_into(noise_image(2, 0, 8), room), QM_ERR_DIMENSIONS);
    // A refusal must come before the first byte is written.
    EXPECT_EQ(room, byte_vector(1000, 0xAA));
}

TEST(PngWrite, EveryShortWriteIsReported) {
    const image source = noise_image(5, 3, 4);
    // Signature 8, header 12 + 13, palette of 16 colours 12 + 48, resolution 12 + 9: 114 bytes. A
    // room that ends before that fails in the header, a larger one in the pixels.
    const size_t header_size = 8 + 25 + 60 + 21;
    for (size_t size = saved_png(source).size() - 1; size > 0; --size) {
        byte_vector room(size);
        EXPECT_ERROR(save_into(source, room), size < header_size ? QM_ERR_HEADER_WRITE : QM_ERR_PIXELS_WRITE) << size;
    }
}

TEST(PngWrite, StopsAtTheFirstRowThatIsNotSupplied) {
    struct supplier {
        static int32_t QM_CALL header(void*, QM_DIB_header* header, QM_palette_entry*) {
            *header = {.header_size = sizeof *header, .width = 4, .height = 9, .planes = 1, .bits = 24};
            return 0;
        }
        static int32_t QM_CALL row(void* calls, uint8_t*, int32_t y, uint32_t) {
            ++*static_cast<int32_t*>(calls);
            // Rows are asked for from y = 0 upwards, so the refusal comes at the third call and no
            // other may follow. The buffer is left unfilled, as the test does not look at the
            // file.
            return y == 2 ? -1 : 0;
        }
    };
    byte_vector room(1000);
    int32_t calls = 0;
    uint32_t used = 0;
    QM_save_mem_CB(room.data(), 0, 1000, 1, 1, QM_FORMAT_PNG, supplier::row, supplier::header, &calls, &used);
    EXPECT_EQ(errors(), codes{QM_ERR_INTERRUPTED});
    EXPECT_EQ(calls, 3);
}

TEST(PngWrite, NeedsLittleMemoryAndSurvivesItsLack) {
    const image source = make_image(1200, 400, 24, [](int32_t x, int32_t) { return x; });
    byte_vector room(100000);
    for_each_allocation_failure([&] { return save_into(source, room); });

    const counting_allocator allocator;
    EXPECT_OK(save_into(source, room));
    // The image takes 1,440,000 bytes, so the writer cannot hold a copy of it. The count starts
    // after the image is made.
    EXPECT_LT(allocator.peak_bytes(), 600000U);
}

}  // namespace
}  // namespace qm::test
