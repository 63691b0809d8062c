// BMP files made and read by netpbm and ImageMagick.
#include "display/pictures.hpp"
#include "formats/bmp/handmade.hpp"
#include "support/options.hpp"
#include "support/tools.hpp"

namespace qm::test {
namespace {

image colorful(int32_t bits) {
    image made = noise_image(37, 11, bits);
    std::vector<uint32_t> colors;
    for (uint32_t i = 0; bits <= 8 && i < 1U << bits; ++i) colors.push_back((i + 1) * 0x3B71C5 & 0xFFFFFF);
    set_palette(made, colors);
    return made;
}

// ImageMagick expects 3-byte palette entries under the 64-byte header, so that is tried without a palette.
TEST(BmpWitness, OthersReadWhatIsWritten) {
    struct variant {
        int32_t bits, header, top_down, compression;
    };
    const variant variants[] = {{1, 1, 0, 0}, {4, 1, 0, 0}, {8, 1, 1, 0}, {24, 1, 0, 0}, {24, 1, 1, 0}, {4, 1, 0, 7},
                                {8, 1, 1, 7}, {1, 0, 0, 0}, {8, 0, 1, 0}, {24, 0, 0, 0}, {24, 2, 0, 0}};
    for (const auto& [bits, header, top_down, compression] : variants) {
        SCOPED_TRACE(testing::Message() << bits << " bits, header " << header << ", compression " << compression);
        const scoped_control kind(QM_CONTROL_BMP_HEADER, header), order(QM_CONTROL_BMP_TOP_DOWN, top_down);
        const image source = colorful(bits);
        const byte_vector file = save_bytes(source, QM_SAVE_FORMAT(QM_FORMAT_BMP, compression));
        if (header != 2) {  // netpbm takes the sizes of the 64-byte header for 16-bit numbers
            EXPECT_EQ(colors_of_pnm(run_tool("bmptopnm -quiet", file)), colors_of(source));
        }
        EXPECT_EQ(colors_of_pnm(run_tool("convert bmp:- -depth 8 ppm:-", file)), colors_of(source));
    }
}

TEST(BmpWitness, InksAndWideGreyAreReadAsTheyAreShown) {
    for (const form& stored : {cmyk, gray16}) {
        const image source = noise_image(37, 11, stored);
        const byte_vector file = save_bytes(source, QM_FORMAT_BMP);
        for (const char* reader : {"bmptopnm -quiet", "convert bmp:- -depth 8 ppm:-"}) {
            EXPECT_EQ(colors_of_pnm(run_tool(reader, file)), shown_colors(source)) << stored << " by " << reader;
        }
    }
}

TEST(BmpWitness, WhatOthersWriteIsRead) {
    const char* writers[] = {"ppmtobmp -quiet",  "ppmtobmp -quiet -os2",          "convert - bmp2:-",
                             "convert - bmp3:-", "convert - -compress RLE bmp:-", "convert - -alpha on bmp:-"};
    for (const int32_t bits : {1, 4, 8, 24}) {
        const image source = colorful(bits);
        for (const char* writer : writers) {
            SCOPED_TRACE(testing::Message() << bits << " bits by " << writer);
            const byte_vector file = run_tool(writer, to_pnm(source));
            EXPECT_EQ(colors_of(load_bytes(file)), colors_of_pnm(run_tool("convert bmp:- -depth 8 ppm:-", file)));
        }
    }
}

TEST(BmpWitness, SixteenBitsLoseOnlyTheirLowBits) {
    const image source = colorful(24);
    for (const std::string subtype : {"RGB565", "RGB555"}) {
        const byte_vector file = run_tool("convert - -define bmp:subtype=" + subtype + " bmp:-", to_pnm(source));
        const pixel_grid theirs = colors_of_pnm(run_tool("convert bmp:- -depth 8 ppm:-", file));
        EXPECT_LE(largest_difference(colors_of(load_bytes(file)), theirs), 7) << subtype;
    }
}

// Cases that no peer writes: ImageMagick reads them as the library does. It takes palettes under the 64-byte header
// to have 3-byte entries, so that header is tried without one.
TEST(BmpWitness, SidePathsReadAsOthersReadThem) {
    const auto array_of = [](const byte_vector& page) {
        const byte_vector file = file_builder().text("BA").u32({0, 0, 0}).append(page);
        return with_number(file, 14 + 2, std::ssize(file));  // the peer checks the size against the whole file
    };
    const std::pair<const char*, byte_vector> files[] = {
        {"8-bit deltas", bmp({4, 3, 8, 1}, {1, 5, 0, 2, 1, 0, 1, 6, 0, 2, 0, 2, 1, 7, 0, 1})},
        // The peer reads two bytes past the end of 4-bit data.
        {"4-bit literal and delta",
         bmp({8, 2, 4, 2}, {1, 0x10, 3, 0x23, 0, 2, 1, 0, 0, 3, 0x45, 0x60, 0, 0, 4, 7, 0, 1, 0, 0})},
        {"OS/2 header", bmp({2, 2, 24, 0, 64}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0})},
        // The peer needs the size of the rows here.
        {"masks in a long header",
         with_number(bmp({2, 1, 32, 3, 124, dwords({0xFF00, 0xFF, 0xFF000000})}, dwords({0x01020304, 0x0A0B0C0D})),
                     14 + 20, 8)},
        {"bitmap array", array_of(bmp({2, 1, 24}, {1, 2, 3, 4, 5, 6, 0, 0}, 14))},
    };
    for (const auto& [name, file] : files) {
        EXPECT_EQ(colors_of(load_bytes(file)), colors_of_pnm(run_tool("convert bmp:- -depth 8 ppm:-", file))) << name;
    }
}

}  // namespace
}  // namespace qm::test
