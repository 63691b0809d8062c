/*
 * Saves images as TIFF and checks the outcome in two ways: by taking the file apart into directory
 * fields and strip bytes, and by loading it again and comparing pixels. Controls are scoped
 * objects that change how later saves lay out the file, so one declared in the middle of a test
 * affects the checks below it until its block ends. Refused saves are judged by their error code
 * and by the file staying empty.
 */
#include "formats/tiff/fixtures.hpp"
#include "support/options.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

constexpr uint32_t plain = tiff_with(QM_COMPRESSION_NONE);

// at(0) fails loudly when the save produced no page, instead of reading past the end of an empty
// list.
tiff_page saved_page(HQUIL source, uint32_t format = plain) { return pages_of(save_bytes(source, format)).at(0); }

TEST(TiffWriter, EveryLayoutReadsBackTheSame) {
    // Pages carry a date and time, so the clock has to stand still for saves made one after
    // another to agree.
    const fixed_time time;
    // Eleven rows in three strips make 4, 4 and 3. Neither 37 nor 11 is a multiple of the tile
    // sizes 13 and 5, which come into play with the tile layout below.
    const scoped_control strips(QM_CONTROL_TIFF_STRIP_COUNT, 3), tile_width(QM_CONTROL_TIFF_TILE_WIDTH, 13),
        tile_height(QM_CONTROL_TIFF_TILE_HEIGHT, 5);
    const std::pair<int32_t, int32_t> options[] = {
        {QM_CONTROL_TIFF_BIG_ENDIAN, 1},  {QM_CONTROL_TIFF_FILL_ORDER, 2},
        {QM_CONTROL_TIFF_PLANAR, 1},      {QM_CONTROL_TIFF_DIRECTORY_LAST, 1},
        {QM_CONTROL_TIFF_PHOTOMETRIC, 1}, {QM_CONTROL_TIFF_LAYOUT, QM_TIFF_LAYOUT_TILES_BY_SIZE}};
    for (const form kind : {form(1), run_lists, form(4), form(8), form(24)}) {
        const image source = noise_image(37, 11, kind);
        for (const int32_t compression : compressions_of(QM_FORMAT_TIFF, kind.bits)) {
            // JPEG is lossy, so equal colours cannot be expected after reading back.
            if (compression == QM_COMPRESSION_JPEG) continue;
            expect_every_save_form_agrees(source, tiff_with(compression));
            for (const auto& [code, value] : options) {
                SCOPED_TRACE(testing::Message() << kind << ", compression " << compression << ", control " << code);
                const scoped_control option(code, value);
                // One of the options writes tiles, and an ordinary load would return a single
                // tile, so the whole page is put together here.
                EXPECT_EQ(colors_of(load_whole_page(save_bytes(source, tiff_with(compression)))), colors_of(source));
            }
        }
    }
}

TEST(TiffWriter, BitonalPagesFollowThePaletteAndTheOption) {
    // With option 0 a black and white page is stored as white is zero, so a palette that starts
    // with black has its bits inverted to 0xF0. With option 1 the roles are swapped. Red is
    // neither black nor white, so that page gets a colour map, photometric 3, and keeps its bits.
    const struct {
        values palette;
        int32_t option;
        uint32_t photometric;
        uint8_t stored;
    } cases[] = {{{0xFFFFFF, 0}, 0, 0, 0x0F},
                 {{0, 0xFFFFFF}, 0, 0, 0xF0},
                 {{0, 0xFFFFFF}, 1, 1, 0x0F},
                 {{0xFFFFFF, 0}, 1, 1, 0xF0},
                 {{0xFF0000, 0}, 0, 3, 0x0F}};
    for (const auto& [palette, option, photometric, stored] : cases) {
        // The left four pixels are 0 and the right four are 1, which makes 0x0F when the bits are
        // stored unchanged.
        const image source = make_image(8, 1, 1, [](int32_t x, int32_t) { return x / 4; });
        set_palette(source, palette);
        const scoped_control choice(QM_CONTROL_TIFF_PHOTOMETRIC, option);
        EXPECT_EQ(saved_page(source)[tags::photometric], values{photometric});
        EXPECT_EQ(strip_of(save_bytes(source, plain)), byte_vector{stored});
        EXPECT_EQ(colors_of(load_bytes(save_bytes(source, tiff_with(QM_COMPRESSION_G4)))), colors_of(source));
    }
}

