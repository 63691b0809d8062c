/*
 * Builds small TGA files byte by byte, loads them and compares colours, then saves images and
 * compares the bytes that come out. TGA_file lays down the 18-byte header from which the offsets
 * in the tests count, and with_footer adds the 26 bytes that end a newer file. Options are set
 * through scoped_control and are meant to hold until the enclosing block ends.
 */
#include "formats/rasters.hpp"

namespace qm::test {
namespace {

using numbers = file_builder::numbers;

file_builder TGA_file(int32_t type, int32_t width, int32_t height, int32_t depth, int32_t descriptor, numbers data) {
    return file_builder().u8({0, 0, type}).zeros(9).u16({width, height}).u8({depth, descriptor}).u8(data);
}

byte_vector with_footer(file_builder file, int64_t developer_offset = 0) {
    return file.u32({0, developer_offset}).text("TRUEVISION-XFILE.").zeros(1);
}

HQUIL alpha_of(HQUIL source) {
    HQUIL alpha = nullptr;
    QM_image_alpha_get(source, &alpha);
    return alpha;
}

TEST(Tga, ReadsEveryLayout) {
    // The map starts at index 255, so pixel 255 takes the first of its two entries: 0x7C00 is full
    // 5-bit red, 31 << 3 = 0xF8. The '?' is a one-byte image ID that has to be skipped.
    const byte_vector mapped = file_builder()
                                   .u8({1, 1, 1})
                                   .u16({255, 2})
                                   .u8({16})
                                   .u16({0, 0, 1, 1})
                                   .u8({8, 0, '?'})
                                   .u16({0x7C00, 1})
                                   .u8({255});
    // Descriptor 0 stores the bottom row first, 0x20 the top row, and 0x10 the right pixel. The
    // run 0x82 covers three pixels and crosses the end of a row. The last file has a developer
    // directory at 18 + 1 = 19, whose entry claims a size of 0xFFFFFFFF.
    const std::pair<byte_vector, values> files[] = {
        {mapped, {0xF80000}},
        {TGA_file(3, 2, 1, 1, 0, {0x80}), {0xFFFFFF, 0}},
        {TGA_file(2, 1, 2, 8, 0, {1, 2}), {0x020202, 0x010101}},
        {TGA_file(2, 2, 1, 24, 0x30, {1, 2, 3, 4, 5, 6}), {0x060504, 0x030201}},
        {TGA_file(10, 2, 2, 15, 0x20, {0x82, 0x1F, 0, 0, 0xFF, 0x7F}), {0xF8, 0xF8, 0xF8, 0xF8F8F8}},
        {TGA_file(11, 1, 128, 8, 0, {127}).append(byte_vector(128, 1)), values(128, 0x010101)},
        {with_footer(TGA_file(3, 1, 1, 8, 0, {5}).u16({1, 0}).u32({0, -1}), 19), {0x050505}},
    };
    for (const auto& [file, colors] : files) {
        EXPECT_EQ(colors_of(load_bytes(file)).values, colors);
        expect_truncation_is_noticed(file);
        expect_damage_is_survived(file);
    }
    EXPECT_EQ(resolution_of(load_bytes(mapped)).x_numerator, 300U);
}

TEST(Tga, RefusesWhatItCannotRead) {
    EXPECT_EQ(load_errors(with_footer(TGA_file(32, 1, 1, 8, 0, {0}))), codes{QM_ERR_HEADER_INVALID});
    EXPECT_EQ(load_errors(with_footer(TGA_file(3, 1, 1, 16, 0, {0, 0}))), codes{QM_ERR_FORMAT_BIT_COUNT});
    // There is no footer here, since its bytes could be taken for the missing second pixel.
    EXPECT_EQ(load_errors(TGA_file(3, 2, 1, 8, 0, {0})), codes{QM_ERR_FILE_READ});
}

TEST(Tga, KeepsAndDeclaresAlphaWhenAsked) {
    for (const int32_t bits : {1, 8}) {
        // The channels are multiples of 8, so they survive the 5 bits each gets beside a 1-bit
        // alpha.
        const image source = make_image(9, 2, 24, [](int32_t x, int32_t y) { return x << 19 | y << 11 | 8; });
        ASSERT_OK(QM_image_alpha_set(source, sample(9, 2, bits, true).release()));
        EXPECT_EQ(number_at(save_bytes(source, QM_FORMAT_TGA), 16, 2), 0x2018U);

        byte_vector file;
        {
            const scoped_control with_alpha(QM_CONTROL_TGA_ALPHA, 1);
            file = save_bytes(source, QM_FORMAT_TGA);
            const image loaded = load_bytes(file);
            EXPECT_EQ(pixels_of(loaded), pixels_of(source));
            EXPECT_EQ(pixels_of(alpha_of(loaded)), pixels_of(alpha_of(source)));
        }
        // The low byte is the depth and the high byte the descriptor: 16 bits with 1 of alpha, or
        // 32 with 8, both top row first.
        EXPECT_EQ(number_at(file, 16, 2), bits == 1 ? 0x2110U : 0x2820U);
        // The byte before the 26-byte footer is the last of the extension area, the attributes
        // type; 3 declares useful alpha.
        EXPECT_EQ(file[file.size() - 27], 3);
        EXPECT_EQ(alpha_of(load_bytes(file)), nullptr);
    }
}

TEST(Tga, WritesSixteenBitsAndTheExtensionArea) {
    const image source = make_image(1, 1, 24, values{0xFF0008});
    ASSERT_OK(QM_image_resolution_set(source, 11'811, 1, 3'937, 1, QM_UNIT_METER));
    const scoped_control sixteen_bits(QM_CONTROL_TGA_16_BITS, 1);
    const byte_vector file = save_bytes(source, QM_FORMAT_TGA);

    file_builder expected;
    // 0xFF0008 becomes 31 << 10 | 1. The 495-byte extension area starts at 18 + 2 = 20, the offset
    // that the footer holds. 11811 and 3937 per metre round to 300 and 100 per inch.
    expected.u16({0x7C01, 495}).zeros(424).text("Quillmark, Velquist Inc.").zeros(17).u16({1001}).text(" ").zeros(4);
    expected.u16({300, 100}).zeros(17).u32({20, 0}).text("TRUEVISION-XFILE.").zeros(1);
    EXPECT_EQ(slice(file, 18), expected.contents);
    EXPECT_EQ(resolution_of(load_bytes(file)).y_numerator, 100U);
}

TEST(Tga, ChoosesItsPackets) {
    constexpr size_t run_length_word = 6;
    // A packet holds at most 128 pixels, so 130 become 128 and 2. A pair between other pixels
    // stays in the raw packet. A longer run loses its first pixel to the raw packet before it, and
    // a lone last pixel becomes a run of one.
    const std::pair<values, byte_vector> rows[] = {
        {values(130, 7), {0xFF, 7, 0x81, 7}},
        {{1, 2, 2, 3}, {3, 1, 2, 2, 3}},
        {{1, 2, 2, 2, 3}, {1, 1, 2, 0x81, 2, 0x80, 3}},
        {{1, 2, 2}, {1, 1, 2, 0x80, 2}},
    };
    for (const auto& [row, packets] : rows) {
        const image source = make_image(static_cast<int32_t>(row.size()), 1, 8, row);
        // Skips the header and a colour map of 256 entries of 3 bytes.
        EXPECT_EQ(slice(save_with_option(source, QM_FORMAT_TGA, run_length_word, 1), 18 + 768), packets);
    }
    const image wide = sample(300, 3, 24);
    EXPECT_EQ(pixels_of(load_bytes(save_with_option(wide, QM_FORMAT_TGA, run_length_word, 1))), pixels_of(wide));
}

}  // namespace
}  // namespace qm::test
