/*
 * Saves small images as JPEG and checks the result in two ways: by the segments in the file and by
 * the pixels that come back from loading it. Settings reach the writer through scoped controls, a
 * scan script or tag answers that live as long as their variable, so the place of a declaration
 * decides which saves it affects. Two tests reduce many files to one hash and thus pin the exact
 * bytes. Others make a save fail and check the error code, some also what was written until then.
 * The last test bounds the memory that saving and loading take.
 */
#include "formats/jpeg/streams.hpp"
#include "support/modules.hpp"
#include "support/options.hpp"
#include "support/probes.hpp"

namespace qm::test::jpeg {
namespace {

constexpr int32_t progressive = QM_COMPRESSION_PROGRESSIVE_JPEG;

// SOI, EOI and restart markers do not show up here, since `segments_of` passes over them.
byte_vector codes_of(const byte_vector& file) {
    byte_vector found;
    for (const found_segment& each : segments_of(file)) found.push_back(each.code);
    return found;
}

// For a Huffman table this byte holds the class in its high half and the table number in its low
// half; for a scan it is the number of components.
byte_vector first_bytes(const byte_vector& file, uint8_t code) {
    byte_vector found;
    for (const found_segment& each : segments_of(file, code)) found.push_back(each.data.at(0));
    return found;
}

// Throws where the file has no such segment, which fails the test.
byte_vector data_of(const byte_vector& file, uint8_t code) { return segments_of(file, code).at(0).data; }

/// Installs a script until the end of its scope.
class scoped_script {
public:
    // The usual script has eleven entries. The vector needs that size before the call, which gets
    // only a pointer to fill.
    explicit scoped_script(const std::vector<QM_JPG_scan_spec>& scans) : usual_(11) {
        QM_image_control_get(QM_CONTROL_JPEG_SCAN_SCRIPT, usual_.data());
        install(scans);
    }
    // Puts back the count as well as the entries, whatever the test set in between.
    ~scoped_script() { install(usual_); }

private:
    static void install(const std::vector<QM_JPG_scan_spec>& scans) {
        // The script is handed over as a bare pointer without a length, so the count is set ahead
        // of it.
        QM_image_control_set(QM_CONTROL_JPEG_SCAN_COUNT, std::ssize(scans));
        EXPECT_OK(QM_image_control_set(QM_CONTROL_JPEG_SCAN_SCRIPT, reinterpret_cast<intptr_t>(scans.data())));
    }

