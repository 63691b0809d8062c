/*
 * Checks JPEG data inside TIFF pages, in the newer form with compression 7 and the older one with
 * compression 6. Where a plain JPEG file of the same picture gives the expected pixels, the same
 * library decodes both, so they can be compared exactly. The pages come from the saver, sometimes
 * with a tag rewritten, or from make_tiff around a given stream or hand-coded blocks.
 */
#include <algorithm>

#include "formats/tiff/fixtures.hpp"
#include "support/modules.hpp"
#include "support/options.hpp"

namespace qm::test {
namespace {

constexpr uint32_t as_jpeg = tiff_with(QM_COMPRESSION_JPEG);

/// Rewrites the first value of a tag that is stored in its entry.
byte_vector with_tag_value(const byte_vector& file, uint16_t tag, uint32_t value) {
    const tiff_page page = pages_of(file).at(0);
    // The directory and the map have the same order, so the position in the map gives the 12-byte
    // entry, and its value begins 8 bytes in. The tag must be present, or the computed place lies
    // beyond the last entry.
    return with_number(file, page.directory + 2 + 12 * std::distance(page.fields.begin(), page.fields.find(tag)) + 8,
                       value);
}

TEST(TiffJpeg, AllFormsHoldTheSamePicture) {
    const image photo = photo_image(45, 37);
    const pixel_grid expected = pixels_of(load_bytes(save_bytes(photo, QM_FORMAT_JPEG)));
    EXPECT_EQ(pixels_of(load_bytes(save_bytes(photo, as_jpeg))), expected);

    const scoped_control old_style(QM_CONTROL_TIFF_NEW_JPEG, 0);
    const byte_vector file = save_bytes(photo, as_jpeg);
    const tiff_page page = pages_of(file).at(0);
    EXPECT_EQ(page[tags::compression], values{6});
    // The stream must be found even when the offset points 3 bytes before its start or 5 bytes
    // past it.
    for (const int32_t miss : {0, -3, 5}) {
        EXPECT_EQ(pixels_of(load_bytes(with_tag_value(file, tags::jpeg_stream, page[tags::jpeg_stream][0] + miss))),
                  expected);
    }

    // Without the stream only the bare strip and the tables are left. They are decoded with the portable transform.
    QM_util_MMX_usage_set(0);
    const byte_vector bare = with_tag_value(file, tags::jpeg_stream, 0);
    // The file is decoded again here, because the expected pixels above were made before the
    // transform was switched.
    EXPECT_EQ(pixels_of(load_bytes(bare)), pixels_of(load_bytes(file)));
    EXPECT_EQ(load_errors(with_tag_value(bare, tags::planar, 2)), codes{QM_ERR_TIFF_PLANAR});

    const scoped_control layout(QM_CONTROL_TIFF_LAYOUT, QM_TIFF_LAYOUT_TILES_BY_SIZE),
        width(QM_CONTROL_TIFF_TILE_WIDTH, 16), height(QM_CONTROL_TIFF_TILE_HEIGHT, 16);
    // With sides that are multiples of 16 no tile overhangs, so the blocks hold nothing but pixels
    // of the picture.
    const image aligned = photo_image(48, 32);
    EXPECT_EQ(pixels_of(load_whole_page(save_bytes(aligned, as_jpeg))),
              pixels_of(load_bytes(save_bytes(aligned, QM_FORMAT_JPEG))));
}

// Other writers number YCbCr components from 0, which alone would make them CIELab.
TEST(TiffJpeg, AStreamWithoutJfifHasTheColoursOfTheTags) {
    byte_vector stream = save_bytes(photo_image(40, 24), QM_FORMAT_JPEG);
    constexpr size_t after_start = 2, marker_and_length = 4;
    ASSERT_EQ(stream[after_start + 1], 0xE0);
    // The length of the segment counts its own two bytes but not the marker, hence the added 2: a
    // length of 16 removes 18 bytes.
    stream.erase(stream.begin() + after_start,
                 stream.begin() + after_start + 2 + (stream[after_start + 2] << 8 | stream[after_start + 3]));
    const pixel_grid expected = pixels_of(load_bytes(stream));

    const auto find = [&](uint8_t marker) {
        const uint8_t pattern[] = {0xFF, marker};
        return std::ranges::search(stream, pattern).begin() - stream.begin();
    };
    // In the frame, precision, height, width and count take 1 + 2 + 2 + 1 bytes before the 3 of
    // each component; in the scan, one count comes before the 2 of each. Both are renumbered
    // alike, since the scan names its components by the numbers of the frame.
    constexpr size_t frame_fields = 6, scan_fields = 1;
    for (size_t c = 0; c < 3; ++c) {
        stream.at(find(0xC0) + marker_and_length + frame_fields + 3 * c) = static_cast<uint8_t>(c);
        stream.at(find(0xDA) + marker_and_length + scan_fields + 2 * c) = static_cast<uint8_t>(c);
    }
    tiff_fields fields{{tags::width, {40}},      {tags::length, {24}},
                       {tags::samples, {3}},     {tags::bits, {QM_TAG_SHORT, {8, 8, 8}}},
                       {tags::photometric, {6}}, {tags::compression, {7}}};
    EXPECT_EQ(pixels_of(load_bytes(make_tiff(fields, {stream}))), expected);
    fields[tags::compression] = {6};
    // Offset 8 is where make_tiff puts the directory, so this tag does not lead to the stream.
    fields[tags::jpeg_stream] = tiff_field(QM_TAG_LONG, values{8});
    EXPECT_EQ(pixels_of(load_bytes(make_tiff(fields, {stream}))), expected);
}

// As a JPEG file does, with the rows of the strip.
TEST(TiffJpeg, AStripCutShortWarnsOfTheRowsDecoded) {
    constexpr uint32_t width = 40, height = 48;
    const byte_vector stream = save_bytes(photo_image(width, height), QM_FORMAT_JPEG);
    const uint8_t scan_marker[] = {0xFF, 0xDA};
    const size_t scan = std::ranges::search(stream, scan_marker).begin() - stream.begin();
    // Cuts halfway through the coded data, so the headers and tables before the scan stay whole.
    const byte_vector cut = slice(stream, 0, (scan + stream.size()) / 2);
    const pixel_grid expected = pixels_of(load_bytes(cut));
    ASSERT_EQ(warnings(), codes{QM_WARN_END_OF_DATA});
    const stack_record as_file = stack_records().at(0);

    const tiff_fields fields{{tags::width, {width}},   {tags::length, {height}},
                             {tags::samples, {3}},     {tags::bits, {QM_TAG_SHORT, {8, 8, 8}}},
                             {tags::photometric, {6}}, {tags::compression, {7}}};
    EXPECT_EQ(pixels_of(load_bytes(make_tiff(fields, {cut}))), expected);
    ASSERT_EQ(warnings(), codes{QM_WARN_END_OF_DATA});
    // The first number is the rows decoded, the second the rows of the strip, which is the whole
    // page as no rows_per_strip is given.
    EXPECT_EQ(std::pair(stack_records().at(0).first, stack_records().at(0).second),
              std::pair(as_file.first, int32_t{height}));
    EXPECT_LT(as_file.first, int32_t{height});
}

/// Flat components, coded with tables in which the only codes are "DC category 7" and "end of block".
byte_vector flat_bare_page(uint32_t photometric, uint32_t components, const byte_vector& preamble) {
    // These are 64 steps of 16 bits: 8 for DC and 0x0101 for the others, which do not matter as
    // the blocks carry no AC values. The level is 64 * 8 / 8 + 128 = 192.
    const byte_vector wide_steps = file_builder(QM_BIG_ENDIAN).u16({8}).append(byte_vector(126, 1));
    const byte_vector tables = file_builder().append(wide_steps).u8({1}).zeros(15).u8({7}).u8({1}).zeros(15).u8({0});

    // Each block is the bits 0, 1000000, 0: a DC value of 64, which makes the level 192.
    const byte_vector blocks = components == 1 ? byte_vector{0x40, 0x7F} : byte_vector{0x40, 0x20, 0x10, 0x08, 0x0F};
    tiff_fields fields{{tags::width, {8}},           {tags::length, {16}},
                       {tags::rows_per_strip, {8}},  {tags::bits, {8}},
                       {tags::compression, {6}},     {tags::photometric, {photometric}},
                       {tags::samples, {components}}};
    const auto with_tables_at = [&](uint32_t offset) {
        // The steps take 128 bytes and the first code table 16 counts and one symbol, so the
        // second starts at 128 + 17 = 145. The components share the tables.
        for (const auto& [tag, place] : {std::pair{519, 0}, {520, 128}, {521, 145}})
            fields[tag] = {QM_TAG_LONG, values(components, offset + place)};
        return make_tiff(fields, {file_builder().append(preamble).append(blocks), blocks});
    };
    // The inner call only measures: the offset's value does not change the size of the file, so
    // the tables land right behind it.
    return file_builder().append(with_tables_at(static_cast<uint32_t>(with_tables_at(0).size()))).append(tables);
}

TEST(TiffJpeg, BareStripsAreDecodedFromTheTags) {
    // Bytes ahead of the coded data in the first strip must not change the picture, whether they
    // are a scan header or something else.
    for (const byte_vector& preamble :
         {byte_vector(), byte_vector{0xFF, 0xDA, 0, 3, 1}, byte_vector{0xE4, 0x9D, 7, 0, 0xE4, 0x9D, 7, 0}}) {
        EXPECT_EQ(pixels_of(load_bytes(flat_bare_page(1, 1, preamble))).values, values(128, 192));
    }

    const image translucent = load_bytes(flat_bare_page(2, 4, {}));
    // Y, Cb and Cr of 192 give 0xFF7CFF although the tag says RGB: red and blue pass 255 and are
    // capped, green is about 192 - 22 - 46 = 124. The fourth component becomes the alpha.
    EXPECT_EQ(pixels_of(translucent).values, values(128, 0xFF7CFF));
    EXPECT_EQ(alpha_of(translucent).values, values(128, 192));
    // This is the same colour less 255 - 192 = 63 in each channel.
    EXPECT_EQ(pixels_of(load_bytes(flat_bare_page(5, 4, {}))), (pixel_grid{8, 16, 24, values(128, 0xC03DC0), {}}));
    EXPECT_EQ(load_errors(flat_bare_page(1, 2, {})), codes{5});
    expect_damage_is_survived(flat_bare_page(2, 4, {}));
}

TEST(TiffJpeg, TheTagsSayWhatTheStreamHolds) {
    const image indexed = noise_image(8, 8, 8);
    EXPECT_EQ(pages_of(save_bytes(indexed, as_jpeg)).at(0)[tags::photometric], values{1});
    // A red entry makes the palette coloured, so the page turns from grey to YCbCr.
    set_palette(indexed, {0xFF0000});
    EXPECT_EQ(pages_of(save_bytes(indexed, as_jpeg)).at(0)[tags::photometric], values{6});

    const loaded_module module({.features = {gray16_feature()}});
    // The largest level is 7 * 500 + 7 = 3507, which fits the 12 bits that the mask below
    // declares.
    const image deep = make_image(8, 8, gray16, [](int32_t x, int32_t y) { return x * 500 + y; });
    QPb_DIB_blue_mask_set(QPb_DIB_pointer_get(deep), 0x0FFF);
    EXPECT_EQ(pages_of(save_bytes(deep, as_jpeg)).at(0)[tags::bits], values{12});
    EXPECT_EQ(QPb_DIB_red_mask_get(QPb_DIB_pointer_get(load_bytes(save_bytes(deep, as_jpeg)))), 0x0FFFU);

    const scoped_control lossless(QM_CONTROL_JPEG_MODE, QM_JPEG_MODE_LOSSLESS);
    const image colorful = noise_image(9, 9, 24);
    EXPECT_EQ(pixels_of(load_bytes(save_bytes(deep, as_jpeg))), pixels_of(deep));
    EXPECT_EQ(pixels_of(load_bytes(save_bytes(colorful, as_jpeg))), pixels_of(colorful));
    EXPECT_EQ(pages_of(save_bytes(colorful, as_jpeg)).at(0)[tags::subsampling], (values{1, 1}));

    const scoped_control old_style(QM_CONTROL_TIFF_NEW_JPEG, 0);
    EXPECT_EQ(save_errors(colorful, as_jpeg), codes{QM_ERR_COMPRESSION});
}

}  // namespace
}  // namespace qm::test
