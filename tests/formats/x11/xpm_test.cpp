#include "formats/rasters.hpp"

namespace qm::test {
namespace {

std::string XPM_with_color(std::string_view keys, std::string_view row = "\"a\"") {
    return "/* XPM */\nstatic char *x[] = {\n\"1 1 1 1\",\n\"a " + std::string(keys) + "\",\n" + std::string(row) +
           "\n};\n";
}

TEST(Xpm, ReadsAllThreeDialects) {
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
    const std::pair<std::string_view, uint32_t> colors[] = {
        {"c DarkSeaGreen", 0x8FBC8F},      {"c None m white", 0},         {"m white", 0xFFFFFF},
        {"s name c #123456789", 0x124578}, {"c #12FF34FF56FF", 0x123456}, {"g gray50 m white", 0x7F7F7F},
        {"g4 #555555", 0x555555},          {"c red g white", 0xFF0000},
    };
    for (const auto& [keys, color] : colors) EXPECT_EQ(colors_in(XPM_with_color(keys)), values{color}) << keys;
}

TEST(Xpm, PageZeroIsTheMonoRendering) {
    const image mono =
        load_bytes(bytes_of("/* XPM */\n\"2 1 2 1\",\n\"a c red m white\",\n\"b c white\",\n\"ab\"\n};"), 0);
    EXPECT_EQ(mono.bits(), 1);
    EXPECT_EQ(colors_of(mono).values, (values{0xFFFFFF, 0}));
}

TEST(Xpm, ReportsWhatIsWrong) {
    EXPECT_EQ(load_errors(bytes_of(XPM_with_color("c #123"))), codes{QM_ERR_XPM_COLOR});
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

}  // namespace
}  // namespace qm::test
