// Exchanging files with libtiff's programs.
#include <filesystem>
#include <random>
#include <sstream>

#include "formats/tiff/fixtures.hpp"
#include "support/options.hpp"
#include "support/tools.hpp"

namespace qm::test {
namespace {

/// Runs a command on the file "in" and returns its file "out".
byte_vector through(const std::string& command, const byte_vector& file) {
    const temporary_folder folder;
    write_file(folder / "in", file);
    // The steps are joined with &&, so a tool that fails keeps cat from running. The result
    // travels through standard output, hence the cat at the end.
    return run_tool("cd " + folder.path() + " && " + command + " && cat out");
}

// tiffcp decides the layout under test. pamtotiff just wraps the picture, and -truecolor keeps it
// from making a palette page.
byte_vector copied_by_libtiff(HQUIL source, const std::string& options) {
    return through("pamtotiff -truecolor in >plain && tiffcp " + options + " plain out", to_pnm(source));
}

// Pages count from 0, as tiffcp reads the number after the comma. It also undoes compression and
// tiles, so tifftopnm gets a plain page of strips and its own reach does not limit the tests.
pixel_grid read_by_libtiff(const byte_vector& file, int32_t page = 0) {
    return colors_of_pnm(
        through("tiffcp -c none -s in," + std::to_string(page) + " plain && tifftopnm plain >out", file));
}

TEST(TiffAndLibtiff, WeReadWhatItWrites) {
    // 211 is no multiple of 8, so 1-bit rows end inside a byte, and 33 puts a single column into
    // the last tile of 16.
    const image page = noise_image(211, 40, 1), gray = noise_image(33, 40, 8), photo = photo_image(33, 40);
    // The handles are borrowed from the images above, which must outlive the table. A strip height
    // that does not divide 40 leaves a short last strip: -r 7 gives five strips of 7 rows and one
    // of 5. -B writes big-endian, and -f lsb2msb turns the bits of each byte around.
    const std::pair<HQUIL, const char*> cases[] = {
        {page, "-c none -f lsb2msb"},
        {page, "-c g3:1d -r 7"},
        {page, "-c g3:1d:fill -f lsb2msb"},
        {page, "-c g3:2d -B -r 9"},
        {page, "-c g3:2d:fill -f lsb2msb"},
        {page, "-c g4 -r 16"},
        {page, "-c g4 -t -w 64 -l 16 -f lsb2msb"},
        {gray, "-c packbits -B -r 3"},
        {page, "-c packbits -f lsb2msb"},
        {gray, "-c packbits -f lsb2msb -r 5"},
        {photo, "-c none -p separate -r 6"},
        {photo, "-c packbits -p separate -B"},
        {photo, "-c packbits -t -w 16 -l 16"},
        {photo, "-c none -t -w 16 -l 32 -p separate"},
    };
    for (const auto& [source, options] : cases)
        EXPECT_EQ(colors_of(load_whole_page(copied_by_libtiff(source, options))), colors_of(source)) << options;
}

// Deeper samples, alpha and inks come from other programs, and libtiff lays them out.
TEST(TiffAndLibtiff, WeReadItsDeeperSamplesAlphaAndInks) {
    // The ramp needs its clamp, because the last pixel would be 30 * 9 + 19 = 289.
    const image photo = photo_image(31, 20), ramp = make_image(31, 20, 8, [](int32_t x, int32_t y) {
                                                 return static_cast<uint32_t>(std::min(255, x * 9 + y));
                                             });
    const image alpha = noise_image(31, 20, 8, 5);
    const temporary_folder folder;
    write_file(folder / "photo.ppm", to_pnm(photo));
    write_file(folder / "ramp.pgm", to_pnm(ramp));
    write_file(folder / "alpha.pgm", to_pnm(alpha));
    const std::string at = "cd " + folder.path() + " && ";
    // Each call makes plain.tif anew in the shared folder and overwrites out.tif, so the result is
    // read back before the next call.
    const auto copied = [&](const std::string& making, const char* options) {
        return run_tool(at + making + " && tiffcp " + options + " plain.tif out.tif && cat out.tif");
    };
    // A 16-bit sample is the 8-bit level times 257, whose upper byte is the level again, so those
    // cases must match exactly. For 12 bits the factor is 4095 / 255, about 16.06, and rounding
    // may cost one level, hence the tolerance of 1.
    const struct {
        std::string making;
        const char* options;
        HQUIL colors;
        int32_t tolerance = 0;
        HQUIL alpha = nullptr;
    } cases[] = {
        {"pamdepth 65535 ramp.pgm | pamtotiff -truecolor >plain.tif", "-c packbits -B -r 7", ramp},
        {"pamdepth 65535 ramp.pgm | pamtotiff -truecolor >plain.tif", "-c none -t -w 32 -l 32", ramp},
        {"convert ramp.pgm -depth 12 plain.tif", "-c none -B -r 3", ramp, 1},
        {"convert ramp.pgm -depth 12 plain.tif", "-c packbits", ramp, 1},
        {"convert photo.ppm alpha.pgm -alpha off -compose CopyOpacity -composite plain.tif", "-c packbits -B", photo, 0,
         alpha},
        {"convert photo.ppm alpha.pgm -alpha off -compose CopyOpacity -composite plain.tif", "-c none -p separate",
         photo, 0, alpha},
    };
    for (const auto& [making, options, colors, tolerance, expected_alpha] : cases) {
        SCOPED_TRACE(making + " then " + options);
        const image loaded = load_whole_page(copied(making, options));
        EXPECT_LE(largest_difference(colors_of(loaded), colors_of(colors)), tolerance);
        // Cases without an alpha image leave this handle null and compare the colours alone.
        if (expected_alpha) {
            EXPECT_EQ(alpha_of(loaded), pixels_of(expected_alpha));
        }
    }

    // Inks are kept as they are: those of its plain contiguous strip.
    const std::string inks = "convert photo.ppm -colorspace CMYK plain.tif";
    // -r 1000 exceeds the 20 rows, so the first strip is the whole page: 31 * 20 * 4 = 2480 bytes.
    const byte_vector plain = strip_of(copied(inks, "-c none -p contig -r 1000"));
    values expected(plain.size() / 4);
    // Cyan goes into the low byte and black into the high one. Black is made unsigned before its
    // shift, since 24 places could push an int into its sign bit.
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = plain[4 * i] | plain[4 * i + 1] << 8 | plain[4 * i + 2] << 16 | uint32_t{plain[4 * i + 3]} << 24;
    for (const char* options : {"-c packbits -B -r 5", "-c none -p separate"})
        EXPECT_EQ(pixels_of(load_whole_page(copied(inks, options))).values, expected) << options;
}

// The pages are made by ImageMagick from sRGB pictures, and it reads them back as we should.
TEST(TiffAndLibtiff, CielabPagesShowWhatImagemagickShows) {
    // The grey picture holds each of the 256 levels once, from 0 up to 63 * 4 + 3 = 255.
    const image photo = photo_image(40, 30),
                grays = make_image(64, 4, 24, [](int32_t x, int32_t y) { return (x * 4 + y) * 0x010101U; });
    for (const HQUIL source : {HQUIL(photo), HQUIL(grays)}) {
        const byte_vector file =
            run_tool("convert ppm:- -colorspace Lab -depth 8 -compress none tiff:-", to_pnm(source));
        // Without this check the test could pass on an RGB page, for which nothing has to be
        // converted from Lab.
        ASSERT_EQ(pages_of(file).at(0)[tags::photometric], values{8});
        const pixel_grid theirs = colors_of_pnm(run_tool("convert tiff:- -depth 8 ppm:-", file));
        // Both readers round on the way back from Lab, so a difference of up to 2 levels is
        // accepted.
        EXPECT_LE(largest_difference(colors_of(load_bytes(file)), theirs), 2);
    }
}

TEST(TiffAndLibtiff, WeReadItsJpegStripsAndSharedTables) {
    const image photo = photo_image(50, 70), gray = make_image(50, 70, 8, [](int32_t x, int32_t y) { return x + y; });
    // Strip heights are multiples of the height of a coded unit: 16 where the chroma is halved,
    // while 8 is enough for grey and for RGB, which the r option keeps. The 70 rows leave a last
    // strip of 6 rows at -r 16 and -r 8, and one of 22 at -r 24.
    const std::pair<HQUIL, const char*> cases[] = {{photo, "-c jpeg:95 -r 16"},
                                                   {photo, "-c jpeg:95:r -r 8"},
                                                   {photo, "-c jpeg:95 -t -w 32 -l 32"},
                                                   {gray, "-c jpeg -r 24"}};
    for (const auto& [source, options] : cases) {
        // JPEG does not keep exact levels, so a largest difference takes the place of equality.
        EXPECT_LE(largest_difference(colors_of(load_whole_page(copied_by_libtiff(source, options))), colors_of(source)),
                  16)
            << options;
    }
}

TEST(TiffAndLibtiff, ItReadsWhatWeWrite) {
    // These stay set for the whole test; the tile sides matter once the layout option in the table
    // below asks for tiles.
    const scoped_control strips(QM_CONTROL_TIFF_STRIP_COUNT, 3), width(QM_CONTROL_TIFF_TILE_WIDTH, 32),
        height(QM_CONTROL_TIFF_TILE_HEIGHT, 16);
    const std::pair<int32_t, int32_t> options[] = {{QM_CONTROL_TIFF_BIG_ENDIAN, 1},
                                                   {QM_CONTROL_TIFF_PLANAR, 1},
                                                   {QM_CONTROL_TIFF_FILL_ORDER, 2},
                                                   {QM_CONTROL_TIFF_LAYOUT, QM_TIFF_LAYOUT_TILES_BY_SIZE}};
    for (const form kind : {run_lists, form(4), form(8), form(24)}) {
        const image source = noise_image(75, 20, kind);
        for (const int32_t compression : compressions_of(QM_FORMAT_TIFF, kind.bits)) {
            for (const auto& [code, value] : options) {
                // JPEG would not stay within the limit used here; its pages are compared with a
                // wider one in a test of their own.
                if (compression == QM_COMPRESSION_JPEG) continue;
                const scoped_control option(code, value);
                // The limit below is a comparison used as a number: 1 for 4-bit pages and 0 for
                // the others. A level of 255 is stored as 255 * 256 = 65280, and 65280 / 257 gives
                // 254.
                const pixel_grid theirs = read_by_libtiff(save_bytes(source, tiff_with(compression)));

                // Our colour maps hold each level times 256, which it scales as if it were 257.
                EXPECT_LE(largest_difference(theirs, colors_of(source)), kind.bits == 4)
                    << kind << ", compression " << compression << ", control " << code;
            }
        }
    }
}

// Its plain contiguous strip of what we wrote is the one we write. It gathers the planes of a compressed strip only
// when the strip holds one row.
TEST(TiffAndLibtiff, ItReadsOurDeeperSamplesAlphaAndInks) {
    const scoped_control width(QM_CONTROL_TIFF_TILE_WIDTH, 32), height(QM_CONTROL_TIFF_TILE_HEIGHT, 16);
    const image gray = noise_image(45, 20, gray16), inks = noise_image(45, 20, cmyk),
                translucent = noise_image(45, 20, 24);
    QM_image_alpha_set(translucent, noise_image(45, 20, 8, 3).release());
    const std::pair<int32_t, int32_t> options[] = {{QM_CONTROL_TIFF_BIG_ENDIAN, 1},
                                                   {QM_CONTROL_TIFF_PLANAR, 1},
                                                   {QM_CONTROL_TIFF_LAYOUT, QM_TIFF_LAYOUT_TILES_BY_SIZE}};
    for (const HQUIL source : {HQUIL(gray), HQUIL(inks), HQUIL(translucent)}) {
        // Saved before any of the options below is set, so this is the contiguous strip to which
        // the other forms are brought back.
        const byte_vector plain = strip_of(save_bytes(source, tiff_with(QM_COMPRESSION_NONE)));
        for (const int32_t compression : {QM_COMPRESSION_NONE, QM_COMPRESSION_PACKBITS}) {
            for (const auto& [code, value] : options) {
                // The tile cutter takes no 32-bit rows.
                if (source == inks && code == QM_CONTROL_TIFF_LAYOUT) continue;
                // 20 strips for 20 rows make one row per strip, which tiffcp needs here to gather
                // compressed planes.
                const scoped_control option(code, value), strips(QM_CONTROL_TIFF_STRIP_COUNT, 20);
                // -s undoes the tiles, -p contig joins the planes, -L gives 16-bit samples the
                // byte order of the reference, and -r 1000 yields a single strip. Leave one out
                // and the bytes may differ although the picture is right.
                const byte_vector theirs = through("tiffcp -c none -p contig -s -L -r 1000 in out",
                                                   save_bytes(source, tiff_with(compression)));
                EXPECT_EQ(strip_of(theirs), plain) << "compression " << compression << ", control " << code;
            }
        }
    }
}

// A plain 32-bit image holds blue, green, red and a byte of no colour, as a screen or a clipboard bitmap does. Its
// pages show the colours of the 24-bit image, also when inserted into a file; as Separated pages they are that image's.
TEST(TiffAndLibtiff, ItShowsTheColoursOfOurPlain32BitImages) {
    values colors = pixels_of(noise_image(45, 20, 24)).values;
    colors[0] = 0x8D0008;
    values padded = colors;
    // 0xA5 fills the byte that has no colour. If it were taken for alpha or ink, the page would no
    // longer show the colours of the 24-bit image.
    for (uint32_t& value : padded) value |= 0xA5000000;
    const image shown = make_image(45, 20, 24, colors), plain = make_image(45, 20, 32, padded);

    // The tile cutter takes no 32-bit rows.
    const std::pair<int32_t, int32_t> options[] = {{QM_CONTROL_TIFF_BIG_ENDIAN, 0},
                                                   {QM_CONTROL_TIFF_BIG_ENDIAN, 1},
                                                   {QM_CONTROL_TIFF_PLANAR, 1},
                                                   {QM_CONTROL_TIFF_FILL_ORDER, 2}};
    const temporary_folder folder;
    const std::string name = folder / "pages.tif";
    // Saving twice under one name makes a file of two pages, since a save adds to an existing TIFF
    // file.
    for (int32_t page = 0; page < 2; ++page)
        ASSERT_OK(QM_save_file(shown, name.c_str(), tiff_with(QM_COMPRESSION_NONE)));
    for (const int32_t compression : compressions_of(QM_FORMAT_TIFF, 32)) {
        for (const auto& [code, value] : options) {
            const scoped_control option(code, value);
            EXPECT_EQ(read_by_libtiff(save_bytes(plain, tiff_with(compression))), colors_of(shown))
                << "compression " << compression << ", control " << code;
        }
        // The new page goes in as page 2 counted from 1, which read_by_libtiff calls page 1 as it
        // counts from 0. The file grows with each compression, and the newest page is at that
        // place each time.
        ASSERT_OK(QM_fltr_save_file(plain, name.c_str(), tiff_with(compression), 2, 0));
        EXPECT_EQ(read_by_libtiff(read_file(name), 1), colors_of(shown)) << "inserted, compression " << compression;
    }

    // Whole files are compared below, so the time written into them has to be the same.
    const fixed_time time;
    const scoped_control separated(QM_CONTROL_TIFF_PHOTOMETRIC, 5);
    for (const int32_t planar : {0, 1}) {
        const scoped_control planes(QM_CONTROL_TIFF_PLANAR, planar);
        for (const int32_t compression : compressions_of(QM_FORMAT_TIFF, 32))
            EXPECT_EQ(save_bytes(plain, tiff_with(compression)), save_bytes(shown, tiff_with(compression)))
                << "planes " << planar << ", compression " << compression;
    }
}

// Its programs warn of tiles whose sides are not multiples of 16. Its PDF maker takes ours, and Ghostscript shows the
// page at the size of its pixels.
TEST(TiffAndLibtiff, ItTakesOurTilesByCount) {
    const image photo = photo_image(100, 50);
    // At 72 pixels per inch a pixel is one PDF point, and -r72 draws one pixel per point, so the
    // page comes back as 100 by 50.
    QM_image_resolution_set(photo, 72, 1, 72, 1, QM_UNIT_INCH);
    const scoped_control layout(QM_CONTROL_TIFF_LAYOUT, QM_TIFF_LAYOUT_TILES_BY_COUNT),
        across(QM_CONTROL_TIFF_TILES_ACROSS, 3), down(QM_CONTROL_TIFF_TILES_DOWN, 2);
    const byte_vector file = save_bytes(photo, tiff_with(QM_COMPRESSION_NONE));
    const tiff_page page = pages_of(file).at(0);
    // 100 / 3 rounds up to 34 and then to 48, the next multiple of 16; 50 / 2 = 25 becomes 32.
    // Three by two such tiles are still needed to cover the page, hence the 6 offsets.
    EXPECT_EQ((std::vector{page[tags::tile_width], page[tags::tile_length]}), (std::vector<values>{{48}, {32}}));
    EXPECT_EQ(page[tags::tile_offsets].size(), 6U);

    // Just the error stream goes into out, so an empty result means that there was no complaint.
    // -D makes tiffinfo decode the image data as well as list the tags.
    EXPECT_EQ(through("tiffinfo -D in 2>out >/dev/null", file), byte_vector());
    EXPECT_EQ(read_by_libtiff(file), colors_of(photo));
    const byte_vector shown = through(
        "tiff2pdf -o page.pdf in && gs -q -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r72 -sOutputFile=out page.pdf", file);
    EXPECT_EQ(colors_of_pnm(shown), colors_of(photo));
}

// A caller that stops after 40 rows of 100 gets a page of 40, which libtiff reads whole and without complaint. Rows
// are asked for again for each plane, so with planes they may run out only in a later one.
TEST(TiffAndLibtiff, ItReadsAPageWhoseRowsRanOut) {
    // The first supply announces 100 rows and has 40. The second delivers the first plane in full
    // and 40 rows for each plane after it, so the page must become shorter after a whole plane has
    // already been taken.
    const struct {
        const char* name;
        row_supply supply;
    } cases[] = {{"grey", {40, 0, 100}},
                 {"planes", {.rows = 100, .height = 100, .bits = 24, .rows_in_later_planes = 40}}};
    const scoped_control planar(QM_CONTROL_TIFF_PLANAR, 1);
    // With one strip the rows run out inside it. With three strips for 100 rows, row 40 falls in
    // the second, and the third gets no row of that plane.
    for (const int32_t strips : {1, 3}) {
        for (const int32_t compression : {QM_COMPRESSION_NONE, QM_COMPRESSION_PACKBITS}) {
            for (const auto& [name, supply] : cases) {
                SCOPED_TRACE(testing::Message() << name << ", " << strips << " strips, compression " << compression);
                const scoped_control count(QM_CONTROL_TIFF_STRIP_COUNT, strips);
                // Saves through a fresh copy, because a supply remembers the last row asked for
                // and would take a second save for a later plane.
                const byte_vector file = row_supply{supply}.save(tiff_with(compression));
                EXPECT_EQ(through("tiffinfo -D in 2>out >/dev/null", file), byte_vector());
                const pixel_grid theirs = read_by_libtiff(file);
                EXPECT_EQ(theirs, colors_of(make_image(4, 40, 24, [](int32_t, int32_t y) { return y * 0x010101U; })));
            }
        }
    }
}

TEST(TiffAndLibtiff, ItReadsOurJpegAndFaxPages) {
    const image photo = photo_image(48, 32);
    const scoped_control quality(QM_CONTROL_JPEG_QUALITY, 95);
    for (const int32_t new_style : {1, 0}) {
        const scoped_control style(QM_CONTROL_TIFF_NEW_JPEG, new_style);
        // tiff2rgba turns the YCbCr samples into RGB before tifftopnm reads them, and -n leaves
        // the alpha out of its result.
        const byte_vector colors = through("tiff2rgba -n -c none in plain && tifftopnm plain >out",
                                           save_bytes(photo, tiff_with(QM_COMPRESSION_JPEG)));
        EXPECT_LE(largest_difference(colors_of_pnm(colors), colors_of(photo)), 14) << new_style;
    }

    // Tiles that overhang the page: the last row and column keep their colour.
    const image edged = photo_image(33, 17), flat = make_image(33, 17, 24, [](int32_t, int32_t) { return 0xC03020U; });
    const scoped_control tiles(QM_CONTROL_TIFF_LAYOUT, QM_TIFF_LAYOUT_TILES_BY_SIZE),
        width(QM_CONTROL_TIFF_TILE_WIDTH, 16), height(QM_CONTROL_TIFF_TILE_HEIGHT, 16);
    // 33 by 17 is one more than whole tiles of 16 both ways, so the last tiles hold a single true
    // column or row. JPEG codes whole blocks, and a filling unlike the edge would bleed into it;
    // in the flat picture such a change has no detail to hide behind.
    for (const HQUIL source : {HQUIL(edged), HQUIL(flat)}) {
        const byte_vector colors = through("tiff2rgba -c none in plain && tifftopnm plain >out",
                                           save_bytes(source, tiff_with(QM_COMPRESSION_JPEG)));
        EXPECT_LE(largest_difference(colors_of_pnm(colors), colors_of(source)), 14) << "tiles";
    }

    // 1728 pixels across at 204 by 196 per inch is the line of a standard fax page in fine
    // resolution.
    const image fax = noise_image(1728, 5, 1);
    QM_image_resolution_set(fax, 204, 1, 196, 1, QM_UNIT_INCH);
    const scoped_control class_f(QM_CONTROL_TIFF_CLASS_F, 1);
    for (const int32_t compression : {QM_COMPRESSION_G3, QM_COMPRESSION_G3_2D})
        EXPECT_EQ(read_by_libtiff(save_bytes(fax, tiff_with(compression))), colors_of(fax));
}

TEST(TiffAndLibtiff, Group4StripsAreTheSameBytes) {
    // The square makes the runs shorter towards the right, and the term with y moves their edges
    // from row to row, so the coder meets runs of many lengths and shifts.
    const image page =
        make_image(700, 90, run_lists, [](int32_t x, int32_t y) { return (x * x / 97 + y * 3) / 41 % 2; });
    const byte_vector ours = save_bytes(page, tiff_with(QM_COMPRESSION_G4));
    // Goes by way of an uncompressed copy, so that libtiff codes the strip from the pixels.
    EXPECT_EQ(strip_of(ours), strip_of(through("tiffcp -c none in plain && tiffcp -c g4 plain out", ours)));
}

TEST(TiffAndLibtiff, ItFollowsOurEditsOfItsFiles) {
    const temporary_folder folder;
    const std::string name = folder / "pages.tif";
    write_file(name, through("tiffcp -B in in in out", copied_by_libtiff(noise_image(1, 1, 1), "-c g4")));
    const image added = noise_image(9, 9, 8);
    // These calls count pages from 1. With x for an old page and a for the added one, the file
    // becomes x a x x here, x x x a after the swap of 2 and 4, and x x a after the deletion, so
    // the new page is number 2 counted from 0.
    ASSERT_OK(QM_fltr_save_file(added, name.c_str(), tiff_with(QM_COMPRESSION_PACKBITS), 2, 0));
    ASSERT_OK(QM_fltr_pageswap_file(name.c_str(), 0, 2, 4));
    ASSERT_OK(QM_fltr_pagedelete_file(name.c_str(), 0, 1, 1));
    EXPECT_EQ(read_by_libtiff(read_file(name), 2), colors_of(added));
    EXPECT_EQ(pages_of(through("tiffcp in out", read_file(name))).size(), 3U);
}

/// Each page's width and PageNumber as libtiff's tiffinfo lists them.
std::vector<std::pair<int32_t, std::string>> listed_pages(const std::string& name) {
    const byte_vector listing = run_tool("tiffinfo " + name + " 2>/dev/null");
    std::istringstream lines(std::string(listing.begin(), listing.end()));
    std::vector<std::pair<int32_t, std::string>> found;
    for (std::string line; std::getline(lines, line);) {
        // A width line opens a new page and a page number line completes it, so the width must be
        // listed first. stoi stops at the blank after the number, where more text may follow on
        // the line. Both labels are 13 characters long, and a page without a number keeps an empty
        // string.
        if (const size_t at = line.find("Image Width: "); at != std::string::npos)
            found.emplace_back(std::stoi(line.substr(at + 13)), "");
        if (const size_t at = line.find("Page Number: "); at != std::string::npos && !found.empty())
            found.back().second = line.substr(at + 13);
    }
    return found;
}

/// Pages are told apart by their width. Edits count pages from 0; a replacement's value is its new page's width.
TEST(TiffAndLibtiff, PageNumbersFollowEveryEditInBothForms) {
    enum kind { insert, replace, swap, erase };
    struct edit {
        // The value depends on the kind: the new page's width for insert and replace, the other
        // page for swap, and the number of pages for erase.
        kind what;
        int32_t page, value;
    };
    // The first series leads from 1 2 3 4 to 5 1 2 3 4, then 3 1 2 5 4, 3 2 5 4 and 3 2 6 4. The
    // last series ends with a single page, which the others never come down to.
    const std::vector<edit> series[] = {
        {{insert, 0, 5}, {swap, 0, 3}, {erase, 1, 1}, {replace, 2, 6}},
        {{swap, 1, 2}, {replace, 0, 5}, {erase, 3, 1}, {insert, 1, 6}},
        {{erase, 0, 2}, {insert, 2, 5}, {replace, 1, 6}, {swap, 0, 2}},
        {{replace, 3, 5}, {erase, 0, 1}, {swap, 2, 0}, {insert, 3, 6}, {erase, 1, 3}},
    };
    const auto page_of_width = [](int32_t width) { return noise_image(width, 3, run_lists, width); };
    const uint32_t group4 = tiff_with(QM_COMPRESSION_G4);
    const temporary_folder folder;
    const std::string name = folder / "pages.tif";

    // These functions count pages from 1, so the numbers of the steps are shifted by one. An
    // insertion one past the last page, as in the fourth series, appends.
    const auto by_name = [&](const edit& step) {
        switch (step.what) {
            case insert: return QM_fltr_save_file(page_of_width(step.value), name.c_str(), group4, step.page + 1, 0);
            case replace:
                return QM_fltr_save_file(page_of_width(step.value), name.c_str(), group4, step.page + 1, 0) +
                       QM_fltr_pagedelete_file(name.c_str(), 0, step.page + 2, 1);
            case swap: return QM_fltr_pageswap_file(name.c_str(), 0, step.page + 1, step.value + 1);
            case erase: return QM_fltr_pagedelete_file(name.c_str(), 0, step.page + 1, step.value);
        }
        return -1;
    };
    HQUIL_MPI pages = nullptr;
    ASSERT_OK(QM_mpi_create(&pages, 0));
    // These functions count pages from 0, so the steps pass unchanged.
    const auto attached = [&](const edit& step) {
        switch (step.what) {
            case insert:
            case replace:
                // Setting the count to 0 first drops what an earlier step left in the object. It
                // then gets just enough places for the new page to have the index that it will
                // have in the file.
                QM_mpi_page_count_set(pages, 0);
                QM_mpi_page_count_set(pages, step.page + 1);
                QM_mpi_page_set(pages, step.page, page_of_width(step.value).release());
                // Writes one page from that index; the last argument tells a replacement from an
                // insertion.
                return QM_mpf_page_save(pages, step.page, 1, QM_COMPRESSION_G4, step.what == replace);
            case swap: return QM_mpf_page_swap(pages, step.page, step.value);
            case erase: return QM_mpf_page_delete(pages, step.page, step.value);
        }
        return -1;
    };

    for (const bool is_attached : {false, true}) {
        for (const std::vector<edit>& steps : series) {
            SCOPED_TRACE(is_attached ? "attached" : "by name");
            // Saving adds to an existing file, so the one left by the previous series has to go
            // before the four starting pages are written.
            std::filesystem::remove(name);
            codes model{1, 2, 3, 4};
            for (const int32_t width : model) ASSERT_OK(QM_save_file(page_of_width(width), name.c_str(), group4));
            if (is_attached) {
                ASSERT_OK(QM_mpi_file_open(name.c_str(), pages, QM_FORMAT_TIFF, QM_MPI_READ_WRITE));
            }

            for (size_t done = 0; done < steps.size(); ++done) {
                const edit& step = steps[done];
                ASSERT_OK(is_attached ? attached(step) : by_name(step)) << "edit " << done;
                if (step.what == swap) {
                    std::swap(model[step.page], model[step.value]);
                } else {
                    // An erase takes away as many pages as its value says, a replacement one and
                    // an insertion none. What is new then goes to the same place in both remaining
                    // cases, so they share the code.
                    const int32_t gone = step.what == erase ? step.value : step.what == replace;
                    model.erase(model.begin() + step.page, model.begin() + step.page + gone);
                    if (step.what != erase) model.insert(model.begin() + step.page, step.value);
                }

                std::vector<std::pair<int32_t, std::string>> expected;
                // tiffinfo prints the index and the total, so five pages read 0-5 to 4-5. Pages
                // that an edit did not touch must show the new total too, or the comparison fails.
                for (size_t page = 0; page < model.size(); ++page)
                    expected.emplace_back(model[page], std::to_string(page) + "-" + std::to_string(model.size()));
                ASSERT_EQ(listed_pages(name), expected) << "after edit " << done;
            }
            // Gives up the file before the next round removes it.
            QM_mpi_close(pages);
        }
    }
    QM_mpi_delete(pages);
}

/// Pages are told apart by their width, in every compression of one bit, with the directory on either side of the data.
TEST(TiffAndLibtiff, ItReadsEveryStateOfALongSeriesOfEdits) {
    const temporary_folder folder;
    const std::string name = folder / "pages.tif";
    // The width is the seed as well, so the same page can be made again for the comparison at the
    // end and need not be kept.
    const auto page_of_width = [](int32_t width) { return noise_image(width, 3, run_lists, width); };
    HQUIL_MPI pages = nullptr;
    ASSERT_OK(QM_mpi_create(&pages, 0));
    // The file does not exist yet, so it starts without pages, like the model.
    ASSERT_OK(QM_mpi_file_open(name.c_str(), pages, QM_FORMAT_TIFF, QM_MPI_READ_WRITE));

    codes model;
    // A fixed seed and a plain remainder give the same edits in each run and with any standard
    // library, which the standard's distributions do not promise. Another draw added between the
    // others changes the whole series after it.
    std::mt19937 random(2);
    const auto below = [&](size_t end) { return static_cast<int32_t>(random() % end); };
    // The width is also the number of the edit, so no two pages added have the same width and the
    // model can tell them apart.
    for (int32_t width = 1; width <= 90; ++width) {
        // Inserts, replacements, swaps and deletions, of which the first are twice as frequent as the others.
        const int32_t edit = model.empty() ? 0 : below(5), place = below(model.size() + (edit < 2));
        // 0 and 1 insert, and the place may then be one past the last page; 2 replaces, 3 swaps
        // and 4 deletes, each on a page that exists. A file without pages gets an insertion at 0.
        if (edit < 3) {
            // The file is big-endian, whatever the option says when pages are added.
            const scoped_control order(QM_CONTROL_TIFF_DIRECTORY_LAST, below(2)),
                byte_order(QM_CONTROL_TIFF_BIG_ENDIAN, model.empty());
            const bool replaces = edit == 2;
            QM_mpi_page_count_set(pages, 0);
            QM_mpi_page_count_set(pages, place + 1);
            QM_mpi_page_set(pages, place, page_of_width(width).release());
            ASSERT_OK(QM_mpf_page_save(pages, place, 1, below(6), replaces));
            // The erase removes one page or, for an insertion, an empty range. Either way it
            // returns the place where the new width belongs.
            model.insert(model.erase(model.begin() + place, model.begin() + place + replaces), width);
        } else if (edit == 3) {
            // This may be the same page again; a swap of a page with itself must succeed and
            // change nothing.
            const int32_t other = below(model.size());
            ASSERT_OK(QM_mpf_page_swap(pages, place, other));
            std::swap(model[place], model[other]);
        } else {
            ASSERT_OK(QM_mpf_page_delete(pages, place, 1));
            model.erase(model.begin() + place);
        }

        // Checks after every 15th edit, six times in all, unless no page is left at that moment.
        if (width % 15 != 0 || model.empty()) continue;
        codes found;
        // tiffcp has to follow the chain and decode the pages to copy them, so the widths found
        // are those of the pages that libtiff reached.
        for (const tiff_page& page : pages_of(through("tiffcp in out", read_file(name))))
            found.push_back(static_cast<int32_t>(page[tags::width][0]));
        ASSERT_EQ(found, model) << "after edit " << width;
    }
    // Makes sure that the series leaves enough pages for the checks below to mean something.
    ASSERT_GE(model.size(), 10U);
    // The big-endian option was on only while the file had no pages, so the pages added later had
    // to follow the byte order of the file.
    EXPECT_EQ(read_file(name).at(0), 'M');
    for (size_t page = 0; page < model.size(); ++page) {
        EXPECT_EQ(read_by_libtiff(read_file(name), static_cast<int32_t>(page)), colors_of(page_of_width(model[page])))
            << "page " << page;
    }
    QM_mpi_delete(pages);
}

}  // namespace
}  // namespace qm::test
