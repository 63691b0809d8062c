/*
 * Builds Windows metafiles byte by byte, then checks how they load and what a save writes. Headers
 * are joined to records, and small_bitmap supplies the pixels that bitmap_record wraps. With
 * QM_CONTROL_WMF_RENDER at 0 a load returns the bitmap stored in the file; otherwise the page is
 * drawn, which is expected to work on Windows and to end in QM_ERR_PLATFORM elsewhere. The save
 * test turns rendering off before it reads its own files back.
 */
#include "formats/pictures.hpp"

namespace qm::test {
namespace {

// Takes 22 bytes, with units_per_inch at offset 14. The checksum at 20 stays 0, so the loads here
// must not insist on a matching one.
file_builder placeable(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t units_per_inch) {
    return file_builder().u32({0x9AC6CDD7}).u16({0, left, top, right, bottom, units_per_inch}).u32({0}).u16({0});
}

// Nine 16-bit words, as the second field says; the sizes of the file and of the largest record
// stay 0.
file_builder standard_header() { return file_builder().u16({1, 9, 0x300}).u32({0}).u16({0}).u32({0}).u16({0}); }

/// An 8-bit bitmap of 2 x 1 pixels with a palette of two entries.
byte_vector small_bitmap(int32_t colors_used) {
    // The row holds indexes 1 and 0 and two bytes of padding, hence 0xFF0000 before 0x00FF00 in
    // the expected colours. A colors_used of 0 means all 256 palette entries, so 254 blank ones
    // must lie before the pixels.
    return file_builder()
        .u32({40, 2, 1})
        .u16({1, 8})
        .u32({0, 0, 2835, 2835, colors_used, 0})
        .u32({0x00FF00, 0xFF0000})
        .zeros(colors_used == 2 ? 0 : 254 * 4)
        .u8({1, 0, 0, 0});
}

/// A stretch record, or with `is_stretched` false a bit-block transfer, of that bitmap.
byte_vector bitmap_record(int32_t colors_used, bool is_stretched = true) {
    const byte_vector bitmap = small_bitmap(colors_used);
    // Sizes count 16-bit words: 6 bytes of size and function number, 22 or 16 of parameters, then
    // the bitmap. Two colours without stretching give (6 + 16 + 52) / 2 = 37.
    file_builder record = file_builder().u32({(6 + (is_stretched ? 22 : 16) + length(bitmap)) / 2});
    if (is_stretched) {
        record.u16({0x0F43, 0x0020, 0x00CC, 0, 1, 2, 0, 0, 1, 2, 0, 0});
    } else {
        record.u16({0x0940, 0x0020, 0x00CC, 1, 2, 0, 0, 0, 0});
    }
    return record.append(bitmap);
}

TEST(Wmf, TheEmbeddedBitmapWhenNotRendered) {
    const scoped_control embedded(QM_CONTROL_WMF_RENDER, 0);
    const byte_vector drawing = file_builder().u32({5}).u16({0x020B, 0, 0}).u32({3}).u16({0});
    // Each pass pairs a palette size with a record kind: 0 goes with the stretch record, 2 with
    // the block transfer.
    for (const int32_t colors_used : {0, 2}) {
        const byte_vector file = placeable(0, 0, 2, 1, 96)
                                     .append(standard_header())
                                     .u32({5})
                                     .u16({0x020C, 1, 2})
                                     .append(bitmap_record(colors_used, colors_used == 0));
        const image loaded_image = load_bytes(file);
        EXPECT_EQ(colors_of(loaded_image).values, (values{0xFF0000, 0x00FF00})) << colors_used;
        // This is the bitmap's own resolution, not one worked out from the 96 units per inch of
        // the file header.
        EXPECT_EQ(resolution_of(loaded_image).x_numerator, 2835U);
        if (colors_used == 2) expect_robust(file);
    }
    EXPECT_EQ(load_errors(standard_header().append(drawing)), codes{QM_ERR_NO_RASTER});

    // A bitmap of two rows whose record holds one: the other stays blank, whatever records follow.
    const byte_vector one_row = file_builder()
                                    .u32({40, 2, 2})
                                    .u16({1, 8})
                                    .u32({0, 0, 2835, 2835, 2, 0})
                                    .u32({0x00FF00, 0xFF0000})
                                    .u8({1, 1, 0, 0});
    const byte_vector cut_short = standard_header()
                                      .u32({(6 + 16 + length(one_row)) / 2})
                                      .u16({0x0940, 0x0020, 0x00CC, 2, 2, 0, 0, 0, 0})
                                      .append(one_row)
                                      .u32({5})
                                      .u16({0x020B, 0x0101, 0x0101})
                                      .append(drawing);
    // Rows are stored from the bottom up, so the one present becomes the lower row and the missing
    // one the upper.
    EXPECT_EQ(pixels_of(load_bytes(cut_short)).values, (values{0, 0, 1, 1}));
    EXPECT_EQ(warnings(), codes{QM_WARN_END_OF_DATA});
    expect_every_load_form_agrees(cut_short);

    // In an enhanced metafile a record of stretched bits tells where the bitmap's parts lie.
    const byte_vector bitmap = small_bitmap(2);
    // Counted in bytes, unlike the records above: 80 + 52 = 132. The record places 48 bytes of
    // header and palette at offset 80 and 4 bytes of pixels at 128.
    const auto record_size = 80 + length(bitmap);
    const byte_vector enhanced = file_builder()
                                     .u32({1, 88, 0, 0, 2, 1, 0, 0, 50, 25})
                                     .text(" EMF")
                                     .u32({0x10000, 88 + record_size + 20, 3})
                                     .u16({0, 0})
                                     .u32({0, 0, 0, 1024, 768, 320, 240})
                                     .u32({81, record_size, 0, 0, 2, 1, 0, 0, 0, 0, 2, 1, 80, 48, 128, 4, 0, 0xCC0020})
                                     .u32({2, 1})
                                     .append(bitmap)
                                     .u32({14, 20, 0, 0, 20});
    EXPECT_EQ(colors_of(load_bytes(enhanced)).values, (values{0xFF0000, 0x00FF00}));
}

TEST(Wmf, RenderedPagesTakeTheirSizeFromTheFrame) {
    struct example {
        byte_vector file;
        int32_t width, height, x_pixels_per_meter;
        uint32_t dots_per_inch;
    };
    const byte_vector end_record = file_builder().u32({3}).u16({0});
    const byte_vector enhanced = file_builder()
                                     .u32({1, 88, 0, 0, 200, 100, 0, 0, 5000, 2500})
                                     .text(" EMF")
                                     .u32({0x10000, 108, 2})
                                     .u16({1, 0})
                                     .u32({0, 0, 0, 1024, 768, 320, 240})
                                     .u32({14, 20, 0, 0, 20});
    // Units divided by units per inch give inches: 1440 by 720 at 1440 are 1 by 0.5 inch, or 96 by
    // 48 pixels at 96 per inch. Without a frame the page is 600 by 600, and a frame of no width
    // still gives one. The enhanced file yields the 200 by 100 of its bounds.
    const example examples[] = {
        {standard_header().append(end_record), 600, 600, 3780, 96},
        {placeable(0, 0, 0, 500, 1000).append(standard_header()).append(end_record), 98, 48, 3740, 95},
        {placeable(10, 10, 1450, 730, 1440).append(standard_header()).append(end_record), 96, 48, 3780, 96},
        {enhanced, 200, 100, 11811, 300},
    };
    for (const example& each : examples) {
        const file_info info = info_of(each.file);
        EXPECT_EQ((std::vector<int32_t>{info.format, info.header.width, info.header.height, info.header.bits}),
                  (std::vector<int32_t>{QM_FORMAT_WMF, each.width, each.height, 24}));
        EXPECT_EQ(info.header.x_resolution, each.x_pixels_per_meter);
#ifdef _WIN32
        const image page = load_bytes(each.file);
        EXPECT_EQ(colors_of(page).values, values(static_cast<size_t>(each.width) * each.height, 0xFFFFFF));
        const QM_resolution resolution = resolution_of(page);
        EXPECT_EQ((values{resolution.x_numerator, resolution.x_denominator, static_cast<uint32_t>(resolution.unit)}),
                  (values{each.dots_per_inch, 1, QM_UNIT_INCH}));
#else
        EXPECT_EQ(load_errors(each.file), codes{QM_ERR_PLATFORM});
#endif
    }
}

TEST(Wmf, SavedAsOneStretchedBitmap) {
    const byte_vector file = save_bytes(pattern(10, 10, 8), QM_FORMAT_WMF);
    EXPECT_EQ(file.size(), 1306U);
    // The standard header starts at 22, so 28 holds the length in words, (1306 - 22) / 2 = 642,
    // and 34 the largest record. The record at 88 has 28 bytes of fields, 40 of header, 1024 of
    // palette and ten rows of 12: 1212 bytes or 606 words. The end record follows at 1300.
    EXPECT_EQ((values{number_at(file, 28), number_at(file, 34), number_at(file, 88), number_at(file, 1300)}),
              (values{642, 606, 606, 3}));
    EXPECT_EQ(number_at(file, 20, 2), (0x9AC6 ^ 0xCDD7 ^ 10 ^ 10 ^ 96U));
    {
        // The reserved value enters the checksum as its two halves, 1 and 2. Tag 107 lands in the
        // vertical resolution of the bitmap header, which starts at 116.
        const tag_answers answers({{QM_TAG_WMF_UNITS_PER_INCH, 1200}, {QM_TAG_WMF_RESERVED, 0x10002}, {107, 99}});
        const byte_vector tagged = save_bytes(pattern(10, 10, 8), QM_FORMAT_WMF);
        EXPECT_EQ((values{number_at(tagged, 14, 2), number_at(tagged, 20, 2), number_at(tagged, 116 + 28)}),
                  (values{1200, 0x9AC6 ^ 0xCDD7 ^ 10 ^ 10 ^ 1200 ^ 1 ^ 2, 99}));
    }

    const byte_vector coded = save_bytes(pattern(9, 4, 4), QM_SAVE_FORMAT(QM_FORMAT_WMF, QM_COMPRESSION_RLE));
    const uint32_t coded_size = number_at(coded, 116 + 20);
    // The size field counts the coded bytes alone; since records are whole words, an odd count is
    // followed by one more byte.
    EXPECT_EQ((values{number_at(coded, 116 + 16), coded_size + 116 + 40 + 64 + 6 + (coded_size % 2)}),
              (values{2, static_cast<uint32_t>(coded.size())}));

    const scoped_control embedded(QM_CONTROL_WMF_RENDER, 0);
    for (const int32_t bits : {1, 4, 8, 24}) {
        const image source = pattern(11, 3, bits);
        EXPECT_EQ(colors_of(load_bytes(save_bytes(source, QM_FORMAT_WMF))), colors_of(source)) << bits;
    }
    EXPECT_EQ(colors_of(load_bytes(coded)), colors_of(pattern(9, 4, 4)));
    expect_every_save_form_agrees(pattern(9, 3, 4), QM_FORMAT_WMF);
    expect_short_buffers_fail(pattern(9, 3, 4), QM_FORMAT_WMF);
    // Colours that a stretched bitmap cannot hold are neither offered nor written.
    for (const form own_colors : {form(32, QM_STORAGE_CMYK), form(16, QM_STORAGE_GRAY16)}) {
        const image source = make_image(2, 2, own_colors, values(4));
        EXPECT_EQ(save_errors(source, QM_FORMAT_WMF), codes{QM_ERR_WRITE_BIT_COUNT}) << own_colors.bits;
        // Starts at -1, so the 0 expected below must come from the call.
        int32_t count = -1;
        std::array<int32_t, 4> offered{};
        EXPECT_OK(QM_fltr_compressionlist_get(QPb_DIB_pointer_get(source), QM_FORMAT_WMF, offered.data(),
                                              static_cast<int32_t>(offered.size()), &count));
        EXPECT_EQ(count, 0) << own_colors.bits;
    }
    // Coordinates in the file are signed 16-bit numbers, which end at 32767.
    EXPECT_EQ(save_errors(make_image(40000, 1, 1, values(40000)), QM_FORMAT_WMF), codes{QM_ERR_DIMENSIONS});
}

}  // namespace
}  // namespace qm::test