TEST(TiffWriter, SamplesFollowDepthAlphaAndOptions) {
    const image translucent = make_image(1, 1, 24, values{0x102030});
    // release hands the alpha image over, so the temporary no longer frees it.
    QM_image_alpha_set(translucent, make_image(1, 1, 8, values{7}).release());
    EXPECT_EQ(strip_of(save_bytes(translucent, plain)), (byte_vector{0x10, 0x20, 0x30, 7}));
    // Value 2 marks the extra sample as alpha that the colours have not been multiplied by.
    EXPECT_EQ(saved_page(translucent)[tags::extra_samples], values{2});

    const image inks = make_image(1, 1, cmyk, values{0x04030201});
    // Inks are saved as RGB unless the option asks otherwise: 255 - 1 - 4 = 250, and likewise 249
    // and 248.
    EXPECT_EQ(strip_of(save_bytes(inks, plain)), (byte_vector{250, 249, 248}));

    const image deep = make_image(1, 1, gray16, values{0x0123});
    // The mask says that 12 bits are significant, so 0x123 is moved up to 0x1230 and stored low
    // byte first.
    QPb_DIB_blue_mask_set(QPb_DIB_pointer_get(deep), 0x0FFF);
    EXPECT_EQ(strip_of(save_bytes(deep, plain)), (byte_vector{0x30, 0x12}));
    EXPECT_EQ(strip_of(save_bytes(make_image(1, 1, 16, values{0x0123}), plain)), (byte_vector{0x23, 0x01}));

    const image indexed = make_image(1, 1, 8, values{1});
    set_palette(indexed, {0, 0x112233});
    const values map = saved_page(indexed)[tags::color_map];
    // The map holds 256 reds, then 256 greens, then 256 blues, so entry 1 is found at 1, 257 and
    // 513. Levels are widened by 256: 0x11 becomes 0x1100.
    EXPECT_EQ((values{map.at(1), map.at(257), map.at(513)}), (values{0x1100, 0x2200, 0x3300}));

    // These three hold for the rest of the test. Photometric 5 keeps inks as they are and turns
    // the translucent RGB pixel into four inks plus alpha, hence 5 samples. The indexed page still
    // becomes grey.
    const scoped_control as_gray(QM_CONTROL_TIFF_PALETTE_AS_GRAY, 1), separated(QM_CONTROL_TIFF_PHOTOMETRIC, 5),
        planes(QM_CONTROL_TIFF_PLANAR, 1);
    EXPECT_EQ(saved_page(indexed)[tags::photometric], values{1});
    EXPECT_EQ(pixels_of(load_bytes(save_bytes(inks, plain))), pixels_of(inks));
    EXPECT_EQ(saved_page(translucent)[tags::samples], values{5});
    EXPECT_EQ(alpha_of(load_bytes(save_bytes(translucent, tiff_with(QM_COMPRESSION_PACKBITS)))).values, values{7});
}

TEST(TiffWriter, PackbitsHasItsFixedPackets) {
    const auto packed = [](const values& row) {
        return strip_of(
            save_bytes(make_image(static_cast<int32_t>(row.size()), 1, 8, row), tiff_with(QM_COMPRESSION_PACKBITS)));
    };
    // A repeat packet stands for 257 minus its first byte and reaches 128 at most, so 200 nines
    // split into 0x81 for 128 and 0xB9 for 72.
    EXPECT_EQ(packed(values(200, 9)), (byte_vector{0x81, 9, 0xB9, 9}));
    // A pair after a literal joins it, since a packet of its own would save nothing; the literal
    // then ends and 3 starts a new one. Three equal bytes, as in the next check, do become a
    // repeat.
    EXPECT_EQ(packed({1, 2, 2, 3}), (byte_vector{2, 1, 2, 2, 0, 3}));
    EXPECT_EQ(packed({1, 2, 2, 2, 3}), (byte_vector{0, 1, 0xFE, 2, 0, 3}));
}

