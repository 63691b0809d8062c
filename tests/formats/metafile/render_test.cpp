/*
 * Loads metafiles without turning rendering off, so the pixels compared come from playing the
 * records onto a page.
 */
#include "formats/pictures.hpp"

namespace qm::test {
namespace {

TEST(WmfRender, SavedBitmapsPlayBackPixelForPixel) {
    for (const int32_t bits : {1, 4, 8, 24}) {
        const image source = pattern(37, 11, bits);
        // Colours are compared rather than pixel values, so the page need not have the depth or
        // palette of the source.
        const image played = load_bytes(save_bytes(source, QM_FORMAT_WMF));
        EXPECT_EQ(colors_of(played), colors_of(source)) << bits;
    }
}

TEST(WmfRender, TheWholePageIsWhiteFirst) {
    // The end record is the sole record, so any white must come from the page itself. At 96 units
    // per inch the frame maps to as many pixels, and the length field is 9 + 3 = 12 words.
    const byte_vector empty = file_builder()
                                  .u32({0x9AC6CDD7})
                                  .u16({0, 0, 0, 2100, 12, 96})
                                  .u32({0})
                                  .u16({0})
                                  .u16({1, 9, 0x300})
                                  .u32({12})
                                  .u16({0})
                                  .u32({3})
                                  .u16({0})
                                  .u32({3})
                                  .u16({0});
    const pixel_grid page = colors_of(load_bytes(empty));
    EXPECT_EQ((std::vector<int32_t>{page.width, page.height}), (std::vector<int32_t>{2100, 12}));
    EXPECT_EQ(page.values, values(page.values.size(), 0xFFFFFF));
}

}  // namespace
}  // namespace qm::test
