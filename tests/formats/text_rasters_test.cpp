// The portable formats, XPM and XBM.
#include "rasters.hpp"

namespace qm::test {
namespace {

values colors_in(std::string_view text) { return colors_of(load_bytes(bytes_of(text))).values; }

TEST(Pbm, ReadsCommentsAnywhereAndScalesAllSamples) {
    // The digits of P1 need no space between them: 10, a comment and 1 are three pixels, and 1 is
    // black.
    EXPECT_EQ(colors_in("P1#a\n3#b\n 1 10#c\n1"), (values{0, 0xFFFFFF, 0}));
    // Samples scale to 255: 7 of 15 gives 119, or 0x77. A number above the maximum, even one too
    // large for 32 bits, counts as the maximum.
    EXPECT_EQ(colors_in("P2 3 1 15 15 7 99999999999"), (values{0xFFFFFF, 0x777777, 0xFFFFFF}));
    // 32768 of 65535 gives 127.5, which is cut to 0x7F and not rounded up.
    EXPECT_EQ(colors_in("P3 1 1 65535 65535 32768 0"), values{0xFF7F00});
    EXPECT_EQ(colors_in("P5 2 1 15#c\n\x07\x20"), (values{0x777777, 0xFFFFFF}));
    // Just one white space character ends the header, so the second line feed is already the first
    // sample, 0x0A.
    EXPECT_EQ(colors_in("P6 1 1 255\n\n\x02\x03"), values{0x0A0203});
}

TEST(Pbm, ReportsWhatIsWrong) {
    // The whole list of errors is compared, in order, including those that follow from the first.
    // In the file of three rows two are missing, and the read error comes twice.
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
    // 36 pixels fill a text line exactly: the last one is followed by the line's break in place of
    // a space, and then by the break that ends the row.
    EXPECT_TRUE(text_of(save_bytes(make_image(36, 1, 1, values(36)), QM_FORMAT_PBM)).ends_with(" 1\n\n"));
    // Each sample is padded to four characters. The header takes 11 and five pixels take 60, so
    // position 71 is the sixth pixel, after which the line breaks.
    EXPECT_EQ(text_of(save_bytes(make_image(7, 1, 24, values(7, 0xFF0A01)), QM_FORMAT_PBM)).substr(71),
              "255 10  1   \n255 10  1   \n");

    const image indexed = make_image(1, 1, 8, values{0});
    set_palette(indexed, {0x410000});
    // The gray sample is the red part of the color, 0x41 or A, and the warning tells that the
    // color was lost.
    EXPECT_EQ(text_of(save_bytes(indexed, raw_PBM)), "P5\n1 1\n255\nA");
    EXPECT_EQ(warnings(), codes{0});
    EXPECT_EQ(save_errors(indexed, QM_SAVE_FORMAT(QM_FORMAT_PBM, QM_COMPRESSION_RLE)), codes{QM_ERR_COMPRESSION});
}

// The row brings its own quotation marks, so that a test can leave them out.
std::string XPM_with_color(std::string_view keys, std::string_view row = "\"a\"") {
    return "/* XPM */\nstatic char *x[] = {\n\"1 1 1 1\",\n\"a " + std::string(keys) + "\",\n" + std::string(row) +
           "\n};\n";
}

TEST(Xpm, ReadsAllThreeDialects) {
    // The characters / and * serve as pixels, so a comment mark inside a string must be read as
    // data, while a string inside a comment must be skipped. The last pixel of each file has no
    // entry in the color table and takes the first color, red.
    const std::string_view files[] = {
        "/* XPM */ \r\nstatic char *x[] = {\n  \"3\t1 2 1\t0 0\",\n\t\"/ c red\", /* one\n\"two\",\n*/ \"* c blue\",\n"
        "  \"/*?\" /* the row */\n};",
        "! XPM2\n3 1 2 1\n/ c red\n* c #0000ff\n/* \n",
        "#define x_format 1\n#define x_width 3\n#define x_height 1\n#define x_ncolors 2\n#define x_chars_per_pixel 2\n"
        "static char *x_colors[] = {\n\"a \", \"#FF0000\",\n\"ab\", \"#0000FF\"\n};\nstatic char *x_pixels[] = {\n\"a "
        "abzz\"\n};",
    };
    for (const std::string_view text : files) {
        EXPECT_EQ(colors_in(text), (values{0xFF0000, 0xFF, 0xFF0000})) << text;
        expect_every_load_form_agrees(bytes_of(text));
        expect_damage_is_survived(bytes_of(text));
    }
}

TEST(Xpm, ReadsColors) {
    // The c key wins over g, and g over m. Long hexadecimal colors keep the top eight bits of each
    // part: 123, 456 and 789 become 12, 45 and 78.
    const std::pair<std::string_view, uint32_t> colors[] = {
        {"c DarkSeaGreen", 0x8FBC8F},      {"c None m white", 0},         {"m white", 0xFFFFFF},
        {"s name c #123456789", 0x124578}, {"c #12FF34FF56FF", 0x123456}, {"g gray50 m white", 0x7F7F7F},
        {"g4 #555555", 0x555555},          {"c red g white", 0xFF0000},
    };
    for (const auto& [keys, color] : colors) EXPECT_EQ(colors_in(XPM_with_color(keys)), values{color}) << keys;
}

TEST(Xpm, PageZeroIsTheMonoRendering) {
    // Page 0 goes by the m keys: a is red in color but white here, while b has no m key and comes
    // out black although its color is white.
    const image mono =
        load_bytes(bytes_of("/* XPM */\n\"2 1 2 1\",\n\"a c red m white\",\n\"b c white\",\n\"ab\"\n};"), 0);
    EXPECT_EQ(mono.bits(), 1);
    EXPECT_EQ(colors_of(mono).values, (values{0xFFFFFF, 0}));
}

TEST(Xpm, ReportsWhatIsWrong) {
    EXPECT_EQ(load_errors(bytes_of(XPM_with_color("c #123"))), codes{QM_ERR_XPM_COLOR});
    // An unknown key is an error of the header, not of the color.
    EXPECT_EQ(load_errors(bytes_of(XPM_with_color("x red"))), codes{QM_ERR_HEADER_INVALID});
    EXPECT_EQ(load_errors(bytes_of(XPM_with_color("c red", "a"))), codes{QM_ERR_XPM_ROW});
    EXPECT_EQ(load_errors(bytes_of(XPM_with_color("c red")), 4), codes{QM_ERR_PAGE_MISSING});
    EXPECT_EQ(load_errors(bytes_of("! XPM2\n1 1 257 2\n")), codes{QM_ERR_FORMAT_BIT_COUNT});
}

TEST(Xpm, WritesOnlyNamesThatAllProgramsAgreeOn) {
    const image source = make_image(2, 2, 1, values{0, 1, 1, 1});
    set_palette(source, {0xFF8700, 0xFFFFFF});
    EXPECT_EQ(text_of(save_bytes(source, QM_FORMAT_XPM)),
              "/* XPM */\r\nstatic char *Pixmap[] = {\r\n\"2 2 2 1\",\r\n\"0 c #FF8700\",\r\n\"1 c gray100\",\r\n"
              "\"01\",\r\n\"11\"\r\n};\r\n");
}

TEST(Xbm, ReadsBytesAndWords) {
    const std::string size = "#define\tx_width\t9\n#define x_height 2\n";
    // Nine pixels take two bytes a row, lowest bit first. The second row starts with 0x80, which
    // sets its eighth pixel.
    const values expected{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    EXPECT_EQ(loaded_values(bytes_of(size + "static char x0[] = { 0X01, 0x1,\n0x80, 0x0};")), expected);
    // A word holds its low byte first, so 0x0101 covers the whole first row.
    EXPECT_EQ(loaded_values(bytes_of(size + "static unsigned short x[] =\n{0x0101, 0x80};")), expected);
    EXPECT_EQ(warnings(), codes{});

    // The second row has no data, yet the image loads and only a warning is left.
    load_bytes(bytes_of(size + "static char x[] = {0x01, 0x01};"));
    EXPECT_EQ(warnings(), codes{QM_WARN_END_OF_DATA});
    EXPECT_EQ(load_errors(bytes_of(size + "static long x[] = {0x01};")), codes{QM_ERR_PIXELS_READ});
    EXPECT_EQ(load_errors(bytes_of("#define x_width 9\nstatic char x[] = {")), codes{QM_ERR_HEADER_INVALID});
}

TEST(Xbm, WritesNineValuesToALine) {
    const image source = make_image(10, 1, 1, values{1, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    // A set bit is black, so index 1 has to be black for the ones to be written as set bits. The
    // tenth pixel is the second bit of the second byte, 0x02.
    set_palette(source, {0xFFFFFF, 0});
    EXPECT_EQ(text_of(save_bytes(source, QM_FORMAT_XBM)),
              "#define Xbitmap_width 10\r\n#define Xbitmap_height 1\r\nstatic unsigned char Xbitmap_bits[] = {\r\n"
              "        0x01, 0x02};\r\n");
    // Index 0 is black without a palette of our own, so 72 zeros give nine times 0xff. They fill
    // the line, and the closing brace moves to the next one.
    EXPECT_TRUE(
        text_of(save_bytes(make_image(72, 1, 1, values(72)), QM_FORMAT_XBM)).ends_with("0xff, \r\n      };\r\n"));
}

}  // namespace
}  // namespace qm::test
