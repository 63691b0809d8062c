/*
 * Saves generated images as bitmap files and checks the bytes, the error codes and the pixels that
 * come back on loading. Options choose the header kind, the row order and wide grey, and they hold
 * until the scoped object that set them ends, so several tests use blocks or rely on an option
 * still being on. Layout tests read fields at fixed offsets of the file, and the coding tests
 * compare the row bytes exactly, which ties them to the writer's choice between runs and literals.
 */
#include "display/pictures.hpp"
#include "support/formats.hpp"
#include "support/modules.hpp"
#include "support/options.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

constexpr uint32_t plain = QM_FORMAT_BMP;
constexpr uint32_t coded = QM_SAVE_FORMAT(QM_FORMAT_BMP, QM_COMPRESSION_RLE);

byte_vector rows_of(const byte_vector& file) { return slice(file, number_at(file, 10)); }

TEST(BmpWriter, DescribesItself) {
    EXPECT_EQ(answers_of(QM_FORMAT_BMP), (format_answers{"BMP", "Microsoft Windows Bitmap", "*.bmp;*.dib", 19}));
    EXPECT_EQ(compressions_of(QM_FORMAT_BMP), (codes{0, 7}));
    EXPECT_EQ(compressions_of(QM_FORMAT_BMP, 4), (codes{0, 7}));
    EXPECT_EQ(compressions_of(QM_FORMAT_BMP, 24), codes{0});
}

TEST(BmpWriter, LaysTheFileOut) {
    const image source = make_image(1, 2, 24, {0x010203, 0x040506});
    QM_image_resolution_set(source, 100, 1, 200, 1, QM_UNIT_METER);
    // The size 62 is 14 + 40 + 8. A 3-byte pixel and its zero padding make one 32-bit number, and
    // the bottom row comes first.
    const byte_vector expected = file_builder()
                                     .text("BM")
                                     .u32({62, 0, 54, 40, 1, 2})
                                     .u16({1, 24})
                                     .u32({0, 8, 100, 200, 0, 0, 0x040506, 0x010203});
    EXPECT_EQ(save_bytes(source, plain), expected);

    const scoped_control top_down(QM_CONTROL_BMP_TOP_DOWN, 1);
    const byte_vector file = save_bytes(source, plain);
    EXPECT_EQ(static_cast<int32_t>(number_at(file, 22)), -2);
    EXPECT_EQ(number_at(file, 54), 0x010203U);
    // Coded rows keep a positive height, and so run from the bottom up, even with the top-down
    // option still on.
    EXPECT_EQ(number_at(save_bytes(noise_image(3, 2, 8), coded), 22), 2U);
}

TEST(BmpWriter, EveryHeaderAndFormComesBack) {
    for (const int32_t kind : {0, 1, 2}) {
        const scoped_control header(QM_CONTROL_BMP_HEADER, kind);
        for (const form& stored : {run_lists, form(1), form(4), form(8), form(24)}) {
            SCOPED_TRACE(testing::Message() << stored << ", header " << kind);
            const image source = noise_image(13, 3, stored);
            EXPECT_EQ(pixels_of(load_bytes(save_bytes(source, plain))), pixels_of(source));
        }
        expect_every_save_form_agrees(noise_image(13, 3, 4), plain);
        expect_short_buffers_fail(noise_image(5, 2, 1), plain);
    }
    expect_every_save_form_agrees(noise_image(400, 300, 24), plain);
    expect_every_save_form_agrees(noise_image(13, 3, 8), coded);
    expect_short_buffers_fail(noise_image(9, 2, 4), coded);
}

