/*
 * Feeds PNG files built in memory to the loader and checks the pixels, palettes, error codes,
 * progress calls and memory use that come out. Sample rows, each led by its filter byte, go
 * through file_of_rows, which wraps them in a stored stream and the chunks they need; tests of the
 * container itself put chunks together by hand. Some tests load one file twice, under two settings
 * or with and without a progress log, and compare the results. A setting or log acts on the loads
 * after it, so the order of those lines matters.
 */
#include <algorithm>
#include <array>
#include <random>

#include "builder.hpp"
#include "support/formats.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

const chunk small_header = header_chunk(2, 1, 8, gray);
// Filter byte 0 and two samples, exactly the one row that small_header announces.
const chunk small_data{"IDAT", stored_stream({0, 10, 20})};
const chunk three_colors{"PLTE", {1, 2, 3, 4, 5, 6, 7, 8, 9}};

// Each row in `rows` must begin with its filter byte. Byte 9 of the header data is the colour
// type, after four bytes each of width and height and one of depth. An indexed image gets its
// palette between header and data, since PNG wants it before the first IDAT.
byte_vector file_of_rows(const chunk& header, const byte_vector& rows) {
    chunks contents{header, {"IDAT", stored_stream(rows)}, end_chunk};
    if (header.data[9] == indexed) contents.insert(contents.begin() + 1, three_colors);
    return png_file(contents);
}

TEST(PngRead, SamplesBecomePixels) {
    // One row per case. 0x1B is 00 01 10 11 in binary, hence the pixels 0, 1, 2, 3. Grey of 16
    // bits is rounded to the nearest of 256 levels: 128 / 257 gives 0 and 129 / 257 gives 1. Alpha
    // blends with a background that differs by format: white for grey, 0xEBEBEB for 8-bit RGB and
    // black for 16-bit RGB. Grey 100 with alpha 128 becomes 50 + 127 = 177, or 0xB1.
    const struct {
        png_color color;
        uint8_t depth;
        byte_vector samples;
        // The depth after loading, which can differ from that of the file: 2 bits become 4, and
        // 16-bit grey becomes 8.
        int32_t bits;
        values pixels;
    } cases[] = {
        {gray, 1, {0xA0}, 1, {1, 0, 1}},
        {gray, 2, {0x1B, 0x80}, 4, {0, 1, 2, 3, 2}},
        {indexed, 4, {0x21, 0xF0}, 4, {2, 1, 15}},
        {gray, 16, {0x80, 0x80, 0, 128, 0, 129, 255, 255}, 8, {128, 0, 1, 255}},
        {rgb, 8, {1, 2, 3}, 24, {0x010203}},
        {rgb, 16, {255, 255, 1, 1, 1, 0}, 24, {0xFF0100}},
        {gray_alpha, 8, {9, 0, 9, 255, 100, 128}, 24, {0xFFFFFF, 0x090909, 0xB1B1B1}},
        {gray_alpha, 16, {9, 9, 0, 0, 9, 9, 255, 255, 0, 0, 128, 0}, 24, {0xFFFFFF, 0x090909, 0x7F7F7F}},
        {rgb_alpha, 8, {1, 2, 3, 0, 1, 2, 3, 255, 255, 100, 0, 128}, 24, {0xEBEBEB, 0x010203, 0xF6A876}},
        {rgb_alpha, 16, {255, 255, 128, 128, 0, 0, 128, 0, 9, 9, 9, 9, 9, 9, 0, 0}, 24, {0x7F4000, 0}},
    };
    for (const auto& [color, depth, samples, bits, pixels] : cases) {
        // The number of expected pixels is also the width, so padding bits at the end of the
        // samples are not mistaken for pixels.
        const chunk header = header_chunk(static_cast<uint32_t>(pixels.size()), 1, depth, color);
        const pixel_grid loaded = loaded_pixels(file_of_rows(header, joined({{0}, samples})));
        // The plus signs turn uint8_t into int, which a stream prints as a number and not as a
        // character.
        EXPECT_EQ(loaded.values, pixels) << +color << " at " << +depth;
        EXPECT_EQ(loaded.bits, bits);
    }
}

