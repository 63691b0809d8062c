/*
 * Builds small TIFF files in memory, loads them and compares colours, alpha, raw pixels, errors
 * and warnings with values worked out by hand. Hand-made files mostly go through two_pixels, which
 * fills in the basic fields that a test leaves out. Tests that need real encoded data save an
 * image first and read it back, whole, rewrapped or damaged. Controls, modules and tag logs are
 * objects that must exist before the load they concern, so their order and scope matter.
 */
#include "formats/tiff/fixtures.hpp"
#include "support/modules.hpp"
#include "support/options.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

/// Two pixels in one row, unless the fields say otherwise.
byte_vector two_pixels(tiff_fields fields, const std::vector<byte_vector>& strips, int32_t byte_order = QM_BIG_ENDIAN) {
    // insert leaves keys that are already there alone, so a caller's field wins over the default.
    // A field given as an empty list also counts as present and keeps the default out, as
    // {tags::width, {}} does in the refusal cases.
    fields.insert({{tags::width, {2}}, {tags::length, {1}}, {tags::photometric, {1}}, {tags::bits, {8}}});
    return make_tiff(fields, strips, byte_order);
}

// Describes a pixel by one bit depth per sample. The sample count is the length of bits, so {5, 6,
// 5} declares three samples. On a clash the entry in more is kept.
tiff_fields samples(uint32_t photometric, values bits, tiff_fields more = {}) {
    more.insert({{tags::photometric, {photometric}},
                 {tags::samples, {static_cast<uint32_t>(bits.size())}},
                 {tags::bits, {QM_TAG_SHORT, bits}}});
    return more;
}