    std::vector<QM_JPG_scan_spec> usual_;
};

TEST(JpegWriter, WritesItsSegmentsInOrder) {
    const image color = photo_image(17, 9);
    const image gray = noise_image(8, 8, 8);
    const byte_vector file = saved(color);
    EXPECT_EQ(codes_of(file), (byte_vector{app0, com, sof0, dqt, dht, dht, dht, dht, sos}));
    EXPECT_EQ(data_of(file, com), bytes_of("Created by Velquist Corp.") + byte_vector{0});
    // Precision 8, height 9 and width 17 as two bytes each, then id, sampling and quantization
    // table of three components. 0x22 against 0x11 halves the chroma in both directions.
    EXPECT_EQ(data_of(file, sof0), (byte_vector{8, 0, 9, 0, 17, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));
    EXPECT_EQ(data_of(file, sos), (byte_vector{3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));
    EXPECT_EQ(first_bytes(saved(gray), dht), (byte_vector{0x00, 0x10}));
    // One segment holds two tables of 1 + 64 bytes, even for a grey image.
    EXPECT_EQ(data_of(saved(gray), dqt).size(), 130U);

    // Eleven scans, of which the two with three components can only carry DC: a progressive AC
    // scan holds a single component.
    EXPECT_EQ(first_bytes(saved(color, progressive), sos), (byte_vector{3, 1, 1, 1, 3, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(first_bytes(saved(gray, progressive), dht), (byte_vector{0x00, 0x10, 0x00, 0x10, 0x10}));
    // The third table is its name, 0x00, and sixteen counts of zero, so it defines no codes.
    // Refining DC takes raw bits and needs none.
    EXPECT_EQ(segments_of(saved(gray, progressive), dht).at(2).data, byte_vector(17));

    const scoped_control optimize(QM_CONTROL_JPEG_OPTIMIZE, 1);
    // Optimized coding gives the third component tables of its own, where the fixed tables are
    // shared by both chroma components.
    EXPECT_EQ(first_bytes(saved(color), dht), (byte_vector{0x00, 0x10, 0x01, 0x11, 0x02, 0x12}));
    const scoped_control lossless(QM_CONTROL_JPEG_MODE, QM_JPEG_MODE_LOSSLESS);
    const scoped_control predictor(QM_CONTROL_JPEG_PREDICTOR, 9);
    // Optimizing is still on here. Lossless files have no quantization table and one Huffman table
    // per component.
    EXPECT_EQ(codes_of(saved(color)), (byte_vector{app0, com, sof3, dht, dht, dht, sos}));
    // The predictor stands where a DCT scan has its first coefficient. 9 lies outside the range 1
    // to 7 and comes out as 5.
    EXPECT_EQ(data_of(saved(color), sos), (byte_vector{3, 1, 0x00, 2, 0x10, 3, 0x20, 5, 0, 0}));
}

TEST(JpegWriter, FollowsItsQualityCurve) {
    const image source = photo_image(8, 8);
    // The last two pairs lie outside 1 to 100 and give the same step as 100.
    for (const auto [quality, step] :
         std::vector<std::array<int32_t, 2>>{{1, 255}, {50, 45}, {75, 8}, {90, 3}, {100, 1}, {0, 1}, {101, 1}}) {
        const scoped_control control(QM_CONTROL_JPEG_QUALITY, quality);
        // Byte 0 names the table, so byte 1 is the step for DC.
        EXPECT_EQ(data_of(saved(source), dqt).at(1), step) << quality;
    }
}

TEST(JpegWriter, StatesTheResolution) {
    const image source = photo_image(8, 8);
    // `stored` is the unit, then x and y as two bytes each. 11811 per metre are 300 per inch, or 1
    // * 256 + 44. 400 per 10 cm are 101.6 per inch and are stored as 101. Centimetres stay as they
    // are under unit 2, and a zero resolution without a unit becomes 96 by 96.
    const struct {
        QM_resolution resolution;
        byte_vector stored;
    } cases[] = {
        {{11811, 1, 2835, 1, QM_UNIT_METER}, {1, 1, 44, 0, 72}},
        {{145, 2, 72, 1, QM_UNIT_INCH}, {1, 0, 72, 0, 72}},
        {{40, 1, 20, 1, QM_UNIT_CENTIMETER}, {2, 0, 40, 0, 20}},
        {{725, 1, 100, 1, QM_UNIT_10_INCHES}, {1, 0, 72, 0, 10}},
        {{400, 1, 100, 1, QM_UNIT_10_CENTIMETERS}, {1, 0, 101, 0, 25}},
        {{0, 1, 5, 1, QM_UNIT_NONE}, {0, 0, 96, 0, 96}},
    };
    for (const auto& [resolution, stored] : cases) {
        const auto [xn, xd, yn, yd, unit] = resolution;
        ASSERT_OK(QM_image_resolution_set(source, xn, xd, yn, yd, unit));
        // The bytes after the name are its closing zero and version 1.2; the two at the end are
        // the size of an absent thumbnail.
        EXPECT_EQ(data_of(saved(source), app0), bytes_of("JFIF") + byte_vector({0, 1, 2}) + stored + byte_vector(2));
    }
}

TEST(JpegWriter, AllDctFormsOfALayoutHoldTheSameCoefficients) {
    QM_util_MMX_usage_set(0);
    // Neither side is a multiple of 8, so blocks at the right and bottom edges are only partly
    // covered by the image.
    const image source = photo_image(43, 37);
    for (int32_t layout = 0; layout < 12; ++layout) {
        SCOPED_TRACE(layout);
        const scoped_control sampling(QM_CONTROL_JPEG_SAMPLING, layout);
        const pixel_grid sequential = pixels_of(load_bytes(saved(source)));
        EXPECT_LE(largest_difference(sequential, pixels_of(source)), 48);
        // The match is exact although the coding is lossy: the loss comes from quantization, while
        // progressive coding only sends the same coefficients in another order.
        EXPECT_EQ(pixels_of(load_bytes(saved(source, progressive))), sequential);

        // Declared after `sequential` is made, so the reference uses the fixed tables.
        const scoped_control optimize(QM_CONTROL_JPEG_OPTIMIZE, 1);
        EXPECT_EQ(pixels_of(load_bytes(saved(source))), sequential);
    }
}

TEST(JpegWriter, GivesEachComponentAScanWhereAnMcuWouldHoldTooManyBlocks) {
    QM_util_MMX_usage_set(0);
    const image source = photo_image(43, 37);
    uint32_t hash = 0;
    for (int32_t layout = 0; layout < 11; ++layout) {
        const scoped_control sampling(QM_CONTROL_JPEG_SAMPLING, layout);
        for (const int32_t optimized : {0, 1}) {
            const scoped_control optimize(QM_CONTROL_JPEG_OPTIMIZE, optimized);
            for (const int32_t compression : {0, progressive}) {
                // The hash depends on the order of the bytes, so the nesting of the loops is part
                // of the expected value: 11 layouts by 2 table choices by 2 codings make 44 files.
                for (const uint8_t value : saved(source, compression)) hash = hash * 31 + value;
            }
        }
    }
    EXPECT_EQ(hash, 669498030U) << "layouts that fit one scan keep their bytes";

    const scoped_control sampling(QM_CONTROL_JPEG_SAMPLING, 11);
    // Three scans of one component each. JPEG allows at most ten blocks in an interleaved MCU.
    EXPECT_EQ(first_bytes(saved(source), sos), byte_vector(3, 1));
    // The eleven usual scans include two of three components. Split up, they give 9 + 2 * 3 = 15.
    EXPECT_EQ(first_bytes(saved(source, progressive), sos), byte_vector(15, 1));
}

TEST(JpegWriter, FollowsTheCallersScript) {
    QM_util_MMX_usage_set(0);
    const image source = noise_image(40, 24, 24);
    // The last number of an entry picks a component, and 0 stands for all three. Three DC entries
    // for one component each and four AC entries that split by component give 3 + 4 * 3 = 15
    // scans.
    const scoped_script script({{0, 0, 7, 0, 2},
                                {0, 0, 7, 0, 1},
                                {0, 0, 7, 0, 3},
                                {1, 63, 7, 3, 0},
                                {1, 63, 2, 2, 0},
                                {1, 63, 1, 1, 0},
                                {1, 63, 0, 0, 0}});
    const byte_vector file = saved(source, progressive);
    EXPECT_EQ(first_bytes(file, sos), byte_vector(15, 1)) << "AC scans are never interleaved";
    // The script sends every coefficient down to its lowest bit, so nothing may differ from a
    // sequential file.
    EXPECT_EQ(pixels_of(load_bytes(file)), pixels_of(load_bytes(saved(source))));

    byte_vector unused;
    // A progressive save with an empty script is an error and does not fall back to the usual one.
    const scoped_control no_scans(QM_CONTROL_JPEG_SCAN_COUNT, 0);
    EXPECT_ERROR(save(source, unused, progressive), QM_ERR_OPTION);
}

TEST(JpegWriter, SplitsTheLongestEndOfBandRuns) {
    // Every block has the same even coefficients, so the last scan is one run that carries correction bits.
    const image source = make_image(1600, 1320, 8, [](int32_t x, int32_t) { return x % 8 < 4 ? 120U : 140U; });
    tag_answers tags;
    // Only DC and the first AC coefficient get a fine step. Steps of 255 bring the others to zero,
    // so that the band ends early in each block.
    tags.values[QM_JPEG_TAG_QUANT_TABLE] = byte_vector{8, 8} + byte_vector(62, 255);
    EXPECT_TRUE(pixels_of(load_bytes(saved(source, progressive))) == pixels_of(load_bytes(saved(source))));
}

TEST(JpegWriter, TakesTheLeftmostChromaAndAveragesItDown) {
    const scoped_control quality(QM_CONTROL_JPEG_QUALITY, 100);
    // Even columns are grey and odd ones red. Chroma taken from the left column of each pair is
    // that of grey, so no red survives.
    const image stripes = make_image(16, 16, 24, [](int32_t x, int32_t) { return x % 2 == 0 ? 0x808080U : 0xFF0000U; });
    // The same colours by rows. Here the chroma of two rows is averaged, which leaves half of the
    // 255 between red and blue.
    const image bars = make_image(16, 16, 24, [](int32_t, int32_t y) { return y % 2 == 0 ? 0x808080U : 0xFF0000U; });
    const auto redness = [](const image& source) {
        const uint32_t pixel = pixels_of(load_bytes(saved(source))).at(4, 4);
        // Red minus blue depends on chroma alone, because luma adds equally to both. That is why
        // it does not matter whether the pixel lies on a grey or a red line.
        return static_cast<int>(pixel >> 16) - static_cast<int>(pixel & 0xFF);
    };
    EXPECT_EQ(redness(stripes), 0);
    EXPECT_NEAR(redness(bars), 127, 3);
}

TEST(JpegWriter, CielabIsMarkedByItsIds) {
    const image source = make_image(8, 8, 24, [](int32_t, int32_t) { return 0xC08040U; });
    byte_vector file;
    {
        const scoped_control lab(QM_CONTROL_JPEG_LAB, 1);
        // The control ends with this block, so the load below can tell CIELab only from the file,
        // by its ids 0, 1 and 2.
        file = saved(source);
    }
    EXPECT_EQ(data_of(file, sos), (byte_vector{3, 0, 0x00, 1, 0x11, 2, 0x11, 0, 63, 0}));
    EXPECT_LE(largest_difference(pixels_of(load_bytes(file)), pixels_of(source)), 10);
}

TEST(JpegWriter, LosslessKeepsEverySample) {
    const loaded_module module({.features = {gray16_feature()}});
    const scoped_control lossless(QM_CONTROL_JPEG_MODE, QM_JPEG_MODE_LOSSLESS);
    const image indexed = noise_image(13, 7, 8);
    set_palette(indexed, {0x123456});
    // Neighbouring columns differ by exactly 0x8000, the one difference whose size is 16 and which
    // has no extra bits. From column 8 on, a slope down the rows is added; its largest value,
    // 0x8000 + 6 * 0x1111, still fits 16 bits.
    const auto extremes = [](int32_t x, int32_t y) {
        return static_cast<uint32_t>(x % 2 * 0x8000 + x / 8 * y * 0x1111);
    };
    // These are all the predictors that lossless JPEG defines for a scan.
    for (int32_t number = 1; number <= 7; ++number) {
        const scoped_control predictor(QM_CONTROL_JPEG_PREDICTOR, number);
        for (const image& source : {noise_image(13, 7, 24), noise_image(13, 7, 8), wide_gray(13, 7, 0, extremes)}) {
            EXPECT_EQ(pixels_of(load_bytes(saved(source))), pixels_of(source)) << number;
        }
        // The file holds colours and no palette, so the result is compared with what the indices
        // stand for.
        EXPECT_EQ(pixels_of(load_bytes(saved(indexed))), colors_of(indexed));
    }
}

TEST(JpegWriter, KeepsWideSamplesWithinThePrecision) {
    const loaded_module module({.features = {gray16_feature()}});
    // The mask leaves 12 bits. The first block of eight columns goes beyond them with 0xF123, and
    // the rest is a ramp from 800 to 2300 that fits.
    const image source = wide_gray(24, 8, 0x0FFF, [](int32_t x, int32_t) { return x < 8 ? 0xF123U : 100U * x; });
    for (const int32_t compression : {0, progressive}) {
        const pixel_grid result = pixels_of(load_bytes(saved(source, compression)));
        // DCT coding clamps to the largest 12-bit value; a wrapped sample would come back as
        // 0x123.
        EXPECT_EQ(result.at(0, 0), 4095U);
        for (int32_t x = 8; x < 24; ++x) EXPECT_NEAR(result.at(x, 3), 100 * x, 50);
    }
    const scoped_control lossless(QM_CONTROL_JPEG_MODE, QM_JPEG_MODE_LOSSLESS);
    // Lossless coding keeps the low 12 bits instead: 0xF123 & 0x0FFF.
    EXPECT_EQ(pixels_of(load_bytes(saved(source))).at(0, 0), 0x123U);
}

TEST(JpegWriter, RefusesWhatItCannotHold) {
    byte_vector file;
    EXPECT_ERROR(save(noise_image(8, 8, 4), file), QM_ERR_FORMAT_BIT_COUNT);
    // The frame stores its width in 16 bits, so 65535 is the limit.
    EXPECT_ERROR(save(noise_image(65536, 1, 8), file), QM_ERR_OUT_OF_LIMITS);
    // These two are refused before anything is written. The saves below fail later and leave more
    // behind, up to the frame header for a 10-bit image.
    EXPECT_EQ(file, byte_vector{});
    EXPECT_ERROR(save(noise_image(8, 8, cmyk), file), QM_ERR_BIT_COUNT);
    EXPECT_EQ(file, marker(soi) + marker(eoi));
    EXPECT_ERROR(save(wide_gray(8, 8, 0x03FF, [](int32_t, int32_t) { return 0U; }), file), QM_ERR_FORMAT_BIT_COUNT);
    EXPECT_EQ(codes_of(file), (byte_vector{app0, com, sof0}));
    // With 100 bytes of room the header does not fit; with 1000 it does, and the error moves to
    // the pixels.
    EXPECT_ERROR(save(noise_image(64, 64, 24), file, 0, 100), QM_ERR_HEADER_WRITE);
    EXPECT_ERROR(save(noise_image(64, 64, 24), file, 0, 1000), QM_ERR_PIXELS_WRITE);
}

TEST(JpegWriter, TagsReplaceHeaderValues) {
    const image source = photo_image(20, 20);
    tag_answers tags;
    tags.values = {{QM_JPEG_TAG_COMMENT, {'a', 'b', 'c', 0}},
                   {QM_JPEG_TAG_QUANT_TABLE, {0}},
                   {QM_JPEG_TAG_LINES, {50, 0}},
                   {QM_JPEG_TAG_SAMPLES_PER_LINE, {3, 0}},
                   {QM_JPEG_TAG_COMPONENT_SAMPLING, {0x12}},
                   {QM_JPEG_TAG_COMPONENT_ID, {9}}};
    // The position decides the marker: the third entry goes to APP3, which is `app1 + 2`.
    tags.user_tags = {{}, {}, {.value = {7, 8}}};
    const byte_vector file = saved(source);
    // Compares the order as well as the set, so asking for a value earlier, later or twice fails
    // here.
    EXPECT_EQ(tags.asked, (std::vector<uint32_t>{200, 201, 202, 203, 204, 205, 206, 207, 212, 213, 214,
                                                 215, 216, 219, 225, 217, 220, 226, 218, 221, 227, 208,
                                                 209, 228, 229, 232, 230, 233, 231, 234, 235, 236, 237}));
    EXPECT_EQ(data_of(file, com), (byte_vector{'a', 'b', 'c', 0}));
    EXPECT_EQ(data_of(file, app1 + 2), (byte_vector{7, 8}));
    // The tag answered 0 for this step, and the file gets 1.
    EXPECT_EQ(data_of(file, dqt).at(1), 1);
    const pixel_grid original = pixels_of(source);
    // The tags ask for 3 by 50 pixels from a source of 20 by 20. Columns are cut off, and lines
    // past the last one, 19, repeat it.
    const image expected = make_image(3, 50, 24, [&](int32_t x, int32_t y) { return original.at(x, std::min(y, 19)); });
    EXPECT_LE(largest_difference(pixels_of(load_bytes(file)), pixels_of(expected)), 24);
}

TEST(JpegWriter, TagsCannotCorruptTheFile) {
    const image source = photo_image(20, 20);
    // The values clash with the rest of the header. A first id of 2 repeats that of the second
    // component, and quantization table 2 is not among the two that the file defines. The first
    // two cases must still give a readable file.
    const struct {
        uint32_t tag;
        byte_vector value;
        int32_t code;
    } cases[] = {
        {QM_JPEG_TAG_THUMBNAIL_WIDTH, {1}, QM_SUCCESS},
        {QM_JPEG_TAG_COMMENT, byte_vector(26, 'x'), QM_SUCCESS},
        {QM_JPEG_TAG_PRECISION, {12}, QM_ERR_FORMAT_BIT_COUNT},
        {QM_JPEG_TAG_LINES, {0, 0}, QM_ERR_OUT_OF_LIMITS},
        {QM_JPEG_TAG_COMPONENT_COUNT, {200}, QM_ERR_HEADER_WRITE},
        {QM_JPEG_TAG_COMPONENT_ID, {2}, QM_ERR_HEADER_INVALID},
        {QM_JPEG_TAG_COMPONENT_SAMPLING, {0x00}, QM_ERR_OPTION},
        {QM_JPEG_TAG_COMPONENT_SAMPLING + 1, {0x44}, QM_ERR_OPTION},
        {QM_JPEG_TAG_COMPONENT_QUANT, {2}, QM_ERR_JPEG_QUANT_DESCRIPTOR},
        {QM_JPEG_TAG_SCAN_TABLES, {0x33}, QM_ERR_HEADER_WRITE},
    };
    for (const auto& [tag, value, code] : cases) {
        SCOPED_TRACE(tag);
        // Made anew for each case, so one bad value at a time is in force.
        tag_answers tags;
        tags.values[tag] = value;
        if (code == QM_SUCCESS) {
            EXPECT_EQ(load_bytes(saved(source)).width(), 20);
        } else {
            byte_vector file;
            EXPECT_ERROR(save(source, file), code);
        }
    }
}

TEST(JpegWriter, ApplicationDataMustFitTheirSegment) {
    const auto save_with = [](size_t size, byte_vector& file) {
        tag_answers tags;
        tags.user_tags = {{.value = byte_vector(size)}};
        return save(photo_image(8, 8), file);
    };
    byte_vector file;
    // 65533 bytes and the two of the length make 65535, the most that the length field can hold.
    EXPECT_OK(save_with(65533, file));
    EXPECT_EQ(data_of(file, app1).size(), 65533U);
    EXPECT_ERROR(save_with(65534, file), QM_ERR_HEADER_WRITE);
    // Application data follow the frame header, so a segment that is too long leaves the parts
    // before it in the file.
    EXPECT_EQ(codes_of(file), (byte_vector{app0, com, sof0}));
}

TEST(JpegWriter, EmbedsAThumbnailThatTheReaderFinds) {
    const auto load_thumbnail = [](const byte_vector& file, image& result) {
        return QM_load_thumbnail_mem(file.data(), static_cast<uint32_t>(file.size()), result.out());
    };
    const image source = noise_image(16, 12, 24);
    image thumbnail;
    EXPECT_ERROR(load_thumbnail(saved(source), thumbnail), QM_ERR_NO_THUMBNAIL);

    const scoped_control embed(QM_CONTROL_JPEG_THUMBNAIL, 1);
    // The width is kept in one byte, and 272 comes out as 16. The thumbnail then has the size of
    // the images below, is not scaled, and can be compared exactly.
    const scoped_control width(QM_CONTROL_JPEG_THUMBNAIL_WIDTH, 256 + 16);
    const scoped_control height(QM_CONTROL_JPEG_THUMBNAIL_HEIGHT, 12);
    for (const image& each : {noise_image(16, 12, 24), noise_image(16, 12, 8)}) {
        ASSERT_OK(load_thumbnail(saved(each), thumbnail));
        EXPECT_EQ(pixels_of(thumbnail), colors_of(each));
    }
    ASSERT_OK(load_thumbnail(saved(wide_gray(32, 24, 0x0FFF, [](int32_t, int32_t) { return 0x400U; })), thumbnail));
    // A 12-bit sample is reduced to its upper 8 bits: 0x400 >> 4 is 0x40. The pixel is the last
    // one of a thumbnail at half size.
    EXPECT_EQ(pixels_of(thumbnail).at(15, 11), 0x404040U);

    byte_vector file = saved(source);
    // The thumbnail starts after 14 bytes of header data, with red as its first byte.
    EXPECT_EQ(data_of(file, app0).at(14), pixels_of(source).at(0, 0) >> 16);
    // Marker and length take 4 bytes, so 17 is byte 13 of the data, the height. 255 rows of 16
    // pixels need 12240 bytes, far more than the segment has.
    file.at(segments_of(file, app0).at(0).offset + 17) = 255;
    EXPECT_ERROR(load_thumbnail(file, thumbnail), QM_ERR_THUMBNAIL_READ);

    // 200 * 200 * 3 is 120000 bytes, which no segment can hold. The save fails before APP0 is
    // written.
    const scoped_control too_wide(QM_CONTROL_JPEG_THUMBNAIL_WIDTH, 200);
    const scoped_control too_high(QM_CONTROL_JPEG_THUMBNAIL_HEIGHT, 200);
    EXPECT_ERROR(save(source, file), QM_ERR_HEADER_WRITE);
    EXPECT_EQ(file, marker(soi) + marker(eoi));
}

int32_t QM_CALL describe_rows(void* /*user*/, QM_DIB_header* header, QM_palette_entry* /*palette*/) {
    *header = {.header_size = sizeof *header, .width = 8, .height = 40, .planes = 1, .bits = 24};
    return 0;
}

// A result other than 0 stops the save. The callback records no error itself, so the one that the
// test sees has to come from the library.
int32_t QM_CALL stop_at_row_20(void* /*user*/, uint8_t* row, int32_t y, uint32_t size) {
    std::fill_n(row, size, 0);
    return y == 20;
}

TEST(JpegWriter, ARowCallbackThatStopsSilentlyFailsTheSave) {
    byte_vector memory(4000);
    for (const int32_t mode : {QM_JPEG_MODE_SEQUENTIAL, QM_JPEG_MODE_LOSSLESS}) {
        QM_IO_descriptor io;
        QPb_IO_inst_lookup(&io);
        QPb_IO_mem_IO_set(&io, memory.data(), static_cast<uint32_t>(memory.size()), 0);
        // The callbacks are replaced after the two calls that fill in the descriptor, so that
        // those cannot overwrite them.
        io.DIB_get = describe_rows;
        io.row_get = stop_at_row_20;
        io.attribute_get = nullptr;
        QM_JPG_option_block options{.mode = mode};
        // Without this, record 0 could stem from the round before.
        QM_error_clear();
        EXPECT_ERROR(QPb_JPG_write(&io, &options, 1, 1, 0), QM_ERR_INTERRUPTED);
        EXPECT_TRUE(stack_records().at(0).file.ends_with("row_input.cpp")) << stack_records().at(0).file;
        // The failed save puts the position back to where it began.
        EXPECT_EQ(QPb_IO_tell(&io), 0);
        // The block was passed with quality 0, and the writer stores the value it used in the
        // caller's copy.
        EXPECT_EQ(options.quality, 100U);
    }
}

TEST(JpegWriter, EveryBuildGivesTheSameBytesAndPixels) {
    uint32_t hash = 0;
    const auto add = [&](const auto& data) {
        for (const uint32_t value : data) hash = hash * 31 + value;
    };
    const image source = noise_image(150, 70, 24);
    // The first round codes CIELab with MMX off, the second the usual colours with MMX on. Each
    // covers three modes, and both the file and its pixels enter the hash.
    for (const int32_t variant : {0, 1}) {
        QM_util_MMX_usage_set(variant);
        const scoped_control lab(QM_CONTROL_JPEG_LAB, 1 - variant);
        for (const int32_t mode : {QM_JPEG_MODE_SEQUENTIAL, QM_JPEG_MODE_LOSSLESS, QM_JPEG_MODE_PROGRESSIVE}) {
            const scoped_control coding(QM_CONTROL_JPEG_MODE, mode);
            add(saved(source));
            add(pixels_of(load_bytes(saved(source))).values);
        }
    }
    // One changed byte or pixel moves this value, but it does not tell which; the tests above help
    // to narrow that down.
    EXPECT_EQ(hash, 2178912142U);
}

TEST(JpegMemory, SequentialCodingHoldsAFewRowsAndProgressiveTheCoefficients) {
    const image source = photo_image(256, 1024);
    constexpr size_t image_size = 256 * 1024 * 3;
    constexpr size_t working_size = 128 * 1024;
    for (const int32_t compression : {0, progressive}) {
        // With chroma halved both ways there are 1.5 coefficients per pixel. At two bytes each
        // they take 3 bytes per pixel, as much as the image itself.
        const size_t coefficients = compression == progressive ? image_size + 64 * 1024 : 0;
        byte_vector file;
        {
            // The source exists already and is not counted. The inner block ends this count before
            // the one for loading starts.
            const counting_allocator allocator;
            file = saved(source, compression);
            // For sequential coding the bound is 128 KiB against an image of 768 KiB, so a writer
            // that buffers the whole image fails.
            EXPECT_LE(allocator.peak_bytes(), coefficients + working_size);
        }
        const counting_allocator allocator;
        load_bytes(file);
        // Loading has to allocate the resulting image too, so its size is added.
        EXPECT_LE(allocator.peak_bytes(), image_size + coefficients + working_size);
    }
}

}  // namespace
}  // namespace qm::test::jpeg