TEST(TiffWriter, DeclaresOnlyTheStripsAndTilesThatThereAre) {
    const image source = noise_image(10, 10, 24);
    const scoped_control count(QM_CONTROL_TIFF_STRIP_COUNT, 6), size(QM_CONTROL_TIFF_STRIP_SIZE, 100);
    const scoped_control across(QM_CONTROL_TIFF_TILES_ACROSS, 6), down(QM_CONTROL_TIFF_TILES_DOWN, 0);
    // Ten rows in six strips round up to 2 rows each, and those fill only five strips. A row takes
    // 30 bytes, so a strip takes 60.
    EXPECT_EQ(saved_page(source)[tags::strip_sizes], values(5, 60));
    {
        const scoped_control layout(QM_CONTROL_TIFF_LAYOUT, QM_TIFF_LAYOUT_STRIPS_BY_SIZE);
        // A limit of 100 bytes leaves room for three whole rows, 90 bytes, and the last strip
        // holds the one row left.
        EXPECT_EQ(saved_page(source)[tags::strip_sizes], (values{90, 90, 90, 30}));
    }
    const scoped_control layout(QM_CONTROL_TIFF_LAYOUT, QM_TIFF_LAYOUT_TILES_BY_COUNT);
    // Ten pixels over six tiles would be 2 wide, but the side is raised to 16, so one tile covers
    // the page. The count of 0 downwards gives a height of 16 too.
    EXPECT_EQ(saved_page(source)[tags::tile_sizes], values{16 * 16 * 3});
}

TEST(TiffWriter, DescribesThePage) {
    const image source = noise_image(1, 1, 1);
    QM_image_orientation_set(source, 3);
    // TIFF knows inches and centimetres, so other units are converted. 11811 per metre is divided
    // by 39.37 and kept exact as 1181100/3937, which is 300 per inch. 2005 per 10 inches is 200.5
    // and loses its fraction. Stored unit 1 means that there is none.
    const struct {
        uint32_t numerator;
        int32_t unit;
        values stored;
        uint32_t stored_unit;
    } resolutions[] = {{11811, QM_UNIT_METER, {1181100, 3937}, 2},
                       {2005, QM_UNIT_10_INCHES, {200, 1}, 2},
                       {80, QM_UNIT_CENTIMETER, {80, 1}, 3},
                       {3, QM_UNIT_NONE, {3, 1}, 1}};
    for (const auto& [numerator, unit, stored, stored_unit] : resolutions) {
        QM_image_resolution_set(source, 1, 1, numerator, 1, unit);
        EXPECT_EQ(saved_page(source)[tags::y_resolution], stored);
        EXPECT_EQ(saved_page(source)[tags::unit], values{stored_unit});
    }

    const tiff_page page = saved_page(source);
    EXPECT_STREQ(page.text(tags::software).c_str(), "Quillmark Version:  10.01.020");
    // The text depends on the clock, so its length is what is checked.
    EXPECT_EQ(page[tags::date_time].size(), 25U);
    EXPECT_EQ((std::vector{page[tags::artist], page[tags::subfile_type], page[tags::orientation]}),
              (std::vector<values>{{0}, {2}, {3}}));
    EXPECT_EQ(page.fields.count(tags::document_name) + page.fields.count(tags::planar), 0U);
}

TEST(TiffWriter, TakesTagsFromTheCallbacks) {
    // Keys are the tag number plus 10000; for the resolutions, plus 11000 gives the denominator.
    // So 10283 and 11283 make the y resolution 7/8.
    tag_answers answers({{10254, 1}, {10282, 5}, {11282, 6}, {10283, 7}, {11283, 8}, {10296, 3}});
    answers.values[10305] = bytes_of("scanner");
    answers.values[10269] = bytes_of(std::string(300, 'n'));
    // User tags carry raw bytes in little endian. The file is big endian, so the shorts have to be
    // swapped on the way for 1, 2, 3 to come back.
    answers.user_tags = {{40000, QM_TAG_SHORT, {1, 0, 2, 0, 3, 0}}, {270, QM_TAG_ASCII, {'x', 0}}};
    const scoped_control big_endian(QM_CONTROL_TIFF_BIG_ENDIAN, 1);

    const temporary_folder folder;
    ASSERT_OK(QM_save_file(noise_image(1, 1, 1), (folder / "page.tif").c_str(), 0));
    const tiff_page page = pages_of(read_file(folder / "page.tif")).at(0);
    EXPECT_EQ((std::vector{page[tags::subfile_type], page[tags::y_resolution], page[40000], page[270]}),
              (std::vector<values>{{1}, {7, 8}, {1, 2, 3}, {'x', 0}}));
    EXPECT_STREQ(page.text(tags::software).c_str(), "scanner");
    // The name of 300 characters is cut, so the field holds 256 values.
    EXPECT_EQ(page[tags::document_name].size(), 256U);
}

