#include "formats/rasters.hpp"

namespace qm::test {
namespace {

TEST(Xbm, ReadsBytesAndWords) {
    const std::string size = "#define\tx_width\t9\n#define x_height 2\n";
    const values expected{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    EXPECT_EQ(loaded_values(bytes_of(size + "static char x0[] = { 0X01, 0x1,\n0x80, 0x0};")), expected);
    EXPECT_EQ(loaded_values(bytes_of(size + "static unsigned short x[] =\n{0x0101, 0x80};")), expected);
    EXPECT_EQ(warnings(), codes{});

    load_bytes(bytes_of(size + "static char x[] = {0x01, 0x01};"));
    EXPECT_EQ(warnings(), codes{QM_WARN_END_OF_DATA});
    EXPECT_EQ(load_errors(bytes_of(size + "static long x[] = {0x01};")), codes{QM_ERR_PIXELS_READ});
    EXPECT_EQ(load_errors(bytes_of("#define x_width 9\nstatic char x[] = {")), codes{QM_ERR_HEADER_INVALID});
}

TEST(Xbm, WritesNineValuesToALine) {
    const image source = make_image(10, 1, 1, values{1, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    set_palette(source, {0xFFFFFF, 0});
    EXPECT_EQ(text_of(save_bytes(source, QM_FORMAT_XBM)),
              "#define Xbitmap_width 10\r\n#define Xbitmap_height 1\r\nstatic unsigned char Xbitmap_bits[] = {\r\n"
              "        0x01, 0x02};\r\n");
    EXPECT_TRUE(
        text_of(save_bytes(make_image(72, 1, 1, values(72)), QM_FORMAT_XBM)).ends_with("0xff, \r\n      };\r\n"));
}

}  // namespace
}  // namespace qm::test
