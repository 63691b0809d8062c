/*
 * Builds small PICT files byte by byte, loads them through the library and compares the pixels,
 * alpha values and errors that come back. The helpers nest: pixel_map and one_color go into
 * indexed, its result becomes one opcode of a picture, and framed_picture puts the headers before
 * the opcodes and the end opcode after them. The last test goes the other way: it saves images,
 * looks at header fields in the output and loads the files again. Rectangles are written top,
 * left, bottom, right, while picture takes the width before the height.
 */
#include "formats/artwork.hpp"

namespace qm::test {
namespace {

using numbers = file_builder::numbers;

/// `frame` is top, left, bottom and right.
byte_vector framed_picture(numbers frame, std::initializer_list<byte_vector> opcodes) {
    // The 512-byte preamble and the size word stay zero, which puts the frame at offset 514 and
    // the version opcode at 522. 0xC00 is the version 2 header opcode; its 24 data bytes are
    // 0xFFFF and the 22 zeros.
    file_builder file = big().zeros(514).u16(frame).u16({0x11, 0x2FF, 0xC00, 0xFFFF}).zeros(22);
    // Version 2 opcodes start at even offsets, so one of seven bytes, such as the 0x2B text below,
    // gets a zero as its eighth.
    for (const byte_vector& each : opcodes) file.append(each).zeros(each.size() % 2);
    return file.u16({0xFF});
}

byte_vector picture(int32_t width, int32_t height, std::initializer_list<byte_vector> opcodes) {
    return framed_picture({0, 0, height, width}, opcodes);
}

// The high bit of the first word tells a pixel map from a one-bit bitmap. Rows of fewer than 8
// bytes are stored unpacked and without a count, which lets indexed pass 2 and append its rows as
// they are.
byte_vector pixel_map(int32_t row_bytes, numbers bounds, int32_t packing, int32_t size, int32_t components = 1) {
    return big()
        .u16({0x8000 | row_bytes})
        .u16(bounds)
        .u16({0, packing})
        .u32({0, 72 << 16, 72 << 16})
        .u16({0, size, components, 8})
        .zeros(12);
}

// The last word before the entry is the number of entries less one, so 0 stands for a single
// entry: index 7, whose 16-bit components reduce to 0x112233.
byte_vector one_color() { return big().u32({0}).u16({0, 0, 7, 0x1100, 0x2200, 0x3300}); }

byte_vector indexed(numbers bounds, numbers source, numbers destination, const byte_vector& rows) {
    return big()
        .u16({0x98})
        .append(pixel_map(2, bounds, 0, 8))
        .append(one_color())
        .u16(source)
        .u16(destination)
        .u16({0})
        .append(rows);
}

byte_vector seven() { return indexed({0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {7, 0}); }

// The walk must step over exactly the length of each opcode to find the bitmap of seven() behind
// it. The skipped data is sown with 0x98, the opcode of an indexed bitmap, so a walk that loses
// its place can run into a false one.
TEST(Pict, TheWalkKeepsStep) {
    const auto junk = [](size_t count) { return byte_vector(count, 0x98); };
    // The first pattern has a packed row: 2 counts the bytes that follow, and 0xF9 repeats 0x98
    // eight times. The lengths of 4 in the 0x71 polygon and the 0x91 region include the length
    // word itself.
    const byte_vector passed[] = {
        big()
            .u16({0x12, 1})
            .append(junk(8))
            .append(pixel_map(8, {0, 0, 1, 8}, 0, 8))
            .append(one_color())
            .u8({2, 0xF9, 0x98}),
        big().u16({0x13, 2}).append(junk(14)),
        big().u16({0x2B, 0}).u8({2, 0, 0x98}),
        big().u16({0x71, 4, 0x98, 0xA1, 1, 2, 0x98, 0x8000}),
        big().u16({0x0200, 0x98, 0x98}),
        big().u16({0x8202, 0, 2, 0x98}),
        big().u16({0x91, 2, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 4, 0x98, 0x8000}),
    };
    for (const byte_vector& before : passed) {
        EXPECT_EQ(colors_of(load_bytes(picture(1, 1, {before, seven()}))).values, values{0x112233}) << +before[1];
    }
    expect_robust(picture(1, 1, {passed[0], seven()}));
    // Opcodes of version 1 are single bytes, so the slice drops the zero in front of 0x98. The
    // walk is expected to end at 0x15, before it gets to the bitmap.
    EXPECT_EQ(load_errors(big().zeros(522).u8({0x11, 1, 0x15}).append(slice(seven(), 1))), codes{QM_ERR_NO_RASTER});
}

TEST(Pict, BandsAreCutFromTheirBoundsAndStacked) {
    // The bounds give three rows of two pixels starting at (5, 5). The source takes row 6, column
    // 6, which is the second pixel of the second row, 4, and the destination puts it in row 2. The
    // bands come in reverse order to show that position decides, not sequence.
    const byte_vector lower = indexed({5, 5, 8, 7}, {6, 6, 7, 7}, {2, 0, 3, 1}, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(loaded_values(picture(1, 4, {lower, seven()})), (values{7, 0, 4, 0}));
}

TEST(Pict, BandsLieAtTheirDestinationsLeftWithinTheFrame) {
    // A frame four pixels wide from column 10, and a band of two pixels whose destination starts at `left`.
    const std::pair<int32_t, values> placements[] = {
        {11, {0, 3, 5, 0}}, {9, {5, 0, 0, 0}}, {13, {0, 0, 0, 3}}, {30, {0, 0, 0, 0}}, {-30, {0, 0, 0, 0}},
    };
    for (const auto& [left, expected] : placements) {
        const byte_vector band = indexed({0, 0, 1, 2}, {0, 0, 1, 2}, {4, left, 5, left + 2}, {3, 5});
        EXPECT_EQ(loaded_values(framed_picture({4, 10, 5, 14}, {band})), expected) << left;
    }
    // The frame starts at column 5 and the band at column 6, so the first pixel is covered by
    // nothing and has to come out with colour 0 and alpha 0.
    const image direct = load_bytes(framed_picture({0, 5, 1, 8}, {big()
                                                                      .u16({0x9A, 0, 0xFF})
                                                                      .append(pixel_map(8, {0, 0, 1, 2}, 1, 32, 4))
                                                                      .u16({0, 0, 1, 2, 0, 6, 1, 8, 0})
                                                                      .u8({9, 1, 2, 3, 8, 4, 5, 6})}));
    EXPECT_EQ(pixels_of(direct).values, (values{0, 0x010203, 0x040506}));
    EXPECT_EQ(alpha_of(direct), (values{0, 9, 8}));
}

TEST(Pict, DirectPixelsComeInEveryPacking) {
    struct packing {
        int32_t type, size, components;
        byte_vector row;
        values colors, alpha;
    };
    // Type 1 stores whole pixels with alpha first, type 2 leaves the alpha byte out, and type 4
    // packs the row one component after another: 9 bytes follow, and 7 announces 8 literal ones.
    // Type 3 packs 16-bit words: 0xFD repeats 0x7C22 four times, and its five-bit parts 31, 1 and
    // 2 become 0xF8, 0x08 and 0x10.
    const packing packings[] = {
        {1, 32, 4, {9, 1, 2, 3, 8, 4, 5, 6}, {0x010203, 0x040506}, {9, 8}},
        {2, 32, 3, {1, 2, 3, 4, 5, 6}, {0x010203, 0x040506}, {}},
        {4, 32, 4, {9, 7, 9, 8, 1, 4, 2, 5, 3, 6}, {0x010203, 0x040506}, {9, 8}},
        {3, 16, 3, {3, 0xFD, 0x7C, 0x22}, {0xF80810, 0xF80810}, {}},
    };
    for (const auto& [type, size, components, row, colors, alpha] : packings) {
        const image got = load_bytes(picture(2, 1,
                                             {big()
                                                  .u16({0x9A, 0, 0xFF})
                                                  .append(pixel_map(8, {0, 0, 1, 2}, type, size, components))
                                                  .u16({0, 0, 1, 2, 0, 0, 1, 2, 0})
                                                  .append(row)}));
        EXPECT_EQ(pixels_of(got).values, colors) << type;
        EXPECT_EQ(alpha_of(got), alpha) << type;
    }
}

TEST(Pict, QuicktimeImagesComeBeforeAllOthers) {
    const auto wrapped = [](int32_t opcode, const byte_vector& data) -> byte_vector {
        return big().u16({opcode}).u32({50 + length(data)}).zeros(50).append(data);
    };
    // The wrapped pixel 3 belongs in row 1. Row 0 stays 0 although seven() would fill it, so the
    // ordinary bitmap is dropped, not merged.
    const byte_vector plain = wrapped(0x8201, indexed({0, 0, 1, 1}, {0, 0, 1, 1}, {1, 0, 2, 1}, {3, 0}));
    EXPECT_EQ(loaded_values(picture(1, 2, {plain, seven()})), (values{0, 3}));

    const byte_vector jpeg = save_bytes(photo_image(8, 8), QM_SAVE_FORMAT(QM_FORMAT_JPEG, QM_COMPRESSION_JPEG));
    // Opcode 0x8200 has 68 bytes before the image description, 50 from wrapped and 18 here. The
    // description is 86 bytes long, counting its own length and the type, and the JPEG stream
    // follows it directly.
    const byte_vector file =
        picture(8, 8, {wrapped(0x8200, big().zeros(18).u32({86}).text("jpeg").zeros(78).append(jpeg)), plain});
    EXPECT_EQ(loaded_values(file), loaded_values(jpeg));
    EXPECT_EQ(info_of(file).compression, QM_COMPRESSION_JPEG);
}

TEST(Pict, CompressedBandsAreStackedWhereTheyMeet) {
    const auto jpeg = [](int32_t height) {
        return save_bytes(photo_image(8, height), QM_SAVE_FORMAT(QM_FORMAT_JPEG, QM_COMPRESSION_JPEG));
    };
    const auto band = [&](int32_t top, int32_t height) -> byte_vector {
        // The word at offset 30 is the whole part of the matrix's vertical translation, and it
        // alone places the band; the source rectangle starts at 0 for both.
        file_builder data = big().zeros(30).u16({top}).zeros(20).u16({0, 0, height, 8}).zeros(8);
        data.u32({86}).text("jpeg").zeros(24).u16({8, height}).u32({72 << 16}).zeros(46).append(jpeg(height));
        return big().u16({0x8200}).u32({length(data)}).append(data);
    };
    values both = loaded_values(jpeg(16));
    // The second band starts at row 0 as well and so does not continue the first. Only the 16 rows
    // of the first are expected, not the 19 of the frame.
    EXPECT_EQ(loaded_values(picture(8, 19, {band(0, 16), band(0, 3)})), both);

    std::ranges::copy(loaded_values(jpeg(3)), std::back_inserter(both));
    // Here the band for row 16 comes first in the file, yet it meets the end of the other, and all
    // 19 rows are expected in order of position.
    const byte_vector file = picture(8, 19, {band(16, 3), band(0, 16)});
    EXPECT_EQ(loaded_values(file), both);
    expect_every_load_form_agrees(file);
}

TEST(Pict, Version1KeepsTheColoursAndATallFrameStartsLow) {
    const scoped_control old(QM_CONTROL_PICT_VERSION_1, 1);
    const image source = artwork(70, 2, 1);
    for (const uint32_t resolution : {72, 73}) {
        ASSERT_OK(QM_image_resolution_set(source, resolution, 1, 72, 1, QM_UNIT_INCH));
        const byte_vector file = save_bytes(source, QM_FORMAT_PICT);
        // The bytes 0x11, 0x01 are the version 1 opcode, while the word 0x0011 opens version 2.
        // With the control set, 72 dpi still gives version 1, but 73 dpi gives version 2.
        EXPECT_EQ(number_at(file, 522, 2, QM_BIG_ENDIAN), resolution == 72 ? 0x1101U : 0x11U);
        EXPECT_EQ(number_at(file, 512, 2, QM_BIG_ENDIAN), file.size());
        EXPECT_EQ(colors_of(load_bytes(file)), colors_of(source));
    }
    const image tall = artwork(1, 40000, 8);
    const byte_vector file = save_bytes(tall, QM_FORMAT_PICT);
    // Frame coordinates are signed 16-bit numbers, so 40000 rows cannot start at 0. Starting at
    // -32768 they end at 40000 - 32768 = 7232.
    EXPECT_EQ(slice(file, 514, 8), big().u16({-32768, 0, 7232, 1}).contents);
    EXPECT_EQ(loaded_values(file), pixels_of(tall).values);
}

}  // namespace
}  // namespace qm::test