TEST(TiffWriter, ClassFTakesOnlyFaxPages) {
    const scoped_control class_f(QM_CONTROL_TIFF_CLASS_F, 1);
    // Returns -1 when the page is saved, otherwise the number in the first error record, which
    // tells the broken rule. The y resolution is fitted to the unit: 7717 per metre is about 196
    // per inch.
    const auto broken_rule = [](int32_t width, int32_t compression, uint32_t per_unit, int32_t unit) {
        const image source = noise_image(width, 2, 1);
        QM_image_resolution_set(source, per_unit, 1, unit == QM_UNIT_METER ? 7717 : 98, 1, unit);
        return save_errors(source, tiff_with(compression)).empty() ? -1 : stack_records().at(0).first;
    };
    EXPECT_EQ(broken_rule(1728, QM_COMPRESSION_G3, 204, QM_UNIT_INCH), -1);
    EXPECT_EQ(broken_rule(2482, QM_COMPRESSION_G3_2D, 8031, QM_UNIT_METER), -1);
    // From here on, each call departs from the first accepted one in a single argument, so the
    // number returned belongs to that argument: 0 width, 2 compression, 10 unit, 11 resolution.
    EXPECT_EQ(broken_rule(1729, QM_COMPRESSION_G3, 204, QM_UNIT_INCH), 0);
    EXPECT_EQ(broken_rule(1728, QM_COMPRESSION_G4, 204, QM_UNIT_INCH), 2);
    EXPECT_EQ(broken_rule(1728, QM_COMPRESSION_G3, 204, QM_UNIT_NONE), 10);
    EXPECT_EQ(broken_rule(1728, QM_COMPRESSION_G3, 200, QM_UNIT_INCH), 11);
}

TEST(TiffWriter, ARefusalWritesNothing) {
    const auto expect_refused = [](HQUIL source, int32_t compression, int32_t code) {
        open_file file;
        EXPECT_ERROR(QM_save_FD(source, file, 0, 1, tiff_with(compression)), code);
        EXPECT_EQ(file.contents(), byte_vector());
    };
    expect_refused(noise_image(2, 2, 8), QM_COMPRESSION_G4, QM_ERR_COMPRESSION);
    expect_refused(noise_image(2, 2, cmyk), QM_COMPRESSION_JPEG, QM_ERR_COMPRESSION);
    expect_refused(noise_image(2, 2, 8), QM_COMPRESSION_RLE, QM_ERR_COMPRESSION);
    expect_refused(noise_image(2, 2, 8), QM_COMPRESSION_LZW, QM_ERR_TIFF_COMPRESSION);

    const image cropped = noise_image(2, 2, 24);
    QM_image_alpha_set(cropped, noise_image(2, 2, 8).release());
    // Only the bitmap is replaced, after the alpha was attached at a matching size. That leaves a
    // 1 by 1 page with a 2 by 2 alpha.
    QPb_IP_replace_DIB(cropped, QPb_IP_allocate_dest_DIB(cropped, nullptr, 1, 1, 24, QM_STORAGE_PLAIN, 0, 0));
    expect_refused(cropped, QM_COMPRESSION_NONE, QM_ERR_SIZE_MISMATCH);
    {
        // The block takes the tag of type 13 away again, so the last refusal is due to the layout
        // alone.
        tag_answers answers;
        answers.user_tags = {{40000, 13, {1}}};
        expect_refused(noise_image(2, 2, 8), QM_COMPRESSION_NONE, QM_ERR_NO_MEMORY);
    }
    const scoped_control layout(QM_CONTROL_TIFF_LAYOUT, 2);
    expect_refused(noise_image(2, 2, 8), QM_COMPRESSION_NONE, QM_ERR_OPTION);
}

