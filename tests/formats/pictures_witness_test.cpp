/*
 * Checks icons and GEM rasters against independent programs, so that a mistake shared by the
 * library's own reader and writer cannot cancel itself out. Saved icons are decoded by two
 * different tools, and files written by tools are loaded by the library. What is compared is
 * colours, so palettes may be ordered differently.
 */
#include "pictures.hpp"
#include "support/tools.hpp"

namespace qm::test {
namespace {

TEST(PicturesWitness, IconsAreExchanged) {
    // The smallest icon has rows of one pixel padded to 32 bits, in its colours and in its mask.
    for (const auto& [width, height] : {std::pair{37, 19}, std::pair{1, 1}}) {
        for (const int32_t bits : {1, 4, 8}) {
            const image source = pattern(width, height, bits);
            const byte_vector saved = save_bytes(source, QM_FORMAT_ICO);
            EXPECT_EQ(colors_of_pnm(run_tool("convert ico:- -depth 8 ppm:-", saved)), colors_of(source)) << bits;
            EXPECT_EQ(colors_of_pnm(run_tool("winicontopam | pamtopnm", saved)), colors_of(source)) << bits;
        }
    }
    // The format tests list no way to save a 24-bit icon, so icons of that depth are taken from
    // the tools and only loaded.
    const image colors = pattern(48, 32, 24);
    const byte_vector written = run_tool("convert - -compress none bmp3:- | convert bmp:- ico:-", to_pnm(colors));
    EXPECT_EQ(colors_of(load_bytes(written)), colors_of(colors));
    const image small = pattern(16, 16, 24);
    EXPECT_EQ(colors_of(load_bytes(run_tool("pamtowinicon", to_pnm(small)))), colors_of(small));
}

TEST(PicturesWitness, GemRastersOfAnotherWriter) {
    // 203 pixels are 25 bytes and 3 bits, so the last byte of each row is only partly used.
    const image page = make_image(203, 41, 1, [](int32_t x, int32_t y) { return (x * x + 3 * y) % 7 < 3 ? 1U : 0U; });
    EXPECT_EQ(colors_of(load_bytes(run_tool("ppmtopgm | pgmtopbm -threshold | pbmtogem", to_pnm(page)))),
              colors_of(page));
}

}  // namespace
}  // namespace qm::test
