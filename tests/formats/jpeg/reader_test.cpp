/*
 * Builds JPEG streams segment by segment and checks the exact pixels, warnings, error numbers and
 * tags that loading them gives. The tests put a start with tables before a frame, a scan header
 * and coded data, and hand the bytes to the loader or straight to QPb_JPG_read. A flat block codes
 * a DC difference, so with the plain tables an 8-bit sample is 128 plus the sum of its component's
 * differences so far. Controls and modules are set by scoped objects that hold to the end of their
 * block, so checks of the default behaviour have to come before them.
 */
#include "formats/jpeg/streams.hpp"
#include "support/modules.hpp"
#include "support/options.hpp"
#include "support/probes.hpp"

namespace qm::test::jpeg {
namespace {

/// The top left pixel of each block in the first row.
values block_levels(const byte_vector& file) {
    const pixel_grid pixels = pixels_of(load_bytes(file));
    values levels;
    // One pixel stands for its block, so this suits only blocks that are flat.
    for (int32_t x = 0; x < pixels.width; x += 8) levels.push_back(pixels.at(x, 0));
    return levels;
}

HQUIL alpha_of(HQUIL source) {
    // Starts as null, so an image for which the call sets nothing yields null, which the tests
    // take as having no alpha channel.
    HQUIL alpha = nullptr;
    QM_image_alpha_get(source, &alpha);
    return alpha;
}

// The six zero bytes are the version and two flag words, which puts the transform in the segment's
// twelfth byte, where the Adobe layout has it.
byte_vector adobe(uint8_t transform) {
    return segment(app14, bytes_of("Adobe") + byte_vector(6) + byte_vector{transform});
}
// The interval is a 16-bit count of MCUs with the high byte first, so this form reaches 255 at
// most.
byte_vector restart_interval(uint8_t count) { return segment(dri, {0, count}); }

// Has neither a start marker nor tables, so that a test can put its own in front. With the plain
// tables its level is 128 + 10 = 138.
const byte_vector gray_block = frame(sof0, 8, 8, 8) + scan({1}) + coded().flat(10) + marker(eoi);

TEST(JpegReader, RefusesDamagedHeaders) {
    const byte_vector start = plain_start();
    // Leaves out the AC table, which both a sequential scan and the AC scan of a progressive frame
    // need.
    const byte_vector without_ac = marker(soi) + plain_dc_table();
    // Each case gives the error and the two numbers in its first stack record. The table size
    // case, for instance, has code counts of 255 and 2, and the record holds their sum, 257, one
    // more than there are byte values to code.
    const struct {
        byte_vector file;
        int32_t code, first, second;
    } cases[] = {
        {start, QM_ERR_HEADER_READ, 2, 0},
        {start + segment(dht, {0x04}), QM_ERR_JPEG_TABLE_NUMBER, 4, 0},
        {start + segment(dht, byte_vector{0, 255, 2} + byte_vector(14)), QM_ERR_JPEG_TABLE_SIZE, 257, 0},
        {start + byte_vector{0xFF, dht, 0, 40}, QM_ERR_HEADER_READ, -1, 0},
        {start + segment(0xCC, {}), QM_ERR_JPEG_UNSUPPORTED, 0xFFCC, 0},
        {start + segment(dqt, byte_vector(65, 0x04)), QM_ERR_JPEG_QUANT_DESCRIPTOR, 4, 0},
        {start + segment(dqt, byte_vector(65, 0x20)), QM_ERR_JPEG_QUANT_PRECISION, 2, 0},
        {start + segment(dri, {0, 0, 0}), QM_ERR_HEADER_READ, 1, 0},
        {start + byte_vector{0xFF, app1, 0, 12, 1}, QM_ERR_HEADER_READ, 10, 0},
        {start + byte_vector{0xFF, com, 0, 12, 1}, QM_ERR_HEADER_READ, 9, 0},
        {start + frame(0xC9, 8, 8, 8), QM_ERR_NOT_IMPLEMENTED, 0, 0},
        {start + scan({1}), QM_ERR_NOT_IMPLEMENTED, 0, 0},
        {start + frame(sof0, 9, 8, 8), QM_ERR_FORMAT_BIT_COUNT, 9, 132},
        {start + frame(sof2, 16, 8, 8), QM_ERR_FORMAT_BIT_COUNT, 16, 131},
        {start + frame(sof3, 40, 8, 8) + scan({1}, 1), QM_ERR_FORMAT_BIT_COUNT, 40, 0},
        {start + frame(sof0, 8, 8, 8) + marker(eoi), QM_ERR_JPEG_MARKER, 0xFFD9, 0xFFDA},
        {start + frame(sof0, 8, 8, 8) + scan({2}), QM_ERR_HEADER_INVALID, 4, 4},
        {start + frame(sof0, 8, 8, 8, {0x11, 0x01, 0x11}) + scan({1, 2, 3}), QM_ERR_HEADER_INVALID, 0, 0},
        {start + frame(sof0, 8, 8, 8, {0x11, 0x11}) + scan({1, 2}), QM_ERR_JPEG_UNSUPPORTED, 0, 0},
        {start + frame(sof2, 8, 8, 8, {0x11, 0x11}) + marker(eoi), QM_ERR_JPEG_SCAN_COUNT, 2, 0},
        {start + frame(sof3, 8, 8, 8) + scan({1}, 8), QM_ERR_INTERNAL, 1, 45},
        {without_ac + gray_block, QM_ERR_JPEG_HUFFMAN_TABLE, 0, 0},
        {without_ac + frame(sof2, 8, 8, 8) + scan({1}, 1, 5), QM_ERR_JPEG_HUFFMAN_TABLE, 0, 0},
        {marker(soi) + frame(sof3, 8, 8, 8) + scan({1}, 1), QM_ERR_JPEG_HUFFMAN_TABLE, 0, 0},
    };
    for (const auto& [file, code, first, second] : cases) {
        image result;
        EXPECT_ERROR(load(file, result), code);
        // The numbers tell apart cases that share an error code, such as the several failed header
        // reads.
        EXPECT_EQ(std::pair(stack_records().at(0).first, stack_records().at(0).second), std::pair(first, second))
            << code;
    }
}

TEST(JpegReader, ToleratesWhatOtherWritersGetWrong) {
    const byte_vector start = plain_start();
    // Three blocks side by side, so each of them shows what the prediction was when it was
    // decoded.
    const byte_vector three_blocks = frame(sof0, 8, 24, 8) + scan({1});
    const byte_vector one = coded().flat(5);
    // Where no warnings are listed, none may be given. Predictions show which restarts took
    // effect: with no markers at all, three differences of 5 add up to 133, 138 and 143, while a
    // marker found, even late or misnumbered, starts again from 128 and gives 133. Without a
    // quantisation table the coefficients count as 0, which leaves 128.
    const struct {
        const char* name;
        byte_vector file;
        values levels;
        codes warned{};
    } cases[] = {
        {"bytes between segments", start + byte_vector{0x12, 0x34, 0xFF, 0, 0xFF, 0xFF} + gray_block, {138}},
        {"a length of 0", start + byte_vector{0xFF, app0, 0, 0} + gray_block, {138}},
        {"no quantisation table", marker(soi) + plain_dc_table() + plain_ac_table() + gray_block, {128}},
        {"factors on a lone component",
         start + frame(sof0, 8, 16, 8, {0x22}) + scan({1}) + coded().flat(1).flat(2),
         {129, 131}},
        {"data that end early",
         start + three_blocks + coded().flat(4).bits(0, 8),
         {132, 132, 132},
         {QM_WARN_END_OF_DATA}},
        {"restart numbers out of order",
         start + restart_interval(1) + three_blocks + one + marker(rst0 + 5) + one + marker(rst0) + one,
         {133, 133, 133}},
        {"no restart markers at all",
         start + restart_interval(1) + three_blocks + coded().flat(5).flat(5).flat(5),
         {133, 138, 143}},
        {"a late restart marker",
         start + restart_interval(2) + three_blocks + coded().flat(5).flat(5) + byte_vector(40, 7) + marker(rst0) + one,
         {133, 138, 133}},
    };
    for (const auto& [name, file, levels, warned] : cases) {
        EXPECT_EQ(block_levels(file), levels) << name;
        EXPECT_EQ(warnings(), warned) << name;
    }
}

TEST(JpegReader, ChoosesTheColorModel) {
    // Codes one pixel whose components, numbered from 1, have the given levels on the 8-bit scale.
    // For 12 bits the distance from the middle is multiplied by 16, so the same levels must give
    // the same colour.
    const auto color = [](const byte_vector& before, const std::vector<int>& levels, int precision = 8) {
        coded data;
        byte_vector ids;
        for (const int level : levels) {
            data.flat((level - 128) << (precision - 8));
            ids.push_back(static_cast<uint8_t>(ids.size() + 1));
        }
        return loaded_values(plain_start() + before + frame(sof0, precision, 1, 1, byte_vector(ids.size(), 0x11)) +
                             scan(ids) + data)
            .at(0);
    };
    // Luma 76 with chroma 85 and 255 is red: 76 + 1.402 * 127 is 254, or 0xFE, and the other two
    // channels come out as 0. Red is the high byte of the value.
    EXPECT_EQ(color({}, {76, 85, 255}), 0xFE0000U);
    EXPECT_EQ(color({}, {29, 255, 107}), 0x0000FEU);
    EXPECT_EQ(color({}, {76, 85, 255}, 12), 0xFE0000U);
    // Without an Adobe segment the fourth component leaves the colour alone.
    EXPECT_EQ(color({}, {76, 85, 255, 9}), 0xFE0000U);
    EXPECT_EQ(color(adobe(1), {76, 85, 255}), 0xFE0000U);
    EXPECT_EQ(color(adobe(0), {0x10, 0x20, 0x30}), 0x102030U);
    // The inks are stored inverted: black 0xDF stands for 0x20, which is taken off each of the
    // others and stops at 0, so 0x10, 0x30, 0xFF become 0x00, 0x10, 0xDF.
    EXPECT_EQ(color(adobe(0), {0x10, 0x30, 0xFF, 0xDF}), 0x0010DFU);
    // The three components first convert to 0xFE, 0, 0, which are inverted to 0x01, 0xFF, 0xFF.
    // Black 0xF0 then takes off 0x0F.
    EXPECT_EQ(color(adobe(2), {76, 85, 255, 0xF0}), 0x00F0F0U);
    // Has to follow the checks above, since from here on three components with ids from 1 are read
    // as CIELAB.
    const scoped_control lab(QM_CONTROL_JPEG_LAB, 1);
    EXPECT_EQ(color({}, {241, 133, 100}), 0xF7FFFFU);
}

TEST(JpegReader, IdsFromZeroAreCielabWhereNoSegmentSaysYcbcr) {
    // The differences put the three components at 241, 133 and 100, the levels that the test
    // before reads as CIELAB by a control.
    const byte_vector rest = frame(sof0, 8, 1, 1, {0x11, 0x11, 0x11}) + scan({1, 2, 3}) +
                             coded().flat(241 - 128).flat(133 - 128).flat(100 - 128);
    const byte_vector jfif = segment(app0, bytes_of("JFIF") + byte_vector{0, 1, 2, 0, 0, 1, 0, 1, 0, 0});
    // This comment outweighs the JFIF segment before it: ids from zero are CIELAB again, which a
    // comment with other text does not bring about.
    const byte_vector own_comment = segment(com, bytes_of("Created by Velquist Corp.") + byte_vector{0});
    const uint32_t as_lab = 0xF7FFFF;
    // Still has the ids 1, 2 and 3, so it gives the YCbCr reading to compare with.
    const uint32_t as_ycc = loaded_values(plain_start() + rest).at(0);
    // If both readings gave one colour, the cases below could not tell them apart.
    ASSERT_NE(as_ycc, as_lab);
    const struct {
        byte_vector before;
        uint32_t pixel;
    } cases[] = {
        {{}, as_lab},
        {jfif, as_ycc},
        {adobe(1), as_ycc},
        {jfif + segment(com, bytes_of("Created by another program")), as_ycc},
        {jfif + own_comment, as_lab},
    };
    for (const auto& [before, pixel] : cases) {
        EXPECT_EQ(loaded_values(numbered_from_zero(plain_start() + before + rest)).at(0), pixel) << before.size();
    }
}

TEST(JpegReader, RepeatsSamplesInAnyRatio) {
    // Transform 0 stores the components as they are, so each byte of a pixel shows one of them.
    // The MCU is 24 pixels wide and holds three blocks of the first component (128, 129, 130), two
    // of the second (128, 129) and one of the third.
    const byte_vector file = plain_start() + adobe(0) + frame(sof0, 8, 24, 1, {0x31, 0x21, 0x11}) + scan({1, 2, 3}) +
                             coded().flat(0).flat(1).flat(1).flat(0).flat(1).flat(0);
    const pixel_grid pixels = pixels_of(load_bytes(file));
    // The second component spreads 16 samples over 24 pixels, so its second block begins at pixel
    // 12, inside the first component's second block, which runs from 8 to 15.
    EXPECT_EQ((values{pixels.at(7, 0), pixels.at(11, 0), pixels.at(12, 0), pixels.at(16, 0)}),
              (values{0x808080, 0x818080, 0x818180, 0x828180}));
}

TEST(JpegReader, AFourthComponentIsAlphaUnlessItIsInk) {
    const scoped_control alpha(QM_CONTROL_JPEG_ALPHA, 1);
    // Two MCUs of five blocks: two of the first component and one of each other. The fourth rises
    // by 10 in both, to 138 and then 148, and as it has half the width, each of its blocks covers
    // 16 pixels.
    const byte_vector rest = frame(sof0, 8, 32, 1, {0x21, 0x11, 0x11, 0x11}) + scan({1, 2, 3, 4}) +
                             coded().flat(0).flat(0).flat(0).flat(0).flat(10).flat(0).flat(0).flat(0).flat(0).flat(10);
    const image with_alpha = load_bytes(plain_start() + rest);
    const pixel_grid opacity = pixels_of(alpha_of(with_alpha));
    EXPECT_EQ((values{opacity.at(15, 0), opacity.at(16, 0), opacity.at(31, 0)}), (values{138, 148, 148}));
    // The Adobe segment makes the fourth component ink, so no alpha channel appears although the
    // control asks for one.
    EXPECT_EQ(alpha_of(load_bytes(plain_start() + adobe(2) + rest)), nullptr);
}

TEST(JpegReader, WideGrayNeedsItsModule) {
    // At 12 bits the middle is 0x800, so the sample is 0x800 + 0x345 = 0xB45.
    const byte_vector dct = plain_start() + frame(sof0, 12, 1, 1) + scan({1}) + coded().flat(0x345);
    // At 10 bits the first prediction is 0x200, so the sample is 0x245.
    const byte_vector lossless = plain_start() + frame(sof3, 10, 1, 1) + scan({1}, 1, 0) + coded().dc(0x45);
    // Without the module the samples are cut to their upper 8 bits: 0xB45 >> 4 = 0xB4, and below
    // 0x245 >> 2 = 0x91.
    EXPECT_EQ(loaded_values(dct), values{0xB4});
    EXPECT_EQ(loaded_values(lossless), values{0x91});
    // Both streams load again unchanged, now with every bit kept, so the module may only be
    // registered after the checks above.
    const loaded_module module({.features = {gray16_feature()}});
    EXPECT_EQ(loaded_values(dct), values{0xB45});
    EXPECT_EQ(loaded_values(lossless), values{0x245});
    // The first byte of the frame header is the precision: saving the loaded image writes 12 bits
    // again, not 16.
    EXPECT_EQ(segments_of(saved(load_bytes(dct)), sof0).at(0).data.at(0), 12) << "the image got its mask";
}

TEST(JpegReader, LosslessFollowsTheStandard) {
    const auto file = [](const byte_vector& header, const byte_vector& rest) {
        return plain_start() + header + rest + marker(eoi);
    };
    const byte_vector square = frame(sof3, 8, 2, 2);
    const byte_vector differences = coded().dc(1).dc(2).dc(-3).dc(0);
    // Predictor 4 is left + above - upper left. The first row uses the left sample only (128 + 1,
    // 129 + 2), the second starts from the one above (129 - 3 = 126), and the last is 126 + 131 -
    // 129 = 128.
    EXPECT_EQ(loaded_values(file(square, scan({1}, 4, 0) + differences)), (values{129, 131, 126, 128}));
    EXPECT_EQ(loaded_values(file(frame(sof3, 8, 2, 2, {0x22}), scan({1}, 4, 0) + differences)),
              (values{129, 131, 126, 128}));
    // A point transform of 2 halves the middle of the range twice, to 32. Predictor 7 averages
    // left and above, so the samples are 33, 35, 30 and (30 + 35) / 2 = 32, each shifted left by 2
    // at the end.
    EXPECT_EQ(loaded_values(file(square, scan({1}, 7, 0, 2) + differences)), (values{132, 140, 120, 128}))
        << "point transform";
    // After the marker the second row is predicted like a first one: from 128, then from the left,
    // although predictor 2 would use the sample above.
    EXPECT_EQ(loaded_values(file(restart_interval(2) + square,
                                 scan({1}, 2, 0) + coded().dc(1).dc(2) + marker(rst0) + coded().dc(-3).dc(0))),
              (values{129, 131, 125, 125}));
    // The extreme difference takes the middle, 32768, to 0. The next sample is 256, whose upper
    // byte is 1.
    EXPECT_EQ(loaded_values(file(frame(sof3, 16, 2, 1), scan({1}, 1, 0) + coded().dc(-32768).dc(256))), (values{0, 1}));

    const byte_vector color = frame(sof3, 12, 1, 1, {0x11, 0x11, 0x11});
    // At 12 bits the samples are 2048 + 16, + 32 and + 48, and a shift by 4 gives 0x81, 0x82 and
    // 0x83. No colour conversion is applied.
    EXPECT_EQ(loaded_values(file(color, scan({1, 2, 3}, 1, 0) + coded().dc(16).dc(32).dc(48))), values{0x818283});
    // The components come in two scans, the last one first, and still have to land in their own
    // channels.
    EXPECT_EQ(loaded_values(file(color, scan({3}, 1, 0) + coded().dc(48) + scan({1, 2}, 1, 0) + coded().dc(16).dc(32))),
              values{0x818283});
    // An MCU holds two samples of the first component, one above the other, and one of each other.
    // Pixel 5 is the right one of the third row. With predictor 2 it takes what stands above it in
    // each component: 128 + 1 + 2 + 2 = 133, or 0x85, then 129 and 128.
    EXPECT_EQ(loaded_values(file(frame(sof3, 8, 2, 4, {0x12, 0x11, 0x11}),
                                 scan({1, 2, 3}, 2, 0) +
                                     coded().dc(1).dc(1).dc(0).dc(0).dc(2).dc(2).dc(1).dc(0).dc(0).dc(0).dc(0).dc(0)))
                  .at(5),
              0x858180U);
}

TEST(JpegReader, LosslessDataCutShortGoOnFromTheLastPrediction) {
    // A table whose code of one 0 bit stands for the difference category 2: past the data, every sample reads zero
    // bits and is its prediction less 3.
    const byte_vector table = segment(dht, byte_vector{0x00, 1, 1, 1, 1} + byte_vector(12) + byte_vector{2, 0, 1, 5});
    // The table follows the plain ones and has the number of the first DC table, so it takes that
    // one's place.
    const auto file = [&](const byte_vector& header, const byte_vector& rest) {
        return plain_start() + table + header + rest + marker(eoi);
    };
    // +20, +2 and +1 fill two bytes, which end the first row.
    const byte_vector first_row = coded().bits(0b1110, 4).bits(20, 5).bits(0b0, 1).bits(2, 2).bits(0b110, 3).bits(1, 1);
    // The second row starts with 148 - 3 = 145, goes on with 145 + 150 - 148 - 3 = 144, and then
    // 144 + 151 - 150 - 3 = 142.
    EXPECT_EQ(loaded_values(file(frame(sof3, 8, 3, 4), scan({1}, 4, 0) + first_row)),
              (values{148, 150, 151, 145, 144, 142, 142, 138, 133, 139, 132, 124}));

    // The data of the first row end early, but a restart marker lets the second go on.
    const byte_vector short_row = coded().bits(0b0, 1).bits(2, 2).bits(0b110, 3).bits(1, 1);
    // Codes -1, +3 and 0. After the restart they count from 128 along the row: 127, 130, 130.
    const byte_vector second_row = coded().bits(0b110, 3).bits(0, 1).bits(0b0, 1).bits(3, 2).bits(0b10, 2);
    // The first row's +2 and +1 take 7 bits. The 1 bit that fills the byte and a zero bit after it
    // make the code 10, a difference of 0, so the third sample repeats 131 instead of dropping by
    // 3.
    EXPECT_EQ(loaded_values(file(restart_interval(3) + frame(sof3, 8, 3, 2),
                                 scan({1}, 4, 0) + short_row + marker(rst0) + second_row)),
              (values{130, 131, 131, 127, 130, 130}));
}

TEST(JpegReader, SequentialDataCutShortRepeatWhatZeroBitsDecodeTo) {
    // Here zero bits are the DC difference -3, and the plain AC table takes them for the end of the block.
    const byte_vector table = segment(dht, byte_vector{0x00, 1, 1, 1} + byte_vector(13) + byte_vector{2, 0, 1});
    // Two blocks of +1 fill three bytes, which end the first row of blocks.
    const byte_vector data = coded().bits(0b110, 3).bits(1, 1).symbol(0).bits(0b110, 3).bits(1, 1).symbol(0);
    const pixel_grid pixels =
        pixels_of(load_bytes(plain_start() + table + frame(sof0, 8, 16, 24) + scan({1}) + data + marker(eoi)));
    values levels;
    for (int32_t y = 0; y < pixels.height; y += 8) {
        for (int32_t x = 0; x < pixels.width; x += 8) levels.push_back(pixels.at(x, y));
    }
    // The two coded blocks are 129 and 130. Each of the four missing ones is 3 lower than the one
    // before it, across the ends of the rows too.
    EXPECT_EQ(levels, (values{129, 130, 127, 124, 121, 118}));
}

TEST(JpegReader, ProgressiveScansCanBeCutShort) {
    // The first scan sends the DC coefficient without its lowest bit, so 5 stands for 10 and the
    // level is 138.
    const byte_vector start = plain_start() + frame(sof2, 8, 8, 8) + scan({1}, 0, 0, 1) + coded().dc(5);
    // Adds the bit left out: 10 becomes 11, and the level 139. The tests below tell by it whether
    // this scan was read.
    const byte_vector refinement = scan({1}, 0, 0, 0x10) + coded().bits(1, 1);
    // The segment between the scans holds the bytes of an end marker, which must be skipped by the
    // segment's length and not end the image.
    EXPECT_EQ(block_levels(start + segment(dnl, {0xFF, eoi}) + refinement + marker(eoi)), values{139});
    EXPECT_EQ(block_levels(start + refinement + flat_quant_table(1) + marker(eoi)), values{139});
    // Reading stops at the scan without data, so the refinement after it has no effect.
    EXPECT_EQ(block_levels(start + scan({1}, 1, 63) + refinement + marker(eoi)), values{138}) << "a scan without data";
    const scoped_control limit(QM_CONTROL_JPEG_SCANS_TO_READ, 1);
    // The limit of one scan leaves the refinement unread.
    EXPECT_EQ(block_levels(start + refinement + marker(eoi)), values{138});
}

TEST(JpegReader, AProgressiveFrameKeepsWhatItsScansGaveBeforeOneFailed) {
    // A module that reads through the default callbacks keeps the image of a read that failed, and its rows go straight
    // into it. The second scan names an AC table that does not exist; the rows are those of the first.
    byte_vector file = plain_start() + frame(sof2, 8, 8, 8) + scan({1}, 0, 0, 1) + coded().dc(5) +
                       segment(sos, {1, 1, 0x01, 1, 63, 0}) + marker(eoi);
    image picture;
    QM_IO_descriptor io;
    QM_load_CB_data block;
    open_for_module_read(io, block, file, picture);

    QM_JPG_option_block options{};
    // The options have to be filled in for the JPEG filter before the read that takes them.
    ASSERT_EQ(QPb_QPr_filter_image_flags_get(QPb_QPr_filter_search(QM_FORMAT_JPEG), &options), 1);
    EXPECT_EQ(QPb_JPG_read(&io, &options, 1, 1), 1);
    EXPECT_EQ(errors(), codes{QM_ERR_JPEG_HUFFMAN_TABLE});
    // All 64 pixels have the level of the first scan, 128 + 5 * 2, although the read reported an
    // error.
    EXPECT_EQ(pixels_of(picture).values, values(64, 138));
}

TEST(JpegReader, ReportsTagsAndResolution) {
    // The density unit is 2, dots per centimetre, with 0 across and 72 down.
    const byte_vector jfif = segment(app0, bytes_of("JFIF") + byte_vector{0, 1, 2, 2, 0, 0, 0, 72, 0, 0});
    const byte_vector file = plain_start() + jfif + segment(com, byte_vector(100, 'x')) + segment(com, {'a'}) +
                             segment(app1 + 2, {7, 8}) + gray_block;
    // Must exist before the load, as it records the tags while they are reported.
    tag_log tags;
    const image result = load_bytes(file);
    EXPECT_EQ(tags.ids(), (values{208, 200, 201, 202, 203, 204, 205, 206, 207, 207, 240, 212,
                                  213, 214, 215, 216, 219, 225, 228, 229, 232, 235, 236, 237}));
    // The density of 0 is reported as 300 in the tag, while the image itself keeps a resolution of
    // 0.
    EXPECT_EQ(tags.number(QM_JPEG_TAG_X_DENSITY), 300U);
    // Index 9 is the second comment. Its tag has 80 bytes: the one letter, then 79 that are left
    // from the longer comment before it.
    EXPECT_EQ(tags.tags.at(9).value, bytes_of("a") + byte_vector(79, 'x'));
    EXPECT_EQ(tags.at(QM_JPEG_TAG_APP1 + 2).value, (byte_vector{7, 8}));
    EXPECT_EQ(QPb_DIB_pointer_get(result)->x_resolution, 0);
    // 72 dots per centimetre are 7200 per metre.
    EXPECT_EQ(QPb_DIB_pointer_get(result)->y_resolution, 7200);
    // Without a JFIF segment the resolution is 300 dots per inch, which is 11811 per metre.
    EXPECT_EQ(QPb_DIB_pointer_get(load_bytes(plain_start() + gray_block))->x_resolution, 11811);
}

TEST(JpegReader, ACancelledLoadFinishesItsMcuRow) {
    const byte_vector file = saved(photo_image(8, 40));
    const progress_log progress(1);
    image result;
    EXPECT_ERROR(load(file, result), QM_ERR_INTERRUPTED);
    // All 16 rows of the MCU row are still reported after the cancellation, but none of the 24
    // rows below them.
    EXPECT_EQ(progress.calls.size(), 16U);
}

TEST(JpegReader, RowsDecodedIntoTheImageMatchRowsDeliveredOneByOne) {
    // With no progress to report, a frame is decoded straight into the image; with it, row by row. Odd widths have
    // padding; a cut file ends inside the coded data, and a damaged one has a byte of it changed.
    for (const int32_t mode : {QM_JPEG_MODE_SEQUENTIAL, QM_JPEG_MODE_LOSSLESS, QM_JPEG_MODE_PROGRESSIVE}) {
        const scoped_control coding(QM_CONTROL_JPEG_MODE, mode);
        for (const form& stored : {form(8), form(24)}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << stored);
            const byte_vector file = saved(noise_image(13, 11, stored));
            for (const byte_vector& variant :
                 {file, slice(file, 0, file.size() * 3 / 4), with_number(file, file.size() - 20, 0x5A, 1)}) {
                // Has to be taken before the log exists, because the log is what switches the
                // second load to delivery by rows.
                const load_outcome direct = load_outcome_of(variant);
                const progress_log log;
                EXPECT_EQ(load_outcome_of(variant), direct);
                // Rows, if any, came one by one; a progressive frame delivers them even after a scan fails.
                if (mode != QM_JPEG_MODE_PROGRESSIVE || !direct.pixels.values.empty()) {
                    EXPECT_EQ(log.calls.empty(), direct.pixels.values.empty());
                }
            }
        }
    }
}

TEST(JpegFilter, DescribesItselfAndItsFiles) {
    EXPECT_EQ(answers_of(QM_FORMAT_JPEG), (format_answers{"JFIF", "JPEG File Interchange Format", "*.jpg;*.jpeg", 19}));
    EXPECT_EQ(compressions_of(QM_FORMAT_JPEG, 8), codes{QM_COMPRESSION_JPEG});
    EXPECT_EQ(compressions_of(QM_FORMAT_JPEG, 4), codes{});

    // The stream ends after the frame header, so the information must come from the headers alone.
    // The 12-bit frame is described as 8 bits deep, which is how it loads without the module for
    // wide gray.
    const file_info info = info_of(plain_start() + frame(sof2, 12, 7, 5));
    EXPECT_EQ((codes{info.format, info.compression, info.page_count}), (codes{QM_FORMAT_JPEG, QM_COMPRESSION_JPEG, 1}));
    EXPECT_EQ((codes{info.header.width, info.header.height, info.header.bits}), (codes{7, 5, 8}));
}

TEST(JpegFilter, EveryModePassesTheCommonChecks) {
    for (const int32_t mode : {QM_JPEG_MODE_SEQUENTIAL, QM_JPEG_MODE_LOSSLESS, QM_JPEG_MODE_PROGRESSIVE}) {
        SCOPED_TRACE(mode);
        const scoped_control coding(QM_CONTROL_JPEG_MODE, mode);
        const scoped_control optimize(QM_CONTROL_JPEG_OPTIMIZE, 1);
        const image wide = noise_image(1500, 17, 24);  // more than one buffer of input
        byte_vector file;
        image result;
        // The saves also leave in file what the loads below read, so they must come first.
        for_each_allocation_failure([&] { return save(wide, file); });
        for_each_allocation_failure([&] { return load(file, result); });
        expect_every_load_form_agrees(file);

        const image small = photo_image(9, 5);
        expect_every_save_form_agrees(small, QM_FORMAT_JPEG);
        expect_short_buffers_fail(small, QM_FORMAT_JPEG);
        expect_truncation_is_noticed(saved(small), false);
        expect_damage_is_survived(saved(small));
    }
}

/// Counts what a module's descriptor is given.
struct module_load {
    // The user pointer is the descriptor's context, which the test sets to a module_load.
    static int32_t QM_CALL header(void* user, const QM_DIB_header* given, const QM_palette_entry* /*palette*/) {
        static_cast<module_load*>(user)->width = given->width;
        return 0;
    }
    // Keeps only the first byte of each row, in the order of delivery.
    static int32_t QM_CALL row(void* user, const uint8_t* given, int32_t /*y*/, uint32_t /*size*/) {
        static_cast<module_load*>(user)->levels.push_back(given[0]);
        return 0;
    }
    int32_t width = 0;
    values levels;
};

TEST(JpegReader, ModulesCanSupplyTheFrame) {
    // Goes straight from the tables to a scan header, whose one component has the id 0. With no
    // frame header in the stream, the size and depth have to come from the options.
    const byte_vector data = segment(sos, {1, 0, 0, 0, 63, 0}) + coded().flat(10) + marker(eoi);
    // A second start marker may or may not stand between the tables and the scan.
    for (byte_vector stream : {plain_start() + marker(soi) + data, plain_start() + data}) {
        module_load seen;
        QM_IO_descriptor io;
        QPb_IO_inst_lookup(&io);
        QPb_IO_mem_IO_set(&io, stream.data(), static_cast<uint32_t>(stream.size()),
                          static_cast<uint32_t>(stream.size()));
        // The callbacks are set after the two calls above, which fill in the descriptor, so that
        // these are the ones in force.
        io.DIB_create = module_load::header;
        io.row_set = module_load::row;
        io.DIB_create_context = io.row_set_context = &seen;
        io.attribute_set = nullptr;

        QM_JPG_option_block options{.format = QM_FORMAT_IOCA, .frame_bits = 4, .frame_width = 5, .frame_height = 2};
        EXPECT_ERROR(QPb_JPG_read(&io, &options, 1, 1), QM_ERR_NOT_IMPLEMENTED);
        // The refused read leaves the position at the start, so the same descriptor can serve the
        // next attempt.
        EXPECT_EQ(QPb_IO_tell(&io), 0);
        // The refusal's error has to be cleared before the read that is expected to succeed.
        QM_error_clear();
        options.frame_bits = 8;
        EXPECT_OK(QPb_JPG_read(&io, &options, 1, 1));
        EXPECT_EQ(seen.width, 5);
        // Two rows arrive, as the options say, although the coded block has eight.
        EXPECT_EQ(seen.levels, (values{138, 138}));
        // The read ends behind the end marker, with the whole stream consumed.
        EXPECT_EQ(QPb_IO_tell(&io), std::ssize(stream));
    }
}

}  // namespace
}  // namespace qm::test::jpeg