TEST(BmpWriter, WritesInksAndWideGreyAsTheyAreShown) {
    struct example {
        form stored;
        uint32_t bits, colors;
    };
    for (const auto& [stored, bits, colors] : {example{cmyk, 32, 0}, example{gray16, 8, 256}}) {
        SCOPED_TRACE(stored);
        const image source = noise_image(5, 3, stored);
        const byte_vector file = save_bytes(source, plain);
        EXPECT_EQ(number_at(file, 28, 2), bits);
        EXPECT_EQ(number_at(file, 30), 0U) << "compression";
        EXPECT_EQ(number_at(file, 10), 54 + 4 * colors) << "data offset";
        EXPECT_EQ(colors_of(load_bytes(file)), shown_colors(source));
    }
    // Who reads plain 16-bit data as grey gets them back whole.
    const scoped_control grey(QM_CONTROL_BMP_GRAY16, 1);
    const image wide = noise_image(5, 3, gray16);
    EXPECT_EQ(number_at(save_bytes(wide, plain), 28, 2), 16U);
    // Saving 16 bits takes the option alone, but reading them back as grey takes this module too.
    const loaded_module module({.features = {gray16_feature()}});
    EXPECT_EQ(pixels_of(load_bytes(save_bytes(wide, plain))).values, pixels_of(wide).values);
}

TEST(BmpWriter, WritesPlainRowsWholeAsItWouldFetchThemOneByOne) {
    // With no progress to report, the image's rows go out in one piece; with it, they are fetched one by one.
    for (const form& stored : {form(4), form(8), form(24)}) {
        SCOPED_TRACE(stored);
        const image source = noise_image(7, 5, stored);
        // Saved before the log exists, so that this is the copy made in one piece.
        const byte_vector whole = save_bytes(source, plain);
        const progress_log log;
        EXPECT_EQ(save_bytes(source, plain), whole);
        EXPECT_FALSE(log.calls.empty());
    }
}

TEST(BmpWriter, CodesRunsAndLiterals) {
    struct example {
        int32_t bits;
        std::vector<uint32_t> row;
        byte_vector coding;
    };
    // Three differing pixels go out as runs of one, four as a literal. A literal may take in equal
    // neighbours: 3, 3 stays inside one, and so does the first of three 5s, which leaves a run of
    // 2. Literals are padded to an even number of bytes, so five pixels get a zero both at 8 bits,
    // in 5 bytes, and at 4 bits, in 3. A 4-bit run alternates two colours: 5, 0x12 is 1, 2, 1, 2,
    // 1.
    const example examples[] = {
        {8, {9, 9, 9, 9, 9}, {5, 9, 0, 1}},
        {8, {1, 2, 3, 4}, {0, 4, 1, 2, 3, 4, 0, 1}},
        {8, {1, 2, 3}, {1, 1, 1, 2, 1, 3, 0, 1}},
        {8, {1, 2, 3, 3, 4, 5, 5, 5}, {0, 6, 1, 2, 3, 3, 4, 5, 2, 5, 0, 1}},
        {8, {1, 2, 3, 4, 4}, {0, 5, 1, 2, 3, 4, 4, 0, 0, 1}},
        {4, {1, 2, 1, 2, 1, 7}, {5, 0x12, 1, 0x70, 0, 1}},
        {4, {1, 2, 3, 4, 5}, {0, 5, 0x12, 0x34, 0x50, 0, 0, 1}},
        {4, {1, 2, 3, 4, 3, 4, 3, 4}, {0, 4, 0x12, 0x34, 4, 0x34, 0, 1}},
    };
    for (const auto& [bits, row, coding] : examples) {
        const byte_vector file = save_bytes(make_image(static_cast<int32_t>(row.size()), 1, bits, row), coded);
        EXPECT_EQ(number_at(file, 30), bits == 8 ? 1U : 2U);
        EXPECT_EQ(rows_of(file), coding);
    }
}

TEST(BmpWriter, RunsAndLiteralsOfEveryLengthComeBack) {
    for (const int32_t bits : {4, 8}) {
        for (const int32_t width : {254, 255, 256, 257, 530}) {
            // Row 0 is a single run across the width. In the other rows x % 13 gives 231 + y
            // pixels without equal neighbours, as far as the width allows. That reaches 270 and so
            // crosses 255, the most a count byte can hold. Short runs of 1 + y % 4 pixels fill the
            // rest.
            const image source = make_image(width, 40, bits, [](int32_t x, int32_t y) {
                return y == 0 ? 3 : x > 230 + y ? x / (1 + y % 4) % 3 : x % 13;
            });
            EXPECT_EQ(pixels_of(load_bytes(save_bytes(source, coded))), pixels_of(source)) << bits << " " << width;
        }
    }
}