TEST(TiffWriter, NeverPassesACutFileAsSaved) {
    // With the directory before or after the pixel data, a short buffer cuts off a different part
    // of the file.
    for (const int32_t directory_last : {0, 1}) {
        const scoped_control order(QM_CONTROL_TIFF_DIRECTORY_LAST, directory_last);
        for (const int32_t compression : {QM_COMPRESSION_NONE, QM_COMPRESSION_G4})
            expect_short_buffers_fail(noise_image(20, 4, 1), tiff_with(compression));
    }
}

TEST(TiffWriter, APageEndsWhereTheCallersRowsDo) {
    // Ten rows make strips of 4, 4 and 2 rows when three are asked for.
    const struct {
        int32_t strips_asked, rows;
        size_t strips;
    } cases[] = {{1, 4, 1}, {3, 4, 1}, {3, 6, 2}, {3, 9, 3}};
    for (const int32_t compression : {QM_COMPRESSION_NONE, QM_COMPRESSION_PACKBITS}) {
        for (const auto& [strips_asked, rows, strips] : cases) {
            SCOPED_TRACE(testing::Message()
                         << "compression " << compression << ", " << rows << " rows in " << strips_asked << " strips");
            const scoped_control count(QM_CONTROL_TIFF_STRIP_COUNT, strips_asked);
            const byte_vector file = row_supply{rows}.save(tiff_with(compression));
            EXPECT_EQ(errors(), codes{});
            const tiff_page page = pages_of(file).at(0);
            EXPECT_EQ(page[tags::length], values{static_cast<uint32_t>(rows)});
            EXPECT_EQ(page[tags::strip_offsets].size(), strips);
            EXPECT_EQ(page[tags::strip_sizes].size(), strips);
            EXPECT_EQ(pixels_of(load_bytes(file)),
                      pixels_of(make_image(4, rows, 8, [](int32_t, int32_t y) { return static_cast<uint32_t>(y); })));
        }
    }
    // Without a single row there is no page to write, so this is an error and not an empty file.
    row_supply{0}.save();
    EXPECT_EQ(errors(), codes{QM_ERR_PIXELS_WRITE});

    QM_util_CutHeight_set(1);
    // The cast gives both list elements the same type, which the loop needs to deduce its list.
    // Either status ends the page at four rows while the cut is switched on.
    for (const int32_t status : {0, int32_t{QM_NO_MORE_ROWS}})
        EXPECT_EQ(load_bytes(row_supply{4, status}.save()).height(), 4);
    QM_util_CutHeight_set(0);

    // A status that the caller makes up comes back unchanged as the error code.
    row_supply{4, -77}.save();
    EXPECT_EQ(errors(), codes{-77});

    const scoped_control layout(QM_CONTROL_TIFF_LAYOUT, QM_TIFF_LAYOUT_TILES_BY_SIZE),
        width(QM_CONTROL_TIFF_TILE_WIDTH, 3), height(QM_CONTROL_TIFF_TILE_HEIGHT, 7);
    // (3, 9) is the last pixel of the 4 by 10 page, and a pixel's value is its row number.
    EXPECT_EQ(pixels_of(load_whole_page(row_supply{}.save())).at(3, 9), 9U);
}

TEST(TiffWriter, TellsAboutItself) {
    EXPECT_EQ(answers_of(QM_FORMAT_TIFF), (format_answers{"TIFF", "Tagged Image File Format", "*.tif;*.tiff", 255}));
    EXPECT_EQ(compressions_of(QM_FORMAT_TIFF), (codes{0, 1, 2, 3, 4, 5, 6}));
    // A depth narrows the list, which is why the round trip above can ask by depth and try the
    // results. 24 bits add code 6, and 32 bits lose it again.
    EXPECT_EQ(compressions_of(QM_FORMAT_TIFF, 4), (codes{0, 1}));
    EXPECT_EQ(compressions_of(QM_FORMAT_TIFF, 24), (codes{0, 1, 6}));
    EXPECT_EQ(compressions_of(QM_FORMAT_TIFF, 32), (codes{0, 1}));
}

}  // namespace
}  // namespace qm::test