TEST(PngRead, PalettesAreFilledUpWithBlack) {
    const auto palette_of = [](png_color color) {
        return loaded_pixels(file_of_rows(header_chunk(1, 1, 2, color), {0, 0})).palette;
    };
    // Two bits give four greys in steps of 0x55. The image is loaded with 4 bits, so twelve more
    // entries have to be filled.
    EXPECT_EQ(palette_of(gray), (values{0, 0x555555, 0xAAAAAA, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(palette_of(indexed), (values{0x010203, 0x040506, 0x070809, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(PngRead, FiltersWorkedByHand) {
    // Sums wrap at 256: in the second row 255 + 3 gives 2. Average rounds down: (5 + 2) / 2 gives
    // the 3 in the middle of the third row. In the fourth, Paeth takes the 5 above for the first
    // pixel, 15 + 5 = 20, and then the left neighbour twice. The unknown filter leaves its row as
    // it is.
    const byte_vector rows{1, 1,  1, 1,    // sub
                           2, 9,  0, 255,  // up
                           3, 0,  0, 1,    // average
                           4, 15, 0, 0,    // Paeth
                           5, 7,  8, 9};   // unknown
    EXPECT_EQ(loaded_pixels(file_of_rows(header_chunk(3, 5, 8, gray), rows)).values,
              (values{1, 2, 3, 10, 2, 2, 5, 3, 3, 20, 20, 20, 7, 8, 9}));
}

TEST(PngRead, VectorFiltersGiveTheSamePixels) {
    std::mt19937 random(1);
    // Colour type, depth and bytes per pixel, the last being the distance from a byte to its left
    // neighbour in the filters.
    const std::array<uint8_t, 3> formats[] = {{gray, 8, 1},      {gray, 16, 2}, {rgb, 8, 3},
                                              {rgb_alpha, 8, 4}, {rgb, 16, 6},  {rgb_alpha, 16, 8}};
    // Every width up to a few vectors, and the widest image, whose rows each filter follows once. Rows are unfiltered
    // two at a time, an even one and the odd one below it: in the taller images every filter lies above every other.
    std::vector<std::pair<uint32_t, uint32_t>> sizes{{1, 1}, {131, 60}, {65535, 6}};
    for (uint32_t width = 2; width <= 17; ++width) sizes.emplace_back(width, 60);
    for (const auto& [color, depth, pixel_size] : formats) {
        for (const auto& [width, height] : sizes) {
            // Small differences bring about the ties of the Paeth predictor, and large ones its extremes.
            byte_vector rows;
            for (uint32_t y = 0; y < height; ++y) {
                // With 60 rows, the even ones run through filters 0 to 4 every ten rows while the
                // odd ones keep one filter for ten rows, so 50 rows bring all 25 pairs. With 6
                // rows the filters are 1, 4, 2, 0, 3, 1.
                rows.push_back(static_cast<uint8_t>(height < 60 ? (3 * y + 1) % 5 : (y % 2 ? y / 10 : y / 2) % 5));
                for (size_t i = 0; i < size_t{width} * pixel_size; ++i) {
                    // The upper half gets differences from -2 to 2, stored modulo 256, and the
                    // lower half any byte.
                    rows.push_back(static_cast<uint8_t>(random() % (y < height / 2 ? 5 : 256) - 2));
                }
            }
            const byte_vector file = file_of_rows(header_chunk(width, height, depth, color), rows);
            // The setting is global, so it is given before each of the two loads; only the
            // loader's choice of code may differ between them.
            QM_util_MMX_usage_set(0);
            const pixel_grid portable = loaded_pixels(file);
            QM_util_MMX_usage_set(1);
            EXPECT_EQ(loaded_pixels(file), portable) << +pixel_size << " bytes a pixel, " << width << " x " << height;
        }
    }
}

TEST(PngRead, InterlacedRowsArriveInOrderAtEverySize) {
    // The pass, from 1 to 7, that carries each pixel of an 8 by 8 tile; the tile repeats over the
    // image.
    constexpr const char* pass_of[] = {"16462646", "77777777", "56565656", "77777777",
                                       "36463646", "77777777", "56565656", "77777777"};
    for (const auto& [width, height] : {std::pair{1, 1}, {1, 9}, {9, 1}, {2, 2}, {5, 4}, {11, 13}, {70000, 2}}) {
        // The term x / 256 keeps a wide row from repeating every 256 pixels, so a row put together
        // from the wrong columns shows up: x = 0 gives 0, but x = 256 gives 1.
        const auto pixel = [](int32_t x, int32_t y) { return static_cast<uint8_t>(x + 16 * y + x / 256); };
        byte_vector rows;
        for (char pass = '1'; pass <= '7'; ++pass) {
            for (int32_t y = 0; y < height; ++y) {
                byte_vector row{0};
                for (int32_t x = 0; x < width; ++x) {
                    if (pass_of[y % 8][x % 8] == pass) row.push_back(pixel(x, y));
                }
                // A pass with no pixels in a row has no filter byte either. An image of one pixel
                // has only pass 1, and its data is 2 bytes long.
                if (row.size() > 1) rows.insert(rows.end(), row.begin(), row.end());
            }
        }
        const pixel_grid expected = pixels_of(make_image(width, height, 8, pixel));
        const progress_log progress;
        EXPECT_EQ(loaded_pixels(file_of_rows(header_chunk(width, height, 8, gray, 1), rows)), expected);
        // One call for each row of the image, not for each row of each pass.
        EXPECT_EQ(std::ssize(progress.calls), height);
        EXPECT_TRUE(std::ranges::is_sorted(progress.calls, std::greater()));  // a load counts down
    }
}

TEST(PngRead, ChunkBoundariesAndOtherChunksChangeNothing) {
    const image source = photo_image(12, 9);
    for (const int32_t level : {0, 6}) {
        const chunks whole = chunks_of(saved_png(source, level));
        // Every byte of the image data goes into an IDAT of its own, with empty ones strewn
        // between. The flag `true` makes a PLTE fail in the case "palette CRC" below, but on tRNS
        // and IDAT it must not matter. The tRNS names black as transparent, which must not alter
        // the pixels either.
        chunks split{whole.at(0), {"gAMA", big_endian(100)}, {"tRNS", {0, 0, 0, 0, 0, 0}, true}, {"IDAT"}};
        for (const uint8_t byte : whole.at(2).data) {
            split.push_back({"IDAT", {byte}, true});
            if (byte % 3 == 0) split.push_back({"IDAT"});
        }
        split.insert(split.end(), {{"tEXt", bytes_of("late")}, end_chunk});
        EXPECT_EQ(loaded_pixels(png_file(split)), pixels_of(source));
    }
}

TEST(PngRead, ResolutionComesFromTheLastPhysicalChunk) {
    for (const uint8_t unit : {0, 1}) {
        // Different values for x and y reveal a swap. This chunk follows the image data and still
        // has to win over the zeros that come before it.
        const chunk physical{"pHYs", joined({big_endian(3000), big_endian(4000), {unit}})};
        image loaded;
        ASSERT_OK(
            load_png(png_file({small_header, {"pHYs", byte_vector(9)}, small_data, physical, end_chunk}), loaded));
        // An 8-bit image is saved with a palette, so the resolution is the third chunk, after
        // header and palette.
        EXPECT_EQ(chunks_of(saved_png(loaded)).at(2).data, physical.data);
    }
}

TEST(PngRead, BadStructureIsRefusedByLoadAndInformation) {
    // The palette is there for every header, so that its lack cannot be the cause of the error.
    const auto with_header = [](const chunk& header) { return chunks{header, three_colors, small_data, end_chunk}; };
    const chunk indexed_header = header_chunk(2, 1, 8, indexed);
    const struct {
        const char* name;
        chunks contents;
        int32_t error = QM_ERR_HEADER_INVALID;
    } cases[] = {
        {"no header", {small_data, end_chunk}},
        {"short header", with_header({"IHDR", {small_header.data.begin(), small_header.data.end() - 1}})},
        {"short resolution", {small_header, {"pHYs", byte_vector(8)}, small_data, end_chunk}},
        {"width 0", with_header(header_chunk(0, 1, 8, gray))},
        {"height 0", with_header(header_chunk(2, 0, 8, gray))},
        {"negative height", with_header(header_chunk(2, 0xFFFFFFFF, 8, gray))},
        {"colour type 5", with_header(header_chunk(2, 1, 8, 5))},
        {"3-bit grey", with_header(header_chunk(2, 1, 3, gray))},
        {"4-bit RGB", with_header(header_chunk(2, 1, 4, rgb))},
        {"16-bit palette", with_header(header_chunk(2, 1, 16, indexed))},
        {"palette CRC", {indexed_header, {"PLTE", {1, 2, 3}, true}, small_data, end_chunk}, QM_ERR_FILE_TYPE},
        {"no data", {small_header, end_chunk}, QM_ERR_PNG_IDAT},
        {"no end", {small_header, small_data}, QM_ERR_PNG_CHUNK_READ},
    };
    for (const auto& [name, contents, error] : cases) {
        const byte_vector file = png_file(contents);
        image loaded;
        EXPECT_ERROR(load_png(file, loaded), error) << name;
        int32_t format = 0, compression = 0;
        QM_DIB_header header{};
        // Asking for information must give the same error as loading, so faults in the structure
        // have to be found before any pixel is decoded.
        EXPECT_ERROR(
            QM_info_get_mem(file.data(), static_cast<uint32_t>(file.size()), 1, &format, &compression, &header), error)
            << name;
    }
}

TEST(PngRead, BadDataIsRefused) {
    // A zlib header is valid if its two bytes, read as one big-endian number, are a multiple of
    // 31. 0x7802 is not, but 0x7820 and 0x7709 are, so these two get past the check and fail for
    // the dictionary bit and for method 7. The bytes 3, 0 are an empty final block.
    const auto with_data = [](const byte_vector& data) { return chunks{small_header, {"IDAT", data}, end_chunk}; };
    const chunk indexed_header = header_chunk(2, 1, 8, indexed);
    const struct {
        const char* name;
        chunks contents;
        codes expected;
    } cases[] = {
        {"no palette", {indexed_header, small_data, end_chunk}, {QM_ERR_PALETTE_READ}},
        {"palette before header", {three_colors, indexed_header, small_data, end_chunk}, {QM_ERR_PALETTE_READ}},
        {"zlib check", with_data({0x78, 0x02, 3, 0}), {QM_ERR_HEADER_READ}},
        {"dictionary", with_data({0x78, 0x20, 3, 0}), {QM_ERR_COMPRESSION}},
        {"method 7", with_data({0x77, 0x09, 3, 0}), {QM_ERR_COMPRESSION}},
        {"one byte", with_data({0x78}), {QM_ERR_HEADER_READ}},
        {"interrupted", {small_header, {"IDAT", {0x78, 1}}, {"tEXt"}, {"IDAT", {3, 0}}, end_chunk}, {QM_ERR_INTERNAL}},
    };
    for (const auto& [name, contents, expected] : cases) {
        image loaded;
        load_png(png_file(contents), loaded);
        // The whole list is compared, so a second error reported after the first would fail the
        // test too.
        EXPECT_EQ(errors(), expected) << name;
    }
}

TEST(PngRead, AFileCutAnywhereFailsOrLoadsWhole) {
    const image source = noise_image(9, 5, 4);
    const byte_vector whole = saved_png(source);
    // Every length from one byte to one less than the whole. A load may succeed, but then with all
    // pixels: a partly filled image must not count as success.
    for (auto end = whole.begin() + 1; end != whole.end(); ++end) {
        image loaded;
        if (load_png({whole.begin(), end}, loaded) == 0) {
            EXPECT_EQ(pixels_of(loaded), pixels_of(source));
        }
    }
}

TEST(PngRead, RowsDecodedIntoTheImageMatchRowsDeliveredOneByOne) {
    // With no progress to report, plain rows are decoded straight into the image; with it, row by row. The widths
    // leave padding behind each row, in the image's depth; a cut file ends inside the rows.
    std::mt19937 random(2);
    const std::array<uint8_t, 3> formats[] = {{gray, 1, 9}, {gray, 2, 5}, {indexed, 4, 3}, {gray, 8, 5}, {rgb, 16, 7}};
    for (const auto& [color, depth, width] : formats) {
        constexpr uint32_t height = 6;
        // Rounded up to whole bytes: 9 pixels of 1 bit take 2 bytes, and 7 pixels of 48 bits take
        // 42.
        const size_t row_bytes = (size_t{width} * depth * (color == rgb ? 3 : 1) + 7) / 8;
        byte_vector rows;
        for (uint32_t y = 0; y < height; ++y) {
            rows.push_back(static_cast<uint8_t>(y % 5));
            for (size_t i = 0; i < row_bytes; ++i) rows.push_back(static_cast<uint8_t>(random()));
        }
        const byte_vector file = file_of_rows(header_chunk(width, height, depth, color), rows);
        for (const byte_vector& variant : {file, slice(file, 0, file.size() - 20)}) {
            SCOPED_TRACE(testing::Message() << +color << " at " << +depth << ", " << variant.size() << " bytes");
            // This load has to come before the log is made, because the log's presence switches
            // the loader to delivery row by row.
            const load_outcome direct = load_outcome_of(variant);
            const progress_log log;
            EXPECT_EQ(load_outcome_of(variant), direct);
            EXPECT_EQ(log.calls.empty(), direct.pixels.values.empty());  // rows, if any, came one by one
        }
    }
}

TEST(PngRead, NeedsLittleMemoryBesideTheImage) {
    constexpr size_t side = 1600;
    for (const uint8_t interlace : {0, 1}) {
        // Surplus bytes cover the filter bytes of either form.
        const byte_vector file =
            file_of_rows(header_chunk(side, side, 8, gray, interlace), byte_vector(side * (side + 2)));
        const counting_allocator allocator;
        image loaded;
        EXPECT_OK(load_png(file, loaded));
        // The image takes 2,560,000 bytes, so a second copy of it, say to collect the passes,
        // would go far beyond the limit.
        EXPECT_LT(allocator.peak_bytes(), side * side + 300000) << "interlace " << +interlace;
    }
}

TEST(PngRead, StopsWhenAskedAndWhenMemoryRunsOut) {
    // The passes need 6000 samples and 8 filter bytes, so 7000 bytes are enough.
    const byte_vector file = file_of_rows(header_chunk(1500, 4, 8, gray, 1), byte_vector(7000));
    image loaded;
    for_each_allocation_failure([&] { return load_png(file, loaded); });

    const progress_log progress(2);
    load_png(file, loaded);
    EXPECT_EQ(errors(), codes{QM_ERR_INTERRUPTED});
    // The load is stopped at the second call and must not make a third.
    EXPECT_EQ(progress.calls.size(), 2U);
}

}  // namespace
}  // namespace qm::test
