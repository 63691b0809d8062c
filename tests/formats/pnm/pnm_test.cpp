/*
 * Loads PBM, PGM and PPM files written out as strings and compares colours or the exact list of
 * errors; then saves small images and compares the text.
 */
#include "formats/rasters.hpp"

namespace qm::test {
namespace {

TEST(Pbm, ReadsCommentsAnywhereAndScalesAllSamples) {
    // In P1 samples need no space between them, and 1 is black.
    EXPECT_EQ(colors_in("P1#a\n3#b\n 1 10#c\n1"), (values{0, 0xFFFFFF, 0}));
    // 7 of 15 becomes 119, or 0x77. A number too large for 32 bits counts as the maximum.
    EXPECT_EQ(colors_in("P2 3 1 15 15 7 99999999999"), (values{0xFFFFFF, 0x777777, 0xFFFFFF}));
    EXPECT_EQ(colors_in("P3 1 1 65535 65535 32768 0"), values{0xFF7F00});
    EXPECT_EQ(colors_in("P5 2 1 15#c\n\x07\x20"), (values{0x777777, 0xFFFFFF}));
    // One white-space character ends the header, so the second line feed is the red sample 0x0A.
    EXPECT_EQ(colors_in("P6 1 1 255\n\n\x02\x03"), values{0x0A0203});
}

TEST(Pbm, ReportsWhatIsWrong) {
    // Missing rows of P5 are reported one by one, here two of three.
    const std::pair<std::string_view, codes> files[] = {
        {"P5 1 1 256\nab", {QM_ERR_FORMAT_BIT_COUNT}},
        {"P2 1 1 0 0", {QM_ERR_HEADER_INVALID}},
        {"P2 1 x", {QM_ERR_FILE_TYPE}},
        {"P5 1 1 255xa", {QM_ERR_FILE_TYPE}},
        {"P1 2 1 1", {QM_ERR_FILE_READ, QM_ERR_FILE_TYPE}},
        {"P2 1 1 9 x", {QM_ERR_FILE_TYPE, QM_ERR_TIFF_RASTER_FEED}},
        {"P3 1 1 9 1", {QM_ERR_FILE_READ, QM_ERR_PIXELS_READ, QM_ERR_TIFF_RASTER_FEED}},
        {"P5 1 3 255\na", {QM_ERR_PIXELS_READ, QM_ERR_PIXELS_READ}},
        {"P6 1 1 255\na", {QM_ERR_PIXELS_READ, QM_ERR_TIFF_RASTER_FEED}},
    };
    for (const auto& [text, expected] : files) EXPECT_EQ(load_errors(bytes_of(text)), expected) << text;
}

TEST(Pbm, WritesTextAndWarnsOfLostColors) {
    EXPECT_EQ(text_of(save_bytes(make_image(2, 1, 1, values{0, 1}), QM_FORMAT_PBM)), "P1\n2 1\n1 0 \n");
    // The line is broken after 36 samples, and the end of the row adds another break.
    EXPECT_TRUE(text_of(save_bytes(make_image(36, 1, 1, values(36)), QM_FORMAT_PBM)).ends_with(" 1\n\n"));
    EXPECT_EQ(text_of(save_bytes(make_image(7, 1, 24, values(7, 0xFF0A01)), QM_FORMAT_PBM)).substr(71),
              "255 10  1   \n255 10  1   \n");

    const image indexed = make_image(1, 1, 8, values{0});
    set_palette(indexed, {0x410000});
    // The grey is the red part of the palette entry, 0x41, which is "A".
    EXPECT_EQ(text_of(save_bytes(indexed, raw_PBM)), "P5\n1 1\n255\nA");
    EXPECT_EQ(warnings(), codes{0});
    EXPECT_EQ(save_errors(indexed, QM_SAVE_FORMAT(QM_FORMAT_PBM, QM_COMPRESSION_RLE)), codes{QM_ERR_COMPRESSION});
}

}  // namespace
}  // namespace qm::test
