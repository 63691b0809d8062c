/*
 * Wraps the fax data of one small page in hand-built headers and checks the readers and writers
 * from both sides. Built files are loaded and probed for pixels, tags, resolutions and errors;
 * saved files are compared with what the same builders give, or by a field at a known offset. The
 * fill order and the load rectangle are settings made apart from the save and load calls they
 * affect, so a test that changes one has to keep it from reaching the next.
 */
#include "wrappers.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/options.hpp"

namespace qm::test {
namespace {

// A save format carries the format and its compression in one number. NCR needs both, as the bare
// QM_FORMAT_NCR is refused with QM_ERR_COMPRESSION further down, while bare IMT and CALS are saved
// as G4.
constexpr uint32_t btr_1d = QM_SAVE_FORMAT(QM_FORMAT_BTR, QM_COMPRESSION_G3);
constexpr uint32_t btr_2d = QM_SAVE_FORMAT(QM_FORMAT_BTR, QM_COMPRESSION_G3_2D);
constexpr uint32_t ncr_g4 = QM_SAVE_FORMAT(QM_FORMAT_NCR, QM_COMPRESSION_G4);

// The builders are told 24 and 6 as plain numbers, so this size cannot change without them. The
// width also fills whole bytes; IMT refuses an image 7 wide.
const page rows = sample_page(24, 6);

// The payload comes from the library's own raw writer, so the tests judge what the wrappers put
// around the data rather than the coding itself.
byte_vector coded(uint32_t format, const page& source = rows) { return save_bytes(image_of(source), format); }

// The two default densities differ, so a header with its directions swapped does not pass
// unnoticed.
image scanned(const QM_resolution& dots = {200, 1, 100, 1, QM_UNIT_INCH}) {
    image result = image_of(rows);
    EXPECT_OK(QM_image_resolution_set(result, dots.x_numerator, dots.x_denominator, dots.y_numerator,
                                      dots.y_denominator, dots.unit));
    return result;
}

// Both ends are included and follow the ids handed in: 1104 to 1115 after {1100, 1101} gives 14
// ids. A first above the last adds nothing.
std::vector<uint32_t> tags_from(uint32_t first, uint32_t last, std::vector<uint32_t> before = {}) {
    while (first <= last) before.push_back(first++);
    return before;
}

// Every case must give the same page, whatever its coding or bit order. The LV cases expect 0 for
// both resolutions, and the CALS case gets 300 both ways from a single density.
TEST(FaxWrappers, LoadWithTheirInformationAndTags) {
    const byte_vector g4 = coded(raw_g4), g3 = coded(raw_g3);
    const struct {
        byte_vector file;
        int32_t format, compression;
        uint32_t x_dots, y_dots;
        std::vector<uint32_t> tags;
    } cases[] = {
        {btr_file(24, 6, 0, g3), QM_FORMAT_BTR, QM_COMPRESSION_G3, 200, 100, tags_from(900, 911)},
        {btr_file(24, 6, 7, coded(raw_g3_2d)), QM_FORMAT_BTR, QM_COMPRESSION_G3_2D, 200, 100, tags_from(900, 911)},
        {imt_file(24, 6, 1, g3), QM_FORMAT_IMT, QM_COMPRESSION_G3, 200, 200, tags_from(1000, 1007)},
        {with_number(imt_file(24, 6, 3, with_reversed_bits(g4)), 18, 1, 1), QM_FORMAT_IMT, QM_COMPRESSION_G4, 200, 200,
         tags_from(1000, 1007)},
        {kfx_file(24, 6, with_reversed_bits(g4)), QM_FORMAT_KFX, QM_COMPRESSION_G4, 200, 100, tags_from(1901, 1925)},
        {lv_file(24, 6, 2, 1, g3), QM_FORMAT_LV, QM_COMPRESSION_G3, 0, 0, tags_from(1104, 1115, {1100, 1101})},
        {lv_file(24, 6, 0, 0, with_reversed_bits(g4)), QM_FORMAT_LV, QM_COMPRESSION_G4, 0, 0,
         tags_from(1104, 1115, {1100, 1101})},
        {imr_file(24, 6, g4), QM_FORMAT_IMR, QM_COMPRESSION_G4, 200, 100, {}},
        {ncr_file(24, 6, 4, 1, g4), QM_FORMAT_NCR, QM_COMPRESSION_G4, 200, 100, tags_from(2001, 2023)},
        {cals_file({"specversion: 1", "rpelcnt: 000024,000006", "rdensty: 0300"}, g4),
         QM_FORMAT_CALS,
         QM_COMPRESSION_G4,
         300,
         300,
         {300, 307, 308, 312, 312, 312, 312, 312, 312, 312, 312}},
    };
    for (const auto& [file, format, compression, x_dots, y_dots, tags] : cases) {
        SCOPED_TRACE(format);
        {
            // Made before the load and read right after it, in a block of its own, so the ids
            // compared are those of one load and not of the probes below.
            const tag_log log;
            const image loaded = load_bytes(file);
            EXPECT_EQ(warnings(), codes{});
            EXPECT_EQ(page_of(loaded), rows);
            EXPECT_EQ(loaded.storage(), QM_STORAGE_RUNS);
            EXPECT_EQ(log.ids(), tags);
            EXPECT_EQ(resolution_of(loaded).x_numerator, x_dots);
            EXPECT_EQ(resolution_of(loaded).y_numerator, y_dots);
        }
        const file_info info = info_of(file);
        EXPECT_EQ(info.format, format);
        EXPECT_EQ(info.compression, compression);
        // The information names run storage for G3 and G4 but not for two-dimensional G3, although
        // that page too is held as runs once it is loaded.
        EXPECT_EQ(info.header.storage == QM_STORAGE_RUNS, compression != QM_COMPRESSION_G3_2D);
        EXPECT_EQ(info.page_count, 1);

        expect_every_load_form_agrees(file);
        expect_truncation_is_noticed(file, false);
        expect_damage_is_survived(file);
    }
}

// Information counts dots per metre: 200 per inch / 0.0254 is 7874, 100 is 3937 and 300 is 11811.
// The IMT and BTR files here have no image data, so their headers alone must be enough.
TEST(FaxWrappers, ReportWidthsAndResolutionsInTheUsualUnits) {
    const tag_log log;
    // Too tall for 16 bits, where 70000 would come back as 4464.
    EXPECT_EQ(info_of(imt_file(24, 70000, 3, {})).header.height, 70000);
    EXPECT_NEAR(info_of(imt_file(24, 6, 3, {})).header.x_resolution, 7874, 1);
    EXPECT_NEAR(info_of(btr_file(24, 6, 1, {})).header.y_resolution, 3937, 1);
    // KFX counts dots per inch too: 300 across and 200 down.
    const byte_vector kfx = with_number(with_number(kfx_file(24, 6, coded(raw_g4)), 20, 300, 2), 22, 200, 2);
    EXPECT_EQ(info_of(kfx).header.x_resolution, 11811);
    EXPECT_NEAR(info_of(kfx).header.y_resolution, 7874, 1);
    const QM_resolution loaded = resolution_of(load_bytes(kfx));
    EXPECT_EQ((std::vector{loaded.x_numerator, loaded.y_numerator, static_cast<uint32_t>(loaded.unit)}),
              (std::vector<uint32_t>{300, 200, QM_UNIT_INCH}));
    // The IMT and BTR files were only asked for their information and never loaded, so tags 1003
    // and 909 show that reading the information reports tags too.
    EXPECT_EQ(log.number(1003), 24U);
    EXPECT_EQ(log.number(1905), 24U);
    EXPECT_EQ(log.at(909).type, QM_TAG_BYTES);
}

// The resolution must be the same whether it is asked of the file or read from the DIB header of
// the loaded image. Both are compared with QM_convert_DPI_to_PPM, so they have to round as it
// does.
TEST(FaxWrappers, SayWhatResolutionALoadGives) {
    const byte_vector kfx = kfx_file(24, 6, coded(raw_g4));
    const std::tuple<byte_vector, int32_t, int32_t> pages[] = {
        {kfx, 200, 100},
        {with_number(with_number(kfx, 20, 204, 2), 22, 196, 2), 204, 196},
        {imt_file(24, 6, 3, coded(raw_g3)), 200, 200},
        {imr_file(24, 6, coded(raw_g4)), 200, 100},
        {save_bytes(scanned({204, 1, 196, 1, QM_UNIT_INCH}), ncr_g4), 204, 196},
    };
    for (const auto& [file, x, y] : pages) {
        const image loaded = load_bytes(file);
        QM_DIB_header* header = nullptr;
        ASSERT_OK(QM_image_DIB_pntr_get(loaded, &header));
        const QM_DIB_header told = info_of(file).header;
        EXPECT_EQ((codes{told.x_resolution, told.y_resolution, header->x_resolution, header->y_resolution}),
                  (codes{QM_convert_DPI_to_PPM(x), QM_convert_DPI_to_PPM(y), QM_convert_DPI_to_PPM(x),
                         QM_convert_DPI_to_PPM(y)}))
            << x << " x " << y;
    }
}

// Each case must leave exactly one error code. The first BTR file keeps 127 of its 128 header
// bytes, so it fails as a header and not as pixels. The 2 by 2 NCR page at 8 bits needs 4 bytes
// and has 3, which makes it a pixel error. The long CALS width does not fit in 32 bits.
TEST(FaxWrappers, RefuseBadHeaders) {
    const byte_vector g4 = coded(raw_g4);
    const std::pair<byte_vector, int32_t> cases[] = {
        {slice(btr_file(24, 6, 1, g4), 0, 127), QM_ERR_HEADER_READ},
        {slice(imt_file(24, 6, 3, g4), 0, 21), QM_ERR_HEADER_READ},
        {slice(kfx_file(24, 6, g4), 0, 127), QM_ERR_HEADER_READ},
        {slice(lv_file(24, 6, 0, 1, g4), 0, 511), QM_ERR_HEADER_READ},
        {slice(imr_file(24, 6, g4), 0, 75), QM_ERR_HEADER_READ},
        {slice(ncr_file(24, 6, 4, 1, g4), 0, 93), QM_ERR_HEADER_READ},
        {imt_file(24, 6, 2, g4), QM_ERR_COMPRESSION_UNSUPPORTED},
        {with_number(imr_file(24, 6, g4), 35, '3', 1), QM_ERR_COMPRESSION_UNSUPPORTED},
        {with_number(kfx_file(24, 6, g4), 25, 8, 1), QM_ERR_TIFF_BITS_PER_SAMPLE},
        {ncr_file(24, 6, 4, 8, g4), QM_ERR_BIT_COUNT},
        {ncr_file(24, 6, 1, 16, g4), QM_ERR_BIT_COUNT},
        {ncr_file(24, 6, 32773, 1, g4), QM_ERR_TIFF_COMPRESSION},
        {ncr_file(24, 6, 6, 1, g4), QM_ERR_COMPRESSION},
        {ncr_file(2, 2, 1, 8, {1, 2, 3}), QM_ERR_PIXELS_READ},
        {cals_file({"srcdocid: NONE"}, g4), QM_ERR_HEADER_INVALID},
        {cals_file({"srcdocid: NONE", "rpelcnt: 99999999999,6"}, g4), QM_ERR_HEADER_INVALID},
        {bytes_of("srcdocid: NONE"), QM_ERR_HEADER_INVALID},
    };
    for (const auto& [file, error] : cases) EXPECT_EQ(load_errors(file), codes{error});
}

TEST(FaxWrappers, WriteTheirHeaders) {
    const byte_vector g4 = coded(raw_g4);
    // Only the 128 header bytes are compared here, against a file built without data; the IMT, NCR
    // and CALS files below are compared whole.
    EXPECT_EQ(slice(save_bytes(scanned(), btr_2d), 0, 128), btr_file(24, 6, 2, {}));
    EXPECT_EQ(save_bytes(scanned(), QM_FORMAT_IMT), imt_file(24, 6, 3, g4));
    EXPECT_EQ(save_bytes(scanned(), ncr_g4), ncr_file(24, 6, 4, 1, g4));
    // CALS has one density for both directions, and 200 by 100 is written as 0200, the value
    // across. It stands under two spellings; the loading test above gets its 300 from rdensty
    // alone.
    EXPECT_EQ(save_bytes(scanned(), QM_FORMAT_CALS),
              cals_file({"srcdocid: NONE", "dstdocid: NONE", "txtfilid: NONE", "figid: NONE", "srcgph: NONE",
                         "doccls: NONE", "rtype: 1", "rorient: 000,270", "rpelcnt: 000024,000006", "rdensity: 0200",
                         "notes: Written by Quillmark", "rdensty: 0200"},
                        g4));
}

TEST(FaxWrappers, ConvertResolutions) {
    // The same density is given in different units: 3858 per metre is 97.99 per inch, 118 per
    // centimetre is 299.7, and 986 per 10 inches is 98.6.
    const struct {
        uint32_t dots;
        int32_t unit;
        uint32_t btr, imt, ncr, ncr_unit, cals;
    } cases[] = {
        {3858, QM_UNIT_METER, 100, 98, 39, 3, 98},    {118, QM_UNIT_CENTIMETER, 200, 300, 118, 3, 300},
        {986, QM_UNIT_10_INCHES, 200, 99, 99, 2, 98}, {1181, QM_UNIT_10_CENTIMETERS, 200, 300, 118, 3, 300},
        {101, QM_UNIT_NONE, 200, 101, 101, 1, 101},
    };
    for (const auto& [dots, unit, btr, imt, ncr, ncr_unit, cals] : cases) {
        const image source = scanned({dots, 1, dots, 1, unit});
        // In these cases BTR holds either 100 or 200: 97.99 dots per inch become 100, but 98.6
        // already become 200, and so do 300.
        EXPECT_EQ(number_at(save_bytes(source, btr_1d), 6, 2), btr);
        EXPECT_EQ(number_at(save_bytes(source, QM_FORMAT_IMT), 16, 2), imt);
        // The low 16 bits hold the density and the bits above them its unit, 3 for centimetres, 2
        // for inches and 1 for none. So 118 per centimetre reads as 118 + 3 * 65536 = 196726.
        EXPECT_EQ(number_at(save_bytes(source, ncr_g4), 88), ncr | ncr_unit << 16);
        // Checked by loading the file again. 98.6 per inch comes back as 98 here, where IMT and
        // NCR hold 99.
        EXPECT_EQ(resolution_of(load_bytes(save_bytes(source, QM_FORMAT_CALS))).x_numerator, cals);
    }
}

TEST(FaxWrappers, KeepTheColoursOfEitherPaletteOrder) {
    for (const uint32_t format : {btr_1d, btr_2d, ncr_g4, uint32_t{QM_FORMAT_IMT}, uint32_t{QM_FORMAT_CALS},
                                  uint32_t{QM_FORMAT_IOCA}, uint32_t{QM_FORMAT_MODCA}}) {
        SCOPED_TRACE(format);
        const image source = image_of(rows);
        EXPECT_EQ(page_of(load_bytes(save_bytes(source, format))), rows);
        // The two images show the same page, so their files must be the same to the byte.
        EXPECT_EQ(save_bytes(image_of(rows, 1), format), save_bytes(source, format));
        // Changes the source in place, so it has to follow the comparisons with the first palette.
        // From here on the file must load as whatever page the source itself now gives.
        set_palette(source, {0xFFFFFF, 0});
        EXPECT_EQ(page_of(load_bytes(save_bytes(source, format))), page_of(source));

        expect_short_buffers_fail(source, format);
        if (format != QM_FORMAT_MODCA) expect_every_save_form_agrees(source, format);
    }
}

TEST(FaxWrappers, RefuseWhatTheyCannotWrite) {
    const image bitonal = image_of(rows), gray = noise_image(8, 2, 8), odd = noise_image(7, 2, 1);
    // One more than the largest 16-bit number, which BTR, NCR and IOCA refuse as a width.
    const image wide = noise_image(65536, 1, 1);
    // The cases hold handles and not images, so the images are named above to live as long as the
    // table.
    const std::tuple<HQUIL, uint32_t, int32_t> cases[] = {
        {bitonal, QM_FORMAT_G4, QM_ERR_COMPRESSION},
        {bitonal, QM_SAVE_FORMAT(QM_FORMAT_BTR, QM_COMPRESSION_G4), QM_ERR_COMPRESSION},
        {bitonal, QM_FORMAT_NCR, QM_ERR_COMPRESSION},
        {gray, raw_g3, QM_ERR_TIFF_CODING_BIT_COUNT},
        {gray, btr_1d, QM_ERR_BIT_COUNT_UNSUPPORTED},
        {gray, QM_FORMAT_IMT, QM_ERR_BIT_COUNT_UNSUPPORTED},
        {gray, QM_FORMAT_MODCA, QM_ERR_BIT_COUNT_UNSUPPORTED},
        {gray, QM_FORMAT_CALS, QM_ERR_FORMAT_BIT_COUNT},
        {gray, ncr_g4, QM_ERR_FORMAT_BIT_COUNT},
        {odd, QM_FORMAT_IMT, QM_ERR_IMT_WIDTH},
        {wide, btr_1d, QM_ERR_DIMENSIONS},
        {wide, ncr_g4, QM_ERR_DIMENSIONS},
        {wide, QM_FORMAT_IOCA, QM_ERR_DIMENSIONS},
    };
    for (const auto& [source, format, error] : cases) EXPECT_EQ(save_errors(source, format), codes{error}) << format;
}

TEST(FaxWrappers, TakeFieldsFromTheCaller) {
    tag_answers answers;
    // The answer is raw bytes, low byte first, and is written as it stands: a density of 98
    // converted from the image would have become 100.
    answers.values[904] = {98, 0};
    answers.values[910] = bytes_of("sixteen letters.");
    // An answer for CALS is the whole record with its keyword. Only the first record changes; the
    // second, up to byte 256, keeps its NONE.
    answers.values[301] = bytes_of("srcdocid: 42");

    const byte_vector btr = save_bytes(scanned(), btr_1d);
    EXPECT_EQ(number_at(btr, 6, 2), 98U);
    EXPECT_EQ(slice(btr, 29, 16), answers.values[910]);
    EXPECT_EQ(slice(save_bytes(scanned(), QM_FORMAT_CALS), 0, 256),
              slice(cals_file({"srcdocid: 42", "dstdocid: NONE"}, {}), 0, 256));
}

TEST(FaxWrappers, AnswerQueries) {
    const std::tuple<int32_t, format_answers, codes> cases[] = {
        {QM_FORMAT_G3_2D, {"RAW", "RAW", "*.raw", 18}, {5}},
        {QM_FORMAT_BTR, {"BTR", "BTR", "*.brk;*.301", 19}, {3, 5}},
        {QM_FORMAT_CALS, {"CAL", "CAL", "*.cal;*.ras;*.cals", 19}, {4}},
        {QM_FORMAT_IMR, {"IMR", "IMR", "*.ima", 3}, {}},
        {QM_FORMAT_MODCA, {"MO:DCA", "IBM MO:DCA", "*.ica;*.mod", 23}, {3, 4, 15}},
        {QM_FORMAT_ABIC_GRAY, {"ABIC", "IBM ABIC", "*.abc", 2}, {}},
    };
    for (const auto& [format, answers, compressions] : cases) {
        EXPECT_EQ(answers_of(format), answers);
        EXPECT_EQ(compressions_of(format, 1), compressions);
        // None of these formats offers a compression when asked with 8 instead of 1, not even
        // those with a list above.
        EXPECT_EQ(compressions_of(format, 8), codes{});
    }
}

TEST(RawFax, FollowsTheCallersLayout) {
    const image source = image_of(rows);
    set_palette(source, {0xFFFFFF, 0});
    // In force until the end of the test, so the G4 data made after the loop is written low bit
    // first as well.
    const scoped_control low_bit_first(QM_CONTROL_FAX_FILL_ORDER, QM_FILL_LOW_BIT_FIRST);
    for (const int32_t compression : {QM_COMPRESSION_G3, QM_COMPRESSION_G3_2D, QM_COMPRESSION_G4}) {
        const byte_vector data = save_bytes(source, QM_SAVE_FORMAT(QM_FORMAT_G3, compression));
        image loaded;
        // Raw data has no header, so the size, the compression and the fill order all have to come
        // from the caller and match what was saved.
        ASSERT_OK(QM_load_CCITT_mem(data.data(), data.size(), 24, 6, compression, QM_FILL_LOW_BIT_FIRST, loaded.out()));
        EXPECT_EQ(page_of(loaded), page_of(source));
    }

    const byte_vector data = coded(raw_g4);
    page expected = rows;
    // Nine rows are asked of data that holds six. The load still succeeds, with a warning, and the
    // three missing rows come out as dots.
    expected.resize(9, std::string(24, '.'));
    image loaded;
    ASSERT_OK(QM_load_CCITT_mem(data.data(), data.size(), 24, 9, QM_COMPRESSION_G4, 2, loaded.out()));
    EXPECT_EQ(warnings(), codes{QM_WARN_END_OF_DATA});
    EXPECT_EQ(page_of(loaded), expected);
}

/// The rorient text of an orientation, from where its first row and its first column are shown. Angles count
/// counter-clockwise, from the right: the pixel path leads away from the first column's side, and the lines progress
/// away from the first row's side, at an angle measured from the pixel path.
std::string rorient_of(int32_t orientation) {
    constexpr int32_t right = 0, top = 90, left = 180, bottom = 270;  // the sides, by the way out of the page
    constexpr std::array<std::pair<int32_t, int32_t>, 8> first_row_and_column{{
        {top, left},
        {top, right},
        {bottom, right},
        {bottom, left},
        {left, top},
        {right, top},
        {right, bottom},
        {left, bottom},
    }};
    // Only orientations 1 to 8 have an entry, and the index is not checked.
    const auto [row_side, column_side] = first_row_and_column[orientation - 1];
    const int32_t path = (column_side + 180) % 360;
    // Orientation 1 has its first row at the top and its first column at the left: the path is
    // (180 + 180) % 360 = 0 and the progression (90 + 180 - 0 + 360) % 360 = 270, giving 000,270.
    // The added 360 matters for orientation 6, where 0 + 180 - 270 is negative and % would keep
    // the sign.
    const int32_t progression = (row_side + 180 - path + 360) % 360;
    const auto degrees = [](int32_t angle) {
        // Pads to three digits, so 0 gives 000 and 90 gives 090. The comparison below counts on a
        // text of exactly 7 characters.
        return std::string(angle < 10 ? 2 : angle < 100 ? 1 : 0, '0') + std::to_string(angle);
    };
    return degrees(path) + ',' + degrees(progression);
}

TEST(Cals, KeepsEveryOrientation) {
    for (int32_t orientation = 1; orientation <= 8; ++orientation) {
        const image source = image_of(rows);
        ASSERT_OK(QM_image_orientation_set(source, orientation));
        const byte_vector file = save_bytes(source, QM_FORMAT_CALS);
        // Records are 128 bytes long and rorient is the eighth, so its value starts 7 records in,
        // after the 9 characters of its keyword, colon and space.
        EXPECT_EQ(slice(file, 7 * 128 + 9, 7), bytes_of(rorient_of(orientation))) << orientation;

        int32_t loaded = 0;
        ASSERT_OK(QM_image_orientation_get(load_bytes(file), &loaded));
        EXPECT_EQ(loaded, orientation);
    }
}

TEST(Kfx, ReversesThePixelsOfEachByte) {
    const byte_vector data = with_reversed_bits(coded(raw_g4, {"##.......#.#...."}));
    // With the field at 18 set to 1, pixels are turned round within each byte after decoding:
    // ##...... becomes ......## and .#.#.... becomes ....#.#. while the bytes keep their places.
    const byte_vector file = with_number(kfx_file(16, 1, data), 18, 1, 1);
    EXPECT_EQ(page_of(load_bytes(file)), page{"......##....#.#."});
    expect_every_load_form_agrees(file);
}

TEST(Ncr, AppliesPolarityAndOrientation) {
    // With 0 at offset 74 the levels are inverted, so the stored 0 to 5 load as 255 to 250.
    const byte_vector gray = with_number(ncr_file(3, 2, 1, 8, {0, 1, 2, 3, 4, 5}), 74, 0, 2);
    const byte_vector bitonal = ncr_file(3, 2, 4, 1, coded(raw_g4, {"#..", "..."}));
    const std::pair<std::vector<uint32_t>, page> by_orientation[] = {
        {{255, 254, 253, 252, 251, 250}, {"#..", "..."}},
        {{253, 254, 255, 250, 251, 252}, {"..#", "..."}},
        {{250, 251, 252, 253, 254, 255}, {"...", "..#"}},
        {{252, 251, 250, 255, 254, 253}, {"...", "#.."}},
    };
    for (int32_t orientation = 1; orientation <= 8; ++orientation) {
        // Orientations 5 to 8 give the same result as 1 to 4, without swapping width and height: 6
        // picks index 5 % 4 = 1, the page mirrored left to right.
        const auto& [levels, dots] = by_orientation[(orientation - 1) % 4];
        EXPECT_EQ(pixels_of(load_bytes(with_number(gray, 72, orientation, 2))).values, levels);
        EXPECT_EQ(page_of(load_bytes(with_number(bitonal, 72, orientation, 2))), dots);
    }
    expect_damage_is_survived(with_number(gray, 72, 3, 2));

    // A crop is taken from the page as it is meant to be seen.
    ASSERT_OK(QM_load_rect_set(1, 1, 2, 1));
    // Orientation 3 turns the page by half, so its second row is ..# and the two columns from 1
    // are .# there. Cropping the stored rows first would have given two dots.
    EXPECT_EQ(page_of(load_bytes(with_number(bitonal, 72, 3, 2))), page{".#"});
    // The rectangle would otherwise still apply to the loads of later tests.
    ASSERT_OK(QM_load_rect_set(0, 0, 0, 0));
}

}  // namespace
}  // namespace qm::test
