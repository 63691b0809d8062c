// Files from and for libpng and zlib, by way of netpbm and pngcheck.
#include "builder.hpp"
#include "support/tools.hpp"

namespace qm::test {
namespace {

/// Bands of noise, gradients and flat colour, long enough for several blocks and windows.
image mixed_picture() {
    // Each kind of band is 20 rows high, and the four repeat three times over 240 rows. The last
    // kind repeats the first y / 3 + 1 pixels of a noise row, so match distances grow with y: 21
    // pixels at row 60, 80 at row 239. The pixels take 216,720 bytes in all.
    const pixel_grid noise = pixels_of(noise_image(301, 240, 24));
    const pixel_grid photo = pixels_of(photo_image(301, 240));
    return make_image(301, 240, 24, [&](int32_t x, int32_t y) {
        const uint32_t bands[] = {noise.at(x, y), photo.at(x, y), 0, noise.at(x % (y / 3 + 1), 0)};
        return bands[y / 20 % 4];
    });
}

TEST(PngPeers, OthersReadEveryLevelAndDepth) {
    // pngcheck judges the structure and pngtopam the pixels, since a file can pass the one and
    // still decode to a wrong picture.
    const auto check = [](HQUIL source, int32_t level) {
        const byte_vector file = saved_png(source, level);
        EXPECT_NO_THROW(run_tool("pngcheck -q", file)) << level;
        EXPECT_EQ(colors_of_pnm(run_tool("pngtopam", file)), colors_of(source)) << level;
    };
    const image picture = mixed_picture();
    for (int32_t level = 0; level <= 9; ++level) check(picture, level);
    for (const form kind : {run_lists, form(4), form(8)}) check(noise_image(33, 7, kind), 6);
    check(noise_image(1, 1, 8), 9);
}

TEST(PngPeers, EveryFilterAndStrategyOfOthersLoads) {
    const image picture = mixed_picture();
    const byte_vector anymap = to_pnm(picture);
    // Level 0 gives stored blocks, huffman_only gives codes without matches, and a window of 9
    // bits reaches back only 512 bytes. The buffer of 77 bytes spreads the stream over many small
    // IDAT chunks, so reading must carry on across their borders.
    for (const std::string options : {"-sub -compression=0", "-up -compression=1", "-avg -comp_strategy=huffman_only",
                                      "-paeth -compression=9", "-interlace -comp_window_bits=9 -comp_buffer_size=77"}) {
        EXPECT_EQ(loaded_pixels(run_tool("pnmtopng " + options, anymap)), pixels_of(picture)) << options;
    }
}

TEST(PngPeers, InterlacingChangesNothingInAnyFormat) {
    const struct {
        const char* tuple_type;
        int samples;
        std::vector<int> depths;
    } formats[] = {{"GRAYSCALE", 1, {1, 2, 4, 8, 16}},
                   {"GRAYSCALE_ALPHA", 2, {8, 16}},
                   {"RGB", 3, {8, 16}},
                   {"RGB_ALPHA", 4, {8, 16}}};
    for (const auto& [tuple_type, samples, depths] : formats) {
        for (const int depth : depths) {
            byte_vector map = bytes_of("P7\nWIDTH 21\nHEIGHT 11\nDEPTH " + std::to_string(samples) + "\nMAXVAL " +
                                       std::to_string((1 << depth) - 1) + "\nTUPLTYPE " + tuple_type + "\nENDHDR\n");
            // One noise value becomes one byte of the map. Samples of 16 bits need two bytes each,
            // hence 22 rows of noise for 11 rows of picture.
            const pixel_grid noise = pixels_of(noise_image(21 * samples, depth > 8 ? 22 : 11, 8));
            for (const uint32_t value : noise.values) {
                // The remainder keeps samples of fewer than 8 bits within MAXVAL, for example 0 to
                // 3 at depth 2. At 8 and 16 the bytes pass unchanged.
                map.push_back(static_cast<uint8_t>(value % (1 << depth)));
            }
            EXPECT_EQ(loaded_pixels(run_tool("pamtopng -interlace", map)), loaded_pixels(run_tool("pamtopng", map)))
                << tuple_type << " at " << depth;
        }
    }
    for (const int32_t bits : {1, 4}) {
        const image source = noise_image(21, 11, bits);
        set_palette(source, {0xFF0000, 0x00FF00});
        image loaded;
        ASSERT_OK(load_png(run_tool("pnmtopng -interlace", to_pnm(source)), loaded));
        // Colours are compared, not indices, because the writing program may order the palette its
        // own way.
        EXPECT_EQ(colors_of(loaded), colors_of(source));
    }
}

// Whole streams, as zlib ends them, of fewer bytes than two rows of four grey pixels take: an empty one, which is a
// single stored block, and one of three coded bytes.
TEST(PngPeers, AZlibStreamThatEndsBeforeThePictureIsRefused) {
    for (const char* compressed : {"b'', 0", "bytes(3), 9"}) {
        const byte_vector stream = run_tool(std::string("python3 -c \"import sys, zlib; sys.stdout.buffer.write(") +
                                            "zlib.compress(" + compressed + "))\"");
        image loaded;
        // Two rows of four grey bytes and a filter byte each need 10 bytes, and these streams give
        // 0 and 3. Their checksums are right, so the shortage is the only thing to refuse.
        EXPECT_ERROR(load_png(png_file({header_chunk(4, 2, 8, gray), {"IDAT", stream}, end_chunk}), loaded),
                     QM_ERR_INTERNAL)
            << compressed;
    }
}

TEST(PngPeers, InterlacingChangesNothingWhenOnlyAPartIsLoaded) {
    const byte_vector map = to_pnm(noise_image(21, 11, 24));
    // The rectangle has to be set before both loads, so that the interlaced and the plain file are
    // cut alike.
    QM_load_rect_set(3, 1, 12, 8);
    // 21 x 11 pixels have at most 231 colours, few enough for a palette; -force keeps the file in
    // RGB.
    const pixel_grid part = loaded_pixels(run_tool("pnmtopng -force -interlace", map));
    // Without this check, two full loads would also be equal and the test would pass with the
    // rectangle ignored.
    EXPECT_LT(part.width, 21);
    EXPECT_EQ(part, loaded_pixels(run_tool("pnmtopng -force", map)));
}

}  // namespace
}  // namespace qm::test