TEST(BmpWriter, RefusesWhatTheFileCannotHold) {
    EXPECT_EQ(save_errors(noise_image(2, 2, 24), coded), codes{QM_ERR_COMPRESSION});
    EXPECT_EQ(save_errors(noise_image(0, 2, 24), plain), codes{QM_ERR_DIMENSIONS});
    {
        const scoped_control core(QM_CONTROL_BMP_HEADER, 0);
        EXPECT_EQ(save_errors(noise_image(2, 2, 8), coded), codes{QM_ERR_COMPRESSION});
        // 32768 is one more than a signed 16-bit width can hold.
        EXPECT_EQ(save_errors(noise_image(32768, 1, 1), plain), codes{QM_ERR_DIMENSIONS});
    }
    // With no header kind chosen, as in the test of inks above, cmyk goes out as 32 bits. These
    // two kinds refuse it.
    for (const int32_t kind : {0, 2}) {
        const scoped_control other(QM_CONTROL_BMP_HEADER, kind);
        for (const form& stored : {form(32), cmyk}) {
            EXPECT_EQ(save_errors(noise_image(2, 2, stored), plain), codes{QM_ERR_WRITE_BIT_COUNT}) << kind;
        }
    }
    const scoped_control unknown(QM_CONTROL_BMP_HEADER, 3);
    EXPECT_EQ(save_errors(noise_image(2, 2, 8), plain), codes{QM_ERR_HEADER_INVALID});
}

TEST(BmpWriter, SaysWhichPartDidNotFit) {
    const image source = noise_image(3, 2, 4);  // 14 + 40 bytes of headers, 64 of palette, 8 of rows
    // The headers end at 54, the palette at 118 and the rows at 126, so 10 and 30 stop inside a
    // header, 60 inside the palette and 120 inside the rows.
    const std::pair<uint32_t, int32_t> examples[] = {
        {10, QM_ERR_HEADER_WRITE}, {30, QM_ERR_HEADER_WRITE}, {60, QM_ERR_PALETTE_WRITE}, {120, QM_ERR_PIXELS_WRITE}};
    for (const auto& [size, error] : examples) {
        byte_vector room(size);
        uint32_t used = 0;
        QM_save_mem(source, room.data(), 0, size, 0, 1, plain, &used);
        EXPECT_EQ(errors(), codes{error}) << size;
        EXPECT_EQ(used, size);
    }
}

TEST(BmpWriter, OffersItsTags) {
    const scoped_control OS2(QM_CONTROL_BMP_HEADER, 2);
    const tag_answers answers({{106, 77}, {112, 5}, {116, 0xABCDEF}});
    const byte_vector file = save_bytes(noise_image(2, 2, 24), plain);
    // Tags 100 to 105, which a load reports too, are not asked for when saving.
    EXPECT_EQ(answers.asked, (std::vector<uint32_t>{106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116}));
    EXPECT_EQ(number_at(file, 14 + 24), 77U);
    EXPECT_EQ(number_at(file, 14 + 46, 2), 5U);
    EXPECT_EQ(number_at(file, 14 + 60), 0xABCDEFU);
}

TEST(BmpWriter, CountsPerMeterWhenHeadersCountPerInch) {
    QM_DIB_resolution_units_set(QM_UNIT_INCH);
    const image source = noise_image(2, 2, 24);
    QM_image_resolution_set(source, 300, 1, 300, 1, QM_UNIT_INCH);
    const byte_vector file = save_bytes(source, plain);
    // 300 per inch is 300 / 0.0254 = 11811.02 per metre, stored as 11811. Loading converts it back
    // to 300 because the unit is set to inches.
    EXPECT_EQ(number_at(file, 38), 11811U);
    EXPECT_EQ(QPb_DIB_pointer_get(load_bytes(file))->x_resolution, 300);
}

}  // namespace
}  // namespace qm::test
