/*
 * Tests the smaller picture formats on files written out by hand: what each format says of itself,
 * how its rows are decoded, and which warning or error damaged input gives. Each format has a
 * builder that puts a valid header before the given rows, so a test spells out only the coded
 * bytes it is about. Damage that still leaves a picture is checked through warnings() right after
 * the load, and refusals through load_errors. Raw data, which has no header, goes through
 * load_raw, where the caller supplies the dimensions.
 */
#include <algorithm>

#include "pictures.hpp"
#include "quillmark/format_lists.h"
#include "quillmark/load.h"

namespace qm::test {
namespace {

TEST(PictureFormats, DescribeThemselves) {
    struct expected {
        int32_t format;
        format_answers answers;
        codes compressions;
    };
    constexpr uint32_t pages = QM_CAN_LOAD_PAGES, save = QM_CAN_SAVE, load = QM_CAN_DETECT | QM_CAN_LOAD;
    // RAW can be loaded but not detected, since it has no header to know it by. The GIF stub is
    // the reverse: it is detected but can be neither loaded nor saved.
    const expected formats[] = {
        {QM_FORMAT_AVI, {"AVI", "AVI", "*.avi", load | pages}, {}},
        {QM_FORMAT_CLP, {"CLP", "CLP", "*.clp", load | save}, {0, 7}},
        {QM_FORMAT_ICO, {"ICO", "ICO", "*.ico", load | pages | save}, {0}},
        {QM_FORMAT_WMF, {"WMF", "Windows MetaFile", "*.wmf", load | save}, {0, 7}},
        {QM_FORMAT_AFX, {"AFX", "Auto FX", "*.afx", load}, {}},
        {QM_FORMAT_RAW, {"RAW", "RAW", "*.raw", QM_CAN_LOAD}, {}},
        {QM_FORMAT_CUT, {"CUT", "CUT", "*.cut;*.pal", load}, {}},
        {QM_FORMAT_GEM, {"GEM", "GEM Raster", "*.gem", load}, {}},
        {QM_FORMAT_WPG, {"WPG", "WPG", "*.wpg", load}, {}},
        {QM_FORMAT_GIF, {"GIF - stub", "Graphics Interchange Format - stub", "*.gif", QM_CAN_DETECT}, {}},
    };
    for (const expected& each : formats) {
        EXPECT_EQ(answers_of(each.format), each.answers);
        EXPECT_EQ(compressions_of(each.format), each.compressions) << each.answers.short_name;
    }
    // The answer depends on the bit count: at 24 bits CLP no longer offers 7, and ICO offers
    // nothing.
    EXPECT_EQ(compressions_of(QM_FORMAT_CLP, 24), codes{0});
    EXPECT_EQ(compressions_of(QM_FORMAT_ICO, 24), codes{});
}

// Each row is preceded by the length of its coded bytes, taken from the data itself, so a row can
// hold too much or too little for the width and still have a true length.
byte_vector cut(int32_t width, int32_t height, const std::vector<byte_vector>& rows) {
    file_builder file = file_builder().u16({width, height, 0});
    for (const byte_vector& row : rows) file.u16({length(row)}).append(row);
    return file;
}

TEST(Cut, RowsAreDecodedAndCutAtTheirEnds) {
    // A count below 0x80 copies that many bytes, one above it repeats the next byte, and 0 ends
    // the row. Row 0 is three literals and four sevens, with the last pixel left 0. Row 1 offers
    // ten literals and is cut to eight. Row 2 promises 127 but holds one, so the rest stays 0.
    const byte_vector file = cut(8, 3, {{3, 10, 20, 30, 0x84, 7, 0}, {0x0A, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0x7F, 9}});
    EXPECT_EQ(loaded_values(file), (values{10, 20, 30, 7, 7, 7, 7, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0, 0}));
    // No palette comes with the file, so index 200 stands for the grey 0xC8C8C8.
    EXPECT_EQ(pixels_of(load_bytes(file)).palette[200], 0xC8C8C8U);
    expect_robust(file);

    EXPECT_EQ(load_errors(cut(1024, 1, {{0}})), codes{QM_ERR_UNDETECTED});
    EXPECT_EQ(load_errors(cut(2, 1, {byte_vector(11)})), codes{QM_ERR_FILE_READ});
}

// The second word is the header's length in words, 8 here for 16 bytes. The two 85s are the
// pixel's width and height in microns.
byte_vector gem(int32_t planes, int32_t width, int32_t height, const byte_vector& lines, int32_t pattern_length = 1) {
    return big().u16({1, 8, planes, pattern_length, 85, 85, width, height}).append(lines);
}

TEST(Gem, CodesOfPlaneRowsAndReplicatedLines) {
    // A row of 32 pixels takes four bytes. The pattern is two bytes long, so a count of 2 yields
    // AA 55 AA 55. The prefix 00 00 FF 02 makes rows 3 and 4 from one coded line: 0x83 gives three
    // bytes of FF and 0x01 one of 00.
    const byte_vector lines{0x84,                                // solid
                            0x00, 0x02, 0xAA, 0x55,              // pattern run
                            0x80, 0x04, 0x01, 0x02, 0x03, 0x04,  // bit string
                            0x00, 0x00, 0xFF, 0x02, 0x83, 0x01,  // two rows of the same line
                            0x02, 0x82};                         // a run that passes the row's end
    const byte_vector file = gem(1, 32, 6, lines, 2);
    const pixel_grid bits = pixels_of(load_bytes(file));
    const auto row_byte = [&](int32_t y, int32_t byte) {
        uint32_t value = 0;
        for (int32_t x = 0; x < 8; ++x) value = value << 1 | bits.at(8 * byte + x, y);
        return value;
    };
    const values rows{row_byte(0, 0), row_byte(1, 0), row_byte(1, 1), row_byte(2, 3),
                      row_byte(3, 3), row_byte(4, 0), row_byte(4, 3), row_byte(5, 2)};
    EXPECT_EQ(rows, (values{0xFF, 0xAA, 0x55, 0x04, 0x00, 0xFF, 0x00, 0xFF}));
    EXPECT_EQ(bits.palette, (values{0xFFFFFF, 0}));
    // Pixels per metre from 85 microns: 1,000,000 / 85 is 11764.7, cut to a whole number.
    EXPECT_EQ(info_of(file).header.x_resolution, 11764);
    expect_robust(file);

    // The first five bytes hold exactly rows 0 and 1. The other four rows are absent, which is a
    // warning and not a failed load.
    load_bytes(gem(1, 32, 6, slice(lines, 0, 5), 2));
    EXPECT_EQ(warnings(), codes{QM_WARN_END_OF_DATA});
}

TEST(Gem, PlanesMakeIndicesOfTheirPalettes) {
    // Planes 0 to 3 of one line: pixel 0 has plane 0 only, pixel 1 planes 0 and 1, pixel 2 plane 3.
    const image four = load_bytes(gem(4, 8, 1, {0x80, 1, 0xC0, 0x80, 1, 0x40, 0x01, 0x80, 1, 0x20}));
    EXPECT_EQ(slice_values(pixels_of(four).values, 0, 4), (values{1, 3, 8, 0}));
    EXPECT_EQ(slice_values(colors_of(four).values, 0, 4), (values{0xFF0000, 0xFFFF00, 0x6D6D6D, 0xFFFFFF}));

    // With eight planes the first is the highest bit, the opposite of the four-plane case. Pixel 1
    // is set in the second and the last plane, which gives 0x40 + 0x01 = 0x41; the lowest-first
    // order would give 0x82.
    const pixel_grid eight = pixels_of(load_bytes(gem(8, 2, 1, {0x80, 1, 0x80, 0x80, 1, 0x40, 1, 1, 1, 1, 1, 0x81})));
    EXPECT_EQ(eight.values, (values{0x81, 0x41}));
    // The eight-plane palette is an inverted grey ramp: 0xFF - 0x81 = 0x7E.
    EXPECT_EQ(eight.palette[0x81], 0x7E7E7EU);

    // A header of nine words moves the lines to byte 18. The empty bit string adds no pixels, so
    // 0x81 still fills the whole row.
    const byte_vector nine_words = big().u16({1, 9, 1, 1, 0, 0, 8, 1, 0}).u8({0x80, 0, 0x81});
    EXPECT_EQ(loaded_values(nine_words), values(8, 1));
    EXPECT_EQ(warnings(), codes{QM_ERR_INTERNAL});  // the empty bit string
    EXPECT_EQ(load_errors(gem(2, 8, 1, {0})), codes{QM_ERR_BIT_COUNT_UNSUPPORTED});
    // Claiming ten words in the word at offset 2 is enough to make the file unrecognised.
    EXPECT_EQ(load_errors(with_number(nine_words, 2, 10, 2, QM_BIG_ENDIAN)), codes{QM_ERR_UNDETECTED});
}

file_builder wpg() { return file_builder().u8({0xFF, 'W', 'P', 'C'}).u32({16}).u8({1, 0x16, 1, 0}).u16({0, 0}); }

// The record length is written as one byte that counts the ten bytes of fields too. 0xFF would
// announce a longer form, so the rows may take at most 244 bytes.
file_builder& bitmap(file_builder& file, int32_t width, int32_t height, int32_t depth, const byte_vector& rows) {
    return file.u8({0x0B, static_cast<int64_t>(10 + rows.size())}).u16({width, height, depth, 75, 150}).append(rows);
}

TEST(Wpg, RecordsLeadToTheBitmapAndItsColours) {
    // The 0x0F record must be passed over to get to the bitmap. In the rows, 0x81 writes 0x0F
    // once, and 00 01 repeats the finished row once.
    file_builder two_level = wpg().u8({0x0F, 4}).u32({0});
    bitmap(two_level, 8, 2, 1, {0x81, 0x0F, 0x00, 0x01}).u8({0x10, 0});
    const image bitonal = load_bytes(two_level);
    EXPECT_EQ(colors_of(bitonal).values, (values{0, 0, 0, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0, 0,
                                                 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}));
    const QM_resolution resolution = resolution_of(bitonal);
    EXPECT_EQ((values{resolution.x_numerator, resolution.y_numerator, static_cast<uint32_t>(resolution.unit)}),
              (values{75, 150, QM_UNIT_INCH}));
    expect_robust(two_level);

    // A record of 65,538 bytes, whose length takes the longest form, then the rows and after them a partial map.
    file_builder deep = wpg().u8({0x01, 0xFF}).u16({0x8001, 0x0002}).zeros(65538);
    // Three bytes of 0x10 fill row 0, 00 02 repeats it twice, and 0x03 copies the literals 1, 2, 3
    // into row 3.
    bitmap(deep, 3, 4, 8, {0x83, 0x10, 0x00, 0x02, 0x03, 1, 2, 3});
    // The map starts at index 2 and has one entry. Its neighbours stay 0, whereas the file without
    // a map below gets a grey ramp.
    deep.u8({0x0E, 7}).u16({2, 1}).u8({0x11, 0x22, 0x33, 0x10, 0});
    const pixel_grid colors = pixels_of(load_bytes(deep));
    EXPECT_EQ(colors.values, (values{0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 1, 2, 3}));
    EXPECT_EQ(slice_values(colors.palette, 1, 3), (values{0, 0x112233, 0}));

    file_builder gray = wpg();
    bitmap(gray, 2, 1, 8, {0x02, 0, 0xFF}).u8({0x10, 0});
    EXPECT_EQ(colors_of(load_bytes(gray)).values, (values{0, 0xFFFFFF}));
}

TEST(Wpg, DamageAndAbsence) {
    file_builder short_rows = wpg();
    // The only run fills row 0 of three and no end record follows, yet the load is expected to end
    // with a warning.
    bitmap(short_rows, 8, 3, 8, {0x88, 5});
    load_bytes(short_rows);
    EXPECT_EQ(warnings(), codes{QM_WARN_END_OF_DATA});
    EXPECT_EQ(load_errors(wpg().u8({0x0F, 4}).u32({0}).u8({0x10, 0})), codes{QM_ERR_NO_RASTER});
    file_builder two_bits = wpg();
    bitmap(two_bits, 4, 1, 2, {0x01, 0x1B}).u8({0x10, 0});
    EXPECT_EQ(load_errors(two_bits), codes{QM_ERR_FORMAT_BIT_COUNT});
}

byte_vector afx(const byte_vector& stream) {
    byte_vector header(1024);
    // The filler gives each header byte a value that follows from its offset, so a tag read from
    // the wrong place would show different bytes.
    for (size_t i = 0; i < header.size(); ++i) header[i] = static_cast<uint8_t>(i);
    header[0] = 0x99;
    header[1] = 'A', header[2] = 'F', header[3] = 'X';
    // Header values are stored with the lowest bit of each byte flipped. Flipping it here makes
    // the tag read 0x1235, and the signature bytes 99 41 46 58 come back as 98 40 47 59.
    header[20] = 0x12 ^ 1, header[21] = 0x35 ^ 1;
    return file_builder().append(header).append(stream);
}

TEST(Afx, AHeaderOfStoredTagsBeforeAJpegStream) {
    const byte_vector jpeg = save_bytes(photo_image(40, 24), QM_FORMAT_JPEG);
    const byte_vector file = afx(jpeg);
    const tag_log tags;
    EXPECT_EQ(colors_of(load_bytes(file)), colors_of(load_bytes(jpeg)));
    EXPECT_EQ(slice(tags.at(QM_TAG_AFX_SIGNATURE).value, 0, 4), (byte_vector{0x98, 0x40, 0x47, 0x59}));
    EXPECT_EQ(tags.number(QM_TAG_AFX_SHORT_20), 0x1235U);
    EXPECT_EQ(tags.at(QM_TAG_AFX_TEXT_290).value.size(), 730U);
    EXPECT_EQ(info_of(file).compression, QM_COMPRESSION_JPEG);
    // 1000 bytes are fewer than the 1024 of the header, so the load fails before any JPEG data is
    // looked at.
    EXPECT_EQ(load_errors(slice(file, 0, 1000)), codes{QM_ERR_HEADER_READ});
}

image load_raw(const byte_vector& data, int32_t width, int32_t height, int32_t bits, uint32_t flags = 1) {
    image loaded_image;
    EXPECT_OK(QM_load_raw_mem(data.data(), static_cast<uint32_t>(data.size()), width, height, bits, flags, 0,
                              loaded_image.out()));
    return loaded_image;
}

TEST(RawData, PaddedRowsFromTheBottomUp) {
    // Rows are padded to four bytes, so the fourth and eighth are skipped, and the first row in
    // memory is the bottom one of the picture.
    const pixel_grid eight = pixels_of(load_raw({1, 2, 3, 0, 4, 5, 6, 0}, 3, 2, 8));
    EXPECT_EQ(eight.values, (values{4, 5, 6, 1, 2, 3}));
    EXPECT_EQ(eight.palette[255], 0xFFFFFFU);
    EXPECT_EQ(slice_values(pixels_of(load_raw({0x01, 0, 0, 0}, 2, 1, 4)).palette, 0, 3),
              (values{0, 0x111111, 0x222222}));

    const byte_vector samples{0x12, 0x34, 0x56, 0x78};
    // The same bytes with flag 1 are read low byte first, 0x3412, and with flag 0 high byte first,
    // 0x1234.
    EXPECT_EQ(pixels_of(load_raw(samples, 2, 1, 16, 1)).values, (values{0x3412, 0x7856}));
    EXPECT_EQ(pixels_of(load_raw(samples, 2, 1, 16, 0)).values, (values{0x1234, 0x5678}));

    // Data for one row of three fills the bottom row, and the rows above it stay 0.
    EXPECT_EQ(pixels_of(load_raw({7, 7, 7, 0}, 3, 3, 8)).values, (values{0, 0, 0, 0, 0, 0, 7, 7, 7}));
    EXPECT_EQ(warnings(), codes{QM_WARN_END_OF_DATA});
    image refused;
    EXPECT_ERROR(QM_load_raw_mem("abcd", 4, 1, 1, 2, 1, 0, refused.out()), QM_ERR_FORMAT_BIT_COUNT);
}

TEST(Gif, WithoutAModuleEveryUseIsRefused) {
    const byte_vector file = file_builder().text("GIF89a").u16({1, 1}).zeros(20);
    // The signature is recognised, so the error names the missing module instead of an undetected
    // format.
    EXPECT_EQ(load_errors(file), codes{QM_ERR_MODULE_MISSING});
    EXPECT_EQ(save_errors(pattern(4, 4, 8), QM_FORMAT_GIF), codes{QM_ERR_MODULE_MISSING});

    int32_t count = 0;
    // The first call has no buffer and only asks for the count, which then sizes the list for the
    // second.
    QM_fltr_formatlist_get(QM_CAN_SAVE, nullptr, 0, &count);
    std::vector<int32_t> savable(static_cast<size_t>(count));
    QM_fltr_formatlist_get(QM_CAN_SAVE, savable.data(), count, &count);
    EXPECT_EQ(std::count(savable.begin(), savable.end(), QM_FORMAT_GIF), 0);
    EXPECT_EQ(std::count(savable.begin(), savable.end(), QM_FORMAT_ICO), 1);
}

}  // namespace
}  // namespace qm::test
