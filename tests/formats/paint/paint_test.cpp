/*
 * Checks three readers of run-coded black and white pictures on files built in memory. Each
 * builder writes a valid header around the data it is given, so a test can vary the coded rows
 * alone, or damage one header field, and compare the pixels or the error code.
 */
#include "formats/artwork.hpp"

namespace qm::test {
namespace {

TEST(Macpaint, RunsAreCutAtTheRowAndAWrapperIsPassed) {
    file_builder bare = big().u32({2}).zeros(508);
    // 0x80 repeats the next byte 129 times, yet a row has 72 bytes: the rest of the run is
    // dropped, not carried on. Row 1 repeats the byte 0x80, so its last byte inks x = 71 * 8 =
    // 568.
    for (int32_t y = 0; y < 720; ++y) bare.u8({0x80, y == 1 ? 0x80 : 0});
    const byte_vector wrapped = big().zeros(128).append(bare);
    const image picture = load_bytes(wrapped);
    const pixel_grid colors = colors_of(picture);
    EXPECT_EQ((values{colors.at(0, 0), colors.at(568, 1), colors.at(0, 2)}), (values{0xFFFFFF, 0, 0xFFFFFF}));
    EXPECT_EQ(resolution_of(picture).x_numerator, 75U);
    EXPECT_EQ(colors_of(load_bytes(bare)), colors);
    expect_every_load_form_agrees(wrapped);

    load_bytes(slice(bare, 0, 600));
    EXPECT_EQ(warnings(), codes{QM_WARN_END_OF_DATA});
    EXPECT_EQ(load_errors(with_big(bare, 400, 1, 1)), codes{QM_ERR_UNDETECTED});
}

byte_vector msp(int32_t key_1, int32_t key_2, const byte_vector& data) {
    // The word at offset 24 is the exclusive or of the header words before it; the zero ones
    // change nothing.
    return file_builder().u16({key_1, key_2, 9, 2}).zeros(16).u16({key_1 ^ key_2 ^ 9 ^ 2}).zeros(6).append(data);
}

TEST(Msp, BothVersionsAreReadAndChecked) {
    const auto coded = [](const byte_vector& last_row) {
        // The coded version puts the length of each row first. A count of 0 starts a run, so 0, 2,
        // 0xFF is two bytes of 0xFF; any other count is followed by that many plain bytes.
        return msp(0x694C, 0x536E, file_builder().u16({3, length(last_row)}).u8({0, 2, 0xFF}).append(last_row));
    };
    const values expected{1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    EXPECT_EQ(loaded_values(msp(0x6144, 0x4D6E, {0xFF, 0x80, 1, 0})), expected);
    EXPECT_EQ(loaded_values(coded({2, 1, 0})), expected);
    expect_robust(coded({2, 1, 0}));
    EXPECT_EQ(load_errors(coded({1, 1})), codes{QM_ERR_PIXELS_READ});
    EXPECT_EQ(load_errors(coded({0, 3, 1})), codes{QM_ERR_COMPRESSION});
    EXPECT_EQ(load_errors(coded({0, 2})), codes{QM_ERR_COMPRESSION});
    EXPECT_EQ(load_errors(with_number(coded({}), 24, 0, 2)), codes{QM_ERR_FILE_TYPE});
}

/// Lines of 512 pixels, from the code of the first line on.
byte_vector img(int32_t height, std::string nibbles, int32_t distance = 8) {
    std::erase(nibbles, ' ');
    file_builder file = big().text("interpress/xerox/2.0/imgformat/2.00 ").zeros(438).u16({height, 0, 512}).zeros(14);
    file.u16({600, 2}).zeros(8).u16({0, distance, 512}).text("p");
    // The added '0' fills up an odd last nibble: "02C11" becomes 02, C1, 10. With an even count it
    // is never reached.
    for (size_t i = 0; i < nibbles.size(); i += 2) file.u8({std::stoi((nibbles + '0').substr(i, 2), nullptr, 16)});
    return file;
}

/// y times 1000 plus x.
values inked(const byte_vector& file) {
    const values pixels = loaded_values(file);
    values places;
    for (uint32_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] != 0) places.push_back(i / 512 * 1000 + i % 512);
    }
    return places;
}

TEST(Interpress, TokensAndLineCodes) {
    EXPECT_EQ(inked(img(1, "02 2E 69 9 C10 C29 DA1 71")), (values{46, 54, 55, 57, 324, 327, 435}));
    // The 128 nibbles after 00 are the 512 pixels of a plain line; the leading 4 is 0100 in bits
    // and inks x = 1.
    const byte_vector raw_between = img(4, "02 8 00 4" + std::string(127, '0') + " 01 C25 01 9 71");
    EXPECT_EQ(inked(raw_between), (values{0, 1001, 2001, 2009, 2011, 3009, 3011}));
    // The distance sets the step between repeated pixels: 5 gives 496 to 511, while 8 stops at 504
    // because 512 is past the line.
    EXPECT_EQ(inked(img(1, "03 C10 FC8 71", 5)), (values{496, 501, 506, 511}));
    EXPECT_EQ(inked(img(1, "03 C10 FC8 71", 8)), (values{496, 504}));
    expect_robust(img(2, "02 2E 01 69 71"));

    EXPECT_EQ(load_errors(img(1, "02 71", 9)), codes{QM_ERR_CODER});
    for (const char* bad : {"04 71", "02 70", "02 C11", "02 C13", "02 C20 8"}) {
        EXPECT_EQ(load_errors(img(1, bad)), codes{QM_ERR_IMAGE_FORMAT}) << bad;
    }
}

}  // namespace
}  // namespace qm::test
