/*
 * Checks the IOCA reader on hand-made segments, bare and cut into the fields of a MO:DCA document,
 * and then the MO:DCA writer, both for a new document and for pages appended to one. Segments come
 * from segment_start and segment, and document spreads them over structured fields, so one picture
 * can be broken at different places on both levels. The append tests also look at the old bytes,
 * which must outlast a failed save.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "formats/fax/wrappers.hpp"
#include "segments.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

const page rows = sample_page(24, 6);

byte_vector coded(uint32_t format) { return save_bytes(image_of(rows), format); }
byte_vector g4_segment() { return segment(segment_start(24, 6, {130, 1}), coded(raw_g4)); }

TEST(IocaReader, ReadsEveryBitonalCodingHoweverItIsCut) {
    // Each marker is followed by a bit that is 1 for a row coded alone and 0 for rows coded
    // against the one above. The first row is 2 white (0111), 3 black (10) and 3 white (1000). The
    // next starts its black one pixel further left (010) and ends it at the same place (1). The
    // third has no marker: it passes over that black run (0001) and stays white.
    const std::string eol = "000000000001";
    const std::tuple<byte_vector, int32_t, page> cases[] = {
        {g4_segment(), QM_COMPRESSION_G4, rows},
        {segment(segment_start(24, 6, {130, 1, 1}), with_reversed_bits(coded(raw_g4))), QM_COMPRESSION_G4, rows},
        {segment(segment_start(24, 6, {128, 1}), coded(raw_g3)), QM_COMPRESSION_G3, rows},
        {segment(segment_start(24, 6, {129, 1}), coded(raw_g3_2d)), QM_COMPRESSION_G3_2D, rows},
        {segment(segment_start(8, 3, {1, 1}), packed(eol + "1 0111 10 1000" + eol + "0 010 1 1  0001 1")),
         QM_COMPRESSION_IBM_MMR,
         {"..###...", ".####...", "........"}},
        {segment(segment_start(10, 2, {}), {0xFF, 0xC0, 0x80, 0x7F}, 3),
         QM_COMPRESSION_NONE,
         {"##########", "#........#"}},
    };
    // The uncompressed case has no encoding field at all. Its rows of 10 pixels take 2 bytes each,
    // so the six low bits of 0x7F are padding and must not show, and pieces of 3 bytes cut the
    // second row in two.
    for (const auto& [bare, compression, expected] : cases) {
        SCOPED_TRACE(compression);
        EXPECT_EQ(info_of(bare).format, QM_FORMAT_IOCA);
        EXPECT_EQ(info_of(bare).compression, compression);
        EXPECT_EQ(page_of(load_bytes(bare)), expected);
        for (const size_t piece : {1, 2, 7, 1000}) {
            // The second page is asked for, so the reader has to get past a whole cut-up segment
            // first. With a piece of 1, each field brings a single byte.
            EXPECT_EQ(page_of(load_bytes(document({g4_segment(), bare}, piece), 2)), expected) << piece;
            EXPECT_EQ(warnings(), codes{});
        }
        expect_every_load_form_agrees(document({bare}, 7));
        expect_truncation_is_noticed(bare, false);
        expect_damage_is_survived(document({bare}, 20));
    }
}

TEST(IocaReader, ReportsItsParameters) {
    const tag_log log;
    const QM_resolution dots = resolution_of(load_bytes(g4_segment()));
    EXPECT_EQ(dots.x_numerator, 2400U);
    EXPECT_EQ(dots.unit, QM_UNIT_10_INCHES);

    // In the order of their tag ids, 1200 to 1208, so a value cannot be moved or left out alone.
    // 2400 per 10 inches is 240 per inch.
    const uint32_t values[] = {24, 6, 1, 2400, 1200, 0, 0, 130, 1};
    for (uint32_t id = 1200; const uint32_t value : values) EXPECT_EQ(log.number(id++), value);
    EXPECT_EQ(info_of(document({g4_segment(), g4_segment(), g4_segment()}, 9)).page_count, 3);
}

TEST(IocaReader, RefusesWhatItCannotDeliver) {
    const byte_vector without_data = segment(segment_start(24, 6, {130, 1}), {});
    // One tile, whose entry in the table of codings says neither white, black nor coded.
    const auto oddly_coded_tile = [](uint8_t coding) {
        file_builder tiled = segment_start(8, 1, {});
        // The lengths count what follows them: 9 is four 16-bit numbers and one byte, 3 is the two
        // zeros and the coding.
        tiled.u8({0x9D, 9}).u16({8, 1, 1, 1}).u8({0, 0x9E, 3, 0, 0, coding});
        return segment(tiled, {});
    };
    // The case cut to 35 bytes ends inside its data: 23 bytes of start and 10 before the piece
    // leave 2 of the 3 data bytes. The one with two rows of 8 uncompressed pixels has a single
    // byte where it needs 2. A first page without data is an error even if a good page follows.
    const std::tuple<byte_vector, int32_t, int32_t> cases[] = {
        {g4_segment(), 2, QM_ERR_PAGE_MISSING},
        {document({g4_segment()}, 9), 2, QM_ERR_PAGE_MISSING},
        {without_data, 1, QM_ERR_HEADER_READ},
        {document({without_data, g4_segment()}, 9), 1, QM_ERR_HEADER_READ},
        {segment(segment_start(8, 1, {6, 1}), {0}), 1, QM_ERR_IOCA_COMPRESSION},
        {segment(segment_start(8, 1, {77, 1}), {0}), 1, QM_ERR_IOCA_COMPRESSION},
        {segment(segment_start(1, 1, {3, 1}, 8), {0}), 1, QM_ERR_IOCA_COMPRESSION},
        {segment(segment_start(8, 2, {3, 1}), {0}), 1, QM_ERR_PIXELS_READ},
        {segment(segment_start(8, 2, {1, 1}), {0xFF}), 1, QM_ERR_IOCA_MMR},
        {slice(segment(segment_start(8, 2, {131, 1}), {1, 2, 3}), 0, 35), 1, QM_ERR_PIXELS_READ},
        {oddly_coded_tile(3), 1, QM_ERR_IOCA_COMPRESSION},
        {oddly_coded_tile(28), 1, QM_ERR_IOCA_COMPRESSION},  // 100 more would be that of Group 3
        {oddly_coded_tile(159), 1, QM_ERR_IOCA_COMPRESSION},
    };
    for (const auto& [file, number, error] : cases) EXPECT_EQ(load_errors(file, number), codes{error});
}

TEST(IocaReader, SelectsTiles) {
    // Two by two tiles, listed by columns: a coded one, a white one, another coded one and a black one.
    file_builder tiled = segment_start(16, 2, {});
    tiled.u8({0x9D, 9}).u16({8, 1, 2, 2}).u8({192, 0x9E, 9, 0, 0, 2, 0, 0, 0, 2, 0, 1, 0x9E, 21, 1});
    // A position holds the column in its high 16 bits and the row in its low ones, so 0x80001 is
    // pixel 8 of row 1. The length 21 above is one byte and four entries of 5. Positions 1 and
    // 0x80001 get no data field below, yet load as white and black.
    for (const int64_t position : {0, 1, 0x80000, 0x80001}) tiled.u32({position}).u8({position == 0 ? 130 : 3});
    tiled.u8({0xCF, 7}).u32({0}).u8({130}).append(packed("001 0111 10 1"));
    tiled.u8({0xCF, 6}).u32({0x80000}).u8({3, 0x81});
    const byte_vector file = document({tiled}, 11);

    int32_t across = 0, down = 0;
    ASSERT_OK(QM_tile_count_get_mem(file.data(), file.size(), 1, &across, &down));
    EXPECT_EQ(std::pair(across, down), std::pair(2, 2));

    image tile;
    // Tiles are numbered along the rows, unlike the table: number 2 is the tile at 0x80000, listed
    // third.
    for (int32_t number = 1; const char* expected : {"..###...", "#......#", "........", "########"}) {
        ASSERT_OK(QM_load_mem(file.data(), file.size(), 1, number++, tile.out()));
        EXPECT_EQ(page_of(tile), page{expected});
    }
    EXPECT_ERROR(QM_load_mem(file.data(), file.size(), 1, 5, tile.out()), QM_ERR_HEADER_READ);
    expect_damage_is_survived(file);
}

TEST(IocaReader, JoinsJpegData) {
    const byte_vector jpeg = save_bytes(photo_image(24, 16), QM_SAVE_FORMAT(QM_FORMAT_JPEG, QM_COMPRESSION_JPEG));
    // Pieces of 100 bytes inside the segment and fields of 77 around it do not line up, so the
    // JPEG data has to be joined across both kinds of cut. The resolution is still that of the
    // segment.
    const byte_vector bare = segment(segment_start(24, 16, {131, 1}, 24), jpeg, 100);
    for (const byte_vector& file : {bare, document({bare, g4_segment()}, 77)}) {
        const image loaded = load_bytes(file);
        EXPECT_EQ(pixels_of(loaded), pixels_of(load_bytes(jpeg)));
        EXPECT_EQ(resolution_of(loaded).y_numerator, 1200U);
        expect_every_load_form_agrees(file);
    }
}

TEST(ModcaWriter, WritesTheDocumentStructure) {
    const image source = image_of({"........", "........"});
    ASSERT_OK(QM_image_resolution_set(source, 300, 1, 0, 1, QM_UNIT_INCH));
    const byte_vector name(8, 0xFF);
    const auto big = [] { return file_builder(QM_BIG_ENDIAN); };
    // Lengths are in 1440ths of an inch. 8 pixels at 300 per inch are 38.4 of them, written as 38;
    // the 2 rows have a resolution of 0 and count as 72 per inch, which gives 40.
    const byte_vector units = big().u16({0, 14400, 14400}), size = big().u8({0, 0, 38, 0, 0, 40});
    const byte_vector upright = big().zeros(8).u16({11520});

    const std::pair<uint32_t, byte_vector> fields[] = {
        {0xD3A8A8, big().append(name).u8({0, 0, 6, 1, 3, 0xD4, 3, 0x52, 5, 0x18, 1, 0x0C, 0})},
        {0xD3A8AF, {}},
        {0xD3A8C9, {}},
        {0xD3A6AF, big().append(units).append(size).zeros(3)},
        {0xD3A9C9, {}},
        {0xD3A8FB, {}},
        {0xD3A8C7, {}},
        {0xD3A66B, big().u8({3, 0x43, 1, 8, 0x4B}).append(units).u8({9, 0x4C, 2}).append(size)},
        {0xD3AC6B, big().u8({1, 23}).append(upright).u8({0}).append(upright).u8({1})},
        {0xD3A6FB, big().u8({0}).u16({3000, 0, 8, 2})},
        {0xD3A9C7, {}},
        {0xD3EEFB, save_bytes(source, QM_FORMAT_IOCA)},
        {0xD3A9FB, {}},
        {0xD3A9AF, {}},
        {0xD3A9A8, name},
    };
    file_builder expected;
    // The order of the table is the order in the file, so a field moved by the writer fails the
    // comparison as well as one changed.
    for (const auto& [id, data] : fields) expected.append(structured_field(id, data));
    EXPECT_EQ(save_bytes(source, QM_FORMAT_MODCA), expected.contents);
}

TEST(ModcaWriter, AppendsPagesOfSeveralFields) {
    const image noise = noise_image(500, 150, run_lists);
    open_file file(document({g4_segment()}, 50));
    for (const int32_t compression : {QM_COMPRESSION_G3, QM_COMPRESSION_G4, QM_COMPRESSION_IBM_MMR}) {
        ASSERT_OK(QM_save_FD(noise, file, 1, 1, QM_SAVE_FORMAT(QM_FORMAT_MODCA, compression)));
    }
    const byte_vector saved = file.contents();
    EXPECT_EQ(info_of(saved).page_count, 4);
    EXPECT_EQ(info_of(saved, 4).compression, QM_COMPRESSION_IBM_MMR);
    EXPECT_EQ(page_of(load_bytes(saved, 1)), rows);
    for (const int32_t number : {2, 3, 4}) EXPECT_EQ(pixels_of(load_bytes(saved, number)), pixels_of(noise));
    // The name follows the 8 header bytes of the first field and ends the last one, so appended
    // pages must stay inside the document.
    EXPECT_EQ(slice(saved, 8, 8), slice(saved, saved.size() - 8));

    std::vector<uint32_t> picture_fields;
    // A field's length includes its own 8 header bytes, so adding it leads straight to the next
    // field. The id starts at byte 2, which puts its 0xEE at byte 3.
    for (size_t at = 0; at < saved.size(); at += number_at(saved, at, 2, QM_BIG_ENDIAN)) {
        if (saved[at + 3] == 0xEE) picture_fields.push_back(number_at(saved, at, 2, QM_BIG_ENDIAN));
    }
    // These lengths can only be of appended pages, as the first page was cut into fields of at
    // most 58 bytes.
    EXPECT_EQ(std::ranges::count(picture_fields, 8188), 3);
    EXPECT_GT(std::ranges::count(picture_fields, 8165), 0);
}

TEST(ModcaWriter, AFailedAppendLosesNothing) {
    const byte_vector before = document({g4_segment()}, 50);
    const image source = image_of(rows);
    const auto expect_as_before = [&](const byte_vector& after) {
        // Bytes may be left behind the old document after a failure, but the document itself must
        // be untouched and still count one page.
        EXPECT_EQ(slice(after, 0, before.size()), before);
        EXPECT_EQ(info_of(after).page_count, 1);
    };

    open_file file(before);
    EXPECT_ERROR(QM_save_FD(noise_image(8, 2, 8), file, 1, 1, QM_FORMAT_MODCA), QM_ERR_BIT_COUNT_UNSUPPORTED);
    EXPECT_EQ(file.contents(), before);
    {
        // Kept in a block of its own so that it stops this save only; the same save must succeed
        // further down, on the file the interrupted one left.
        const progress_log stops(3);
        EXPECT_ERROR(QM_save_FD(source, file, 1, 1, QM_FORMAT_MODCA), QM_ERR_INTERRUPTED);
    }
    expect_as_before(file.contents());
    ASSERT_OK(QM_save_FD(source, file, 1, 1, QM_FORMAT_MODCA));
    EXPECT_EQ(page_of(load_bytes(file.contents(), 2)), rows);

    // The room grows from no spare byte to 199, so the save runs out at many different places, and
    // each time the old document must still be readable.
    for (size_t size = before.size(); size < before.size() + 200; ++size) {
        byte_vector memory = before;
        memory.resize(size);
        EXPECT_NE(QM_save_mem(source, memory.data(), before.size(), size, 1, 1, QM_FORMAT_MODCA, nullptr), 0);
        expect_as_before(memory);
    }

    // The last 16 bytes are the closing field, 8 of header and 8 of name. Without it there is no
    // place to append to, and the file must stay exactly as it was.
    const byte_vector unfinished = slice(before, 0, before.size() - 16);
    open_file other(unfinished);
    EXPECT_ERROR(QM_save_FD(source, other, 1, 1, QM_FORMAT_MODCA), QM_ERR_HEADER_INVALID);
    EXPECT_EQ(other.contents(), unfinished);
}

TEST(ModcaWriter, AppendsToTheLastOfSeveralDocuments) {
    const byte_vector one = document({g4_segment()}, 50);
    open_file file(file_builder().append(one).append(one));
    ASSERT_OK(QM_save_FD(image_of({"#."}), file, 1, 1, QM_FORMAT_MODCA));
    // The second document's own page keeps its number, and the new one comes after it as page 3.
    EXPECT_EQ(page_of(load_bytes(file.contents(), 2)), rows);
    EXPECT_EQ(page_of(load_bytes(file.contents(), 3)), page{"#."});
}

}  // namespace
}  // namespace qm::test
