/*
 * Checks Sun rasters from both sides: files put together byte by byte must load as given colors or
 * fail with given errors, and saved images must give exact bytes, lengths or sizes. The coded form
 * uses 0x80 as its escape byte, and much of the work here goes into runs of it and runs that cross
 * from one line to the next.
 */
#include "rasters.hpp"

namespace qm::test {
namespace {

using numbers = file_builder::numbers;

// The length field is written as 0, so the reader has to find the size of the rows without it. The
// bytes of a color map, if there is one, come first in data.
byte_vector RAS_file(int32_t width, int32_t height, int32_t depth, int32_t type, numbers data, int32_t map_type = 0,
                     int32_t map_length = 0) {
    return file_builder(QM_BIG_ENDIAN).u32({0x59A66A95, width, height, depth, 0, type, map_type, map_length}).u8(data);
}

TEST(SunRaster, ReadsEveryLayout) {
    // Rows are padded to an even number of bytes. Map type 1 stores all reds, then greens, then
    // blues, while type 2 stores whole entries. In the coded file 0x80, 0 is a single 0x80 and
    // 0x80, 2, 0x41 is three times 0x41. Type 1 keeps blue first and type 3 red first.
    const std::pair<byte_vector, values> files[] = {
        {RAS_file(2, 1, 1, 1, {0x80, 0}), {0, 0xFFFFFF}},
        {RAS_file(2, 1, 4, 1, {0x1F, 0}), {0x111111, 0xFFFFFF}},
        {RAS_file(2, 1, 8, 1, {1, 2, 3, 4, 5, 6, 0, 1}, 1, 6), {0x010305, 0x020406}},
        {RAS_file(2, 1, 8, 1, {1, 2, 3, 4, 5, 6, 0, 1}, 2, 6), {0x010203, 0x040506}},
        {RAS_file(2, 2, 8, 2, {0x80, 0, 0x80, 2, 0x41}), {0x808080, 0x414141, 0x414141, 0x414141}},
        {RAS_file(1, 1, 24, 1, {1, 2, 3, 0}), {0x030201}},
        {RAS_file(1, 1, 24, 3, {1, 2, 3, 0}), {0x010203}},
        {RAS_file(1, 1, 32, 1, {9, 1, 2, 3}), {0x030201}},
        {RAS_file(1, 1, 32, 3, {9, 1, 2, 3}), {0x010203}},
    };
    for (const auto& [file, colors] : files) EXPECT_EQ(colors_of(load_bytes(file)).values, colors);
}

TEST(SunRaster, RefusesWhatItCannotRead) {
    EXPECT_EQ(load_errors(RAS_file(2, 1, 8, 4, {0, 0})), codes{QM_ERR_FILE_TYPE});
    EXPECT_EQ(load_errors(RAS_file(2, 1, 16, 1, {0, 0})), codes{QM_ERR_FILE_TYPE});
    EXPECT_EQ(load_errors(RAS_file(2, 1, 8, 1, {0, 0, 0, 0, 0}, 0, 3)), codes{QM_ERR_PALETTE_READ});
    EXPECT_EQ(load_errors(RAS_file(2, 2, 8, 1, {0, 0, 0})), codes{QM_ERR_PIXELS_READ});
}

TEST(SunRaster, WritesRunsAcrossLinesAndTheirTrueLength) {
    constexpr size_t rows_offset = 32 + 768;
    values pixels(300, 7);
    // The 300 sevens fill the first line of 154 and run on into the second. They become runs of
    // 256 and 44, written as counts of 255 and 43.
    pixels.insert(pixels.end(), {1, 1, 0x80, 2, 0x80, 0x80, 3, 3});
    const image source = make_image(154, 2, 8, pixels);
    const byte_vector file = save_bytes(source, QM_FORMAT_RAS);
    EXPECT_EQ(slice(file, rows_offset),
              (byte_vector{0x80, 255, 7, 0x80, 43, 7, 1, 1, 0x80, 0, 2, 0x80, 1, 0x80, 0x80, 1, 3}));
    EXPECT_EQ(number_at(file, 16, 4, QM_BIG_ENDIAN), file.size() - rows_offset);

    const byte_vector plain = save_with_option(source, QM_FORMAT_RAS, 0, 0);
    EXPECT_EQ(slice(plain, rows_offset), byte_vector(pixels.begin(), pixels.end()));
    EXPECT_EQ(number_at(plain, 16, 4, QM_BIG_ENDIAN), pixels.size());

    // While this answer is in place it replaces the counted length in the header.
    const tag_answers answers({{QM_TAG_RAS_LENGTH, 5}});
    EXPECT_EQ(number_at(save_bytes(source, QM_FORMAT_RAS), 16, 4, QM_BIG_ENDIAN), 5U);
}

TEST(SunRaster, CodesLongLinesOfMixedRuns) {
    // Stretches of bytes that stand for themselves, pairs, runs of three and runs of the escape byte, which go on
    // from one line into the next.
    const auto pixel = [](uint32_t i) -> uint32_t {
        // 1000 is 16 cycles of 60 and 40 more, so the second line starts at step 40 of a cycle and
        // the third at step 20.
        const uint32_t part = i % 60;
        if (part < 30) return i * 7 % 256;
        if (part < 40) return i / 2 % 256;
        return part < 49 ? i / 3 % 256 : 0x80;
    };
    values pixels;
    for (uint32_t i = 0; i < 3000; ++i) pixels.push_back(pixel(i));
    const image source = make_image(1000, 3, 8, pixels);
    const byte_vector file = save_bytes(source, QM_FORMAT_RAS);
    // Less 800 bytes of header and map, that is 2604 bytes for 3000 pixels. A change in how runs
    // are chosen shows here even if the file still decodes.
    EXPECT_EQ(file.size(), 3404U);
    EXPECT_EQ(pixels_of(load_bytes(file)).values, pixels);
}

}  // namespace
}  // namespace qm::test