TEST(TiffReader, ConvertsEveryLayoutOfSamples) {
    // Planar value 2 stores each sample in a plane of its own, so these cases need one strip per
    // sample. For 5, 6 and 5 bits the first strip holds 31 and 0, the second 0 and 63, the third 1
    // and 0, which gives 0xF80008 and 0x00FC00.
    const tiff_fields planes{{tags::planar, {2}}};
    // Scaling cuts fractions off. The second 5-bit sample straddles two bytes: 000 and 01 make 1,
    // inverted 30, and 30 * 255 / 31 is 0xF6. Stretched grey is scaled by the page's largest
    // sample, 256 * 255 / 1024 = 0x3F, and signed grey from its lowest to its highest, -100 to
    // 200. Colours multiplied by alpha are divided again: 100 * 255 / 200 = 0x7F.
    const struct {
        const char* name;
        tiff_fields fields;
        // Without a subsampling tag, YCbCr comes in 2 by 2 blocks of four lumas, one Cb and one
        // Cr. The page has one row, so the third and fourth luma are padding and both pixels share
        // 85 and 255. In the PackBits strip 0x80 is skipped, and 0xFD asks for four nines, of
        // which the row takes two.
        std::vector<byte_vector> strips;
        // Inks are written with black in the top byte and cyan in the lowest, so 1, 2, 3, 4 is
        // 0x04030201. Map levels are taken as they are when none exceeds 255; otherwise their high
        // bytes count, so 256 becomes 1 and 3 becomes 0. An alpha left out means that the image
        // must have none.
        values colors, alpha;
    } cases[] = {
        {"white is zero", samples(0, {8}), {{0, 0x40}}, {0xFFFFFF, 0xBFBFBF}},
        {"reversed bits", samples(1, {8}, {{tags::fill_order, {2}}}), {{0x01, 0x03}}, {0x808080, 0xC0C0C0}},
        {"2-bit grey", samples(1, {2}), {{0b01'11'0000}}, {0x555555, 0xFFFFFF}},
        {"5-bit grey", samples(0, {5}), {{0b11111'000, 0b01'000000}}, {0, 0xF6F6F6}},
        {"12-bit grey", samples(1, {12}), {{0x12, 0x3A, 0xBC}}, {0x121212, 0xABABAB}},
        {"16-bit grey, stretched", samples(1, {16}), {{0x01, 0x00, 0x04, 0x00}}, {0x3F3F3F, 0xFFFFFF}},
        {"signed 16-bit grey", samples(1, {16}, {{tags::sample_format, {2}}}), {{0xFF, 0x9C, 0, 200}}, {0, 0xFFFFFF}},
        {"signed 8-bit grey, as stored",
         samples(1, {8}, {{tags::sample_format, {2}}}),
         {{0x80, 0xFF}},
         {0x808080, 0xFFFFFF}},
        {"grey and alpha", samples(0, {8, 8}), {{0, 7, 0xFF, 9}}, {0xFFFFFF, 0}, {7, 9}},
        {"palette without a map", samples(3, {4}), {{0x1F}}, {0x111111, 0xFFFFFF}},
        {"8-bit levels in the map",
         samples(3, {1}, {{tags::color_map, {1, 2, 3, 4, 5, 255}}}),
         {{0x40}},
         {0x010305, 0x0204FF}},
        {"palette and alpha",
         samples(3, {8, 8}, {{tags::color_map, {256, 2, 3, 4, 5, 0xFF00}}}),
         {{1, 7, 0, 9}},
         {0x0000FF, 0x010000},
         {7, 9}},
        {"unknown interpretation", samples(9, {8, 8, 8}), {{1, 2, 3, 4, 5, 6}}, {0x010203, 0x040506}},
        {"bit fields", samples(2, {5, 6, 5}), {{0xF8, 0x01, 0x07, 0xE0}}, {0xF80008, 0x00FC00}},
        {"bit fields and alpha",
         samples(2, {4, 4, 4, 4}),
         {{0x12, 0x34, 0x56, 0x78}},
         {0x102030, 0x506070},
         {0x40, 0x80}},
        {"colours multiplied by their alpha",
         samples(2, {8, 8, 8, 8}, {{tags::extra_samples, {1}}}),
         {{16, 16, 0, 16, 100, 50, 0, 200}},
         {0xFFFF00, 0x7F3F00},
         {16, 200}},
        {"RGB and two more",
         samples(2, {8, 8, 8, 8, 8}),
         {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
         {0x010203, 0x060708},
         {4, 9}},
        {"12-bit RGB",
         samples(2, {12, 12, 12}),
         {{0x11, 0x02, 0x20, 0x33, 0x04, 0x40, 0x55, 0x06, 0x60}},
         {0x112233, 0x445566}},
        {"16-bit RGBA",
         samples(2, {16, 16, 16, 16}),
         {{1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0}},
         {0x010203, 0x050607},
         {4, 8}},
        {"16-bit planes",
         samples(2, {16, 16, 16}, planes),
         {{1, 0, 4, 0}, {2, 0, 5, 0}, {3, 0, 6, 0}},
         {0x010203, 0x040506}},
        {"planes of bit fields",
         samples(2, {5, 6, 5}, planes),
         {{0xF8, 0x00}, {0x03, 0xF0}, {0x08, 0x00}},
         {0xF80008, 0x00FC00}},
        {"inks and alpha",
         samples(5, {8, 8, 8, 8, 8}),
         {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
         {0x04030201, 0x09080706},
         {5, 10}},
        {"CIELab as sRGB", samples(8, {8, 8, 8}), {{128, 0, 0, 128, 40, 0xEC}}, {0x777777, 0xA95D9A}},
        {"YCbCr, 2 by 2 without a tag", samples(6, {8, 8, 8}), {{76, 100, 0, 0, 85, 255}}, {0xFE0000, 0xFF2418}},
        {"YCbCr planes",
         samples(6, {8, 8, 8}, {{tags::planar, {2}}, {tags::subsampling, {2, 1}}}),
         {{76, 100}, {85}, {255}},
         {0xFE0000, 0xFF2418}},
        {"PackBits with a no-op",
         samples(1, {8}, {{tags::compression, {32773}}}),
         {{0x80, 0xFD, 9}},
         {0x090909, 0x090909}},
        {"no strip offsets", samples(1, {8}, {{tags::strip_offsets, {}}}), {{1, 2}}, {0x010101, 0x020202}},
    };
    for (const auto& [name, fields, strips, colors, alpha] : cases) {
        SCOPED_TRACE(name);
        const byte_vector file = two_pixels(fields, strips);
        const image loaded = load_bytes(file);
        EXPECT_EQ(colors_of(loaded).values, colors);
        EXPECT_EQ(alpha_of(loaded).values, alpha);
        // Only the PackBits case sets a compression, so it alone passes false here.
        expect_truncation_is_noticed(file, fields.count(tags::compression) == 0);
    }
}

// The curve of sRGB comes from the system's pow, which is not the same in every build; the colours must be. The hash
// is that of the same formulas worked out directly in double precision, outside the library.
TEST(TiffReader, CielabShowsTheSameColoursInEveryBuild) {
    // The strip runs through all 256 * 256 pairs of lightness and a. The third sample follows from
    // both and keeps its low byte, which varies it without another loop: lightness 1 and a 40 give
    // 293, stored as 37.
    byte_vector strip;
    for (int lightness = 0; lightness < 256; ++lightness) {
        for (int a = 0; a < 256; ++a) {
            for (const int sample : {lightness, a, a * 7 + lightness * 13})
                strip.push_back(static_cast<uint8_t>(sample));
        }
    }
    const image loaded = load_bytes(
        two_pixels(samples(8, {8, 8, 8}, {{tags::width, {256}}, {tags::length, {256}}}), {strip}, QM_LITTLE_ENDIAN));
    uint32_t hash = 2166136261;
    // The arithmetic wraps at 32 bits. Xor and multiplication by an odd number can both be undone,
    // so a single differing colour is certain to change the hash.
    for (const uint32_t color : colors_of(loaded).values) hash = (hash ^ color) * 16777619;
    EXPECT_EQ(hash, 822424071U);
}

TEST(TiffReader, YcbcrWithoutUsableLumaCoefficientsTakesTheUsualOnes) {
    // Fields hold unsigned numbers, so a negative one is passed as its two's complement:
    // minus(299) is 0xFFFFFED5, which a signed rational reads as -299.
    const auto minus = [](uint32_t share) { return static_cast<uint32_t>(-static_cast<int32_t>(share)); };
    // Zero denominators, a zero first or last share, a negative numerator and a negative
    // denominator. The expected colours are those of the YCbCr case above that has no
    // coefficients.
    const tiff_field cases[] = {
        {QM_TAG_RATIONAL, {1, 0, 1, 0, 1, 0}},
        {QM_TAG_RATIONAL, {0, 1, 587, 1000, 114, 1000}},
        {QM_TAG_RATIONAL, {299, 1000, 587, 1000, 0, 1}},
        {QM_TAG_SRATIONAL, {minus(299), 1000, 587, 1000, 114, 1000}},
        {QM_TAG_SRATIONAL, {299, 1000, 587, minus(1000), 114, 1000}},
    };
    for (const tiff_field& coefficients : cases) {
        const tiff_fields fields = samples(6, {8, 8, 8}, {{tags::ycbcr_coefficients, coefficients}});
        EXPECT_EQ(colors_of(load_bytes(two_pixels(fields, {{76, 100, 0, 0, 85, 255}}))).values,
                  (values{0xFE0000, 0xFF2418}))
            << coefficients.numbers[0] << "/" << coefficients.numbers[1];
    }
}

TEST(TiffReader, RefusesWhatItCannotShow) {
    // Some values sit just past a limit: 771 map levels are 3 * 257, one more per colour than an
    // 8-bit index reaches, and 0x80000000 does not fit a signed 32-bit length. Three planes with
    // one strip leave two planes without data. Compressions 5 and 32780 have error codes of their
    // own, while 8 and 32776 get the general one.
    const struct {
        tiff_fields fields;
        int32_t code;
    } cases[] = {
        {{{tags::width, {}}}, QM_ERR_NO_MEMORY},
        {{{tags::samples, {8}}}, QM_ERR_NO_MEMORY},
        {{{tags::length, {0}}}, QM_ERR_TIFF_DIMENSION},
        {{{tags::bits, {0}}}, QM_ERR_HEADER_INVALID},
        {{{tags::color_map, {QM_TAG_SHORT, values(771)}}}, QM_ERR_HEADER_INVALID},
        {samples(4, {1}), QM_ERR_TIFF_PHOTOMETRIC},
        {samples(1, {32}), QM_ERR_BIT_COUNT},
        {samples(3, {16}), QM_ERR_BIT_COUNT},
        {samples(1, {10}), QM_ERR_TIFF_BITS_PER_SAMPLE},
        {samples(2, {8}), QM_ERR_TIFF_BITS_PER_SAMPLE},
        {samples(5, {16, 16, 16, 16}), QM_ERR_TIFF_BITS_PER_SAMPLE},
        {samples(8, {16, 16, 16}), QM_ERR_TIFF_BITS_PER_SAMPLE},
        {samples(6, {8, 8, 8}, {{tags::subsampling, {0, 1}}}), QM_ERR_TIFF_TAG},
        {samples(6, {8, 8, 8}, {{tags::compression, {32773}}}), QM_ERR_TIFF_PHOTOMETRIC},
        {samples(2, {8, 8, 8}, {{tags::planar, {2}}}), QM_ERR_PIXELS_READ},
        {{{tags::compression, {4}}}, QM_ERR_TIFF_CODING_BIT_COUNT},
        {{{tags::compression, {8}}}, QM_ERR_TIFF_COMPRESSION},
        {{{tags::compression, {32776}}}, QM_ERR_TIFF_COMPRESSION},
        {{{tags::compression, {5}}}, QM_ERR_LZW_MISSING},
        {{{tags::compression, {32780}}}, QM_ERR_JBIG_MISSING},
        {{{tags::tile_width, {2}}, {tags::tile_length, {1}}, {tags::strip_offsets, {}}}, QM_ERR_TIFF_INFO_MISSING},
        {{{tags::tile_width, {2}}, {tags::tile_length, {1}}, {tags::tile_sizes, {2, 2}}}, QM_ERR_NO_MEMORY},
        {{{tags::width, {QM_TAG_LONG, values{0x7FFFFFFF}}}, {tags::length, {QM_TAG_LONG, values{0x80000000}}}},
         QM_ERR_NO_MEMORY},
    };
    for (size_t i = 0; const auto& [fields, code] : cases) {
        // The 32 zero bytes are plenty for two pixels, so a refusal comes from the fields.
        // Comparing the whole list means that exactly one error may be reported.
        EXPECT_EQ(load_errors(two_pixels(fields, {byte_vector(32)})), codes{code}) << "case " << i;
        ++i;
    }
}

// The data stops within the second of three rows. Plain bytes 5, 5, 6 fill one and a half rows; in
// PackBits 0xFF 5 gives two fives, then 1 announces two literal bytes and one follows. The lone 6
// is dropped and the unfinished rows stay 0. This is a warning, so the image is still returned,
// and the record's 1 equals the number of whole rows.
TEST(TiffReader, KeepsTheRowsBeforeTheDataEnds) {
    for (const auto& [compression, strip] :
         {std::pair{1U, byte_vector{5, 5, 6}}, {32773U, byte_vector{0xFF, 5, 1, 6}}}) {
        const image loaded = load_bytes(two_pixels({{tags::length, {3}}, {tags::compression, {compression}}}, {strip}));
        EXPECT_EQ(pixels_of(loaded).values, (values{5, 5, 0, 0, 0, 0}));
        EXPECT_EQ(warnings(), codes{QM_WARN_END_OF_DATA});
        EXPECT_EQ(stack_records().at(0).first, 1);
    }
}

// One row per strip would cover two of the five rows. The height is divided among the strips
// instead: 5 / 2 gives the first strip 2 rows and the last takes the remaining 3. Rounding up
// would show the 99 as a third row.
TEST(TiffReader, MakesTooFewRowsPerStripCoverThePage) {
    const tiff_fields fields{{tags::width, {1}}, {tags::length, {5}}, {tags::rows_per_strip, {1}}};
    EXPECT_EQ(pixels_of(load_bytes(two_pixels(fields, {{1, 2, 99}, {3, 4, 5}}))).values, (values{1, 2, 3, 4, 5}));
}

TEST(TiffReader, OptionsAndSettingsChangeTheResult) {
    const byte_vector gray = two_pixels(samples(1, {16}), {{0, 0x10, 0, 0x40}}, QM_LITTLE_ENDIAN);
    {
        // Without the stretch, samples are scaled over the full 16 bits: 0x1000 * 255 / 65535 is
        // 0x0F and 0x4000 gives 0x3F. A plain shift by 8 would give 0x10 and 0x40.
        const scoped_control full_range(QM_CONTROL_TIFF_GRAY16_STRETCH, 0);
        EXPECT_EQ(pixels_of(load_bytes(gray)).values, (values{0x0F, 0x3F}));
    }
    {
        // With this feature the samples keep 16 bits, and 12-bit ones move to the top, 0x123 to
        // 0x1230. The module is declared before the image, so the image is destroyed first.
        const loaded_module module({.features = {gray16_feature()}});
        const image loaded = load_bytes(gray);
        EXPECT_EQ(pixels_of(loaded).values, (values{0x1000, 0x4000}));
        uint8_t* table = nullptr;
        QM_display_LUT16_get(loaded, &table);
        // The lowest sample of the page, 0x1000, maps to 0 and the highest, 0x4000, to 255;
        // samples outside are clamped. 0x2800 lies halfway, and 127.5 is cut to 127.
        EXPECT_EQ((codes{table[0x0FFF], table[0x2800], table[0x4000], table[0xFFFF]}), (codes{0, 127, 255, 255}));
        EXPECT_EQ(pixels_of(load_bytes(two_pixels(samples(1, {12}), {{0x12, 0x3A, 0xBC}}))).values,
                  (values{0x1230, 0xABC0}));
    }

    // The conversion subtracts ink and black from 255 and stops at 0: 255 - 1 - 4 is 0xFA, while
    // 255 - 200 - 100 would be negative and becomes 0.
    QM_color_space_level_set(QM_COLOR_SPACE_CMYK, QM_COLOR_LEVEL_CONVERTED);
    EXPECT_EQ(pixels_of(load_bytes(two_pixels(samples(5, {8, 8, 8, 8}), {{1, 2, 3, 4, 200, 0, 0, 100}}))).values,
              (values{0xFAF9F8, 0x009B9B}));

    // The fields below name no compression, so the assumed one decides. As PackBits, 0xFF 7 means
    // two sevens; read plainly, it would be the pixels 0xFF and 7.
    const scoped_control assumed(QM_CONTROL_TIFF_ASSUMED_COMPRESSION, QM_COMPRESSION_PACKBITS);
    EXPECT_EQ(pixels_of(load_bytes(two_pixels({}, {{0xFF, 7}}))).values, (values{7, 7}));
}

TEST(TiffReader, ChoosesTheGroup3DecoderByTheFirstOptionBit) {
    const image page = noise_image(40, 6, 1);
    for (const auto& [compression, options] :
         {std::pair{QM_COMPRESSION_G3_2D, 7U}, {QM_COMPRESSION_G3_2D, 3U}, {QM_COMPRESSION_G3, 2U}}) {
        // The encoded strip is lifted out of a saved file and wrapped again, so that the
        // compression field stays 3 while the options vary.
        const byte_vector strip = strip_of(save_bytes(page, tiff_with(compression)));
        const byte_vector file = make_tiff(
            {{tags::width, {40}}, {tags::length, {6}}, {tags::compression, {3}}, {tags::t4_options, {options}}},
            {strip});
        EXPECT_EQ(pixels_of(load_bytes(file)), pixels_of(page));
        // Options 7 and 3 have bit 0 set and yield ordinary 1-bit storage. Option 2 has it clear
        // and yields run lists, so the higher bits must not sway the choice.
        EXPECT_EQ(info_of(file).header.storage, options & 1 ? form(1).storage : run_lists.storage);
    }
}

TEST(TiffReader, ReportsTagsAndAttributes) {
    const tiff_fields fields{{tags::orientation, {6}},
                             {tags::x_resolution, {QM_TAG_RATIONAL, {236, 2}}},
                             {tags::y_resolution, {QM_TAG_RATIONAL, {59, 0}}},
                             {tags::unit, {3}},
                             {999, {13, {1, 2, 3, 4}}},
                             {33432, {QM_TAG_ASCII, {'m', 'i', 'n', 'e', 0}}}};
    const tag_log log;
    const image loaded = load_bytes(two_pixels(fields, {{1, 2}}));
    // Tags 256, 282 and 999 are logged with 10000 added, 33432 under its own number. Values arrive
    // in little endian although the file is big endian. The field of type 13 is still reported,
    // with type 0.
    EXPECT_EQ(log.number(10256), 2U);
    EXPECT_EQ(log.at(10282).value, (byte_vector{236, 0, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(log.at(10999).type, 0U);
    EXPECT_EQ(log.at(33432).value, (byte_vector{'m', 'i', 'n', 'e', 0}));

    // The x fraction stays unreduced at 236/2, and the zero denominator of y is replaced by 1.
    const QM_resolution resolution = resolution_of(loaded);
    EXPECT_EQ((values{resolution.x_numerator, resolution.x_denominator, resolution.y_denominator}),
              (values{236, 2, 1}));
    // Unit 3 is the centimetre, so 59 per centimetre become 5900 per metre.
    EXPECT_EQ(QPb_DIB_pointer_get(loaded)->y_resolution, 5900);
    int32_t orientation = 0;
    QM_image_orientation_get(loaded, &orientation);
    EXPECT_EQ(orientation, 6);
}

TEST(TiffReader, ATiledPageLoadsOnePaddedTile) {
    const scoped_control layout(QM_CONTROL_TIFF_LAYOUT, QM_TIFF_LAYOUT_TILES_BY_SIZE);
    const byte_vector file =
        save_bytes(make_image(100, 70, 8, [](int32_t x, int32_t y) { return x + y; }), tiff_with(QM_COMPRESSION_NONE));
    const auto size = static_cast<uint32_t>(file.size());
    int32_t across = 0, down = 0;
    EXPECT_OK(QM_tile_count_get_mem(file.data(), size, 1, &across, &down));
    // Tiles of 64 by 64 cover 100 by 70 pixels in a grid of 2 by 2. The header gives the width of
    // a tile, not of the page.
    EXPECT_EQ((codes{across, down, info_of(file).header.width}), (codes{2, 2, 64}));

    image tile;
    ASSERT_OK(QM_load_mem(file.data(), size, 1, 4, tile.out()));
    const pixel_grid pixels = pixels_of(tile);
    // Tile 4 begins at (64, 64), hence 128. It holds 36 columns and 6 rows of the page, so (35, 5)
    // is the page's last pixel, 99 + 69 = 168, and what lies beyond is padded with 0.
    EXPECT_EQ((values{pixels.at(0, 0), pixels.at(35, 5), pixels.at(36, 5), pixels.at(0, 6)}), (values{128, 168, 0, 0}));
    // Tiles are counted from 1, which makes 5 the first number past the end.
    EXPECT_ERROR(QM_load_mem(file.data(), size, 1, 5, tile.out()), QM_ERR_TIFF_INFO_MISSING);
}

TEST(TiffReader, SurvivesDamageAndFailingAllocations) {
    const scoped_control strips(QM_CONTROL_TIFF_STRIP_COUNT, 2), planes(QM_CONTROL_TIFF_PLANAR, 1);
    for (const auto& [bits, compression] :
         {std::pair{24, QM_COMPRESSION_PACKBITS}, {1, QM_COMPRESSION_G4}, {4, QM_COMPRESSION_NONE}}) {
        const byte_vector small = save_bytes(noise_image(5, 4, bits), tiff_with(compression));
        expect_damage_is_survived(small);
        expect_every_load_form_agrees(small);

        const byte_vector large = save_bytes(noise_image(1100, 6, bits), tiff_with(compression));
        image loaded;
        // The same image object receives the result of each attempt, and the lambda passes the
        // status on for the helper to judge.
        for_each_allocation_failure(
            [&] { return QM_load_mem(large.data(), static_cast<uint32_t>(large.size()), 1, 1, loaded.out()); });
    }
}

}  // namespace
}  // namespace qm::test
