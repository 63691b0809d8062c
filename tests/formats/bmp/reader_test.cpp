/*
 * Feeds handmade bitmap files to the loader and compares pixels, errors, warnings, tags and
 * progress calls with what the bytes should give. Most tests are tables of a header layout and its
 * rows, which are turned into a whole file or a bare header with rows. A short file may end in an
 * error or in a warning with the rows read so far, and the tables fix which one applies. Options,
 * the load rectangle and progress logs affect later loads, so the order of statements counts.
 */
#include "formats/bmp/handmade.hpp"
#include "support/modules.hpp"
#include "support/options.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

TEST(BmpReader, DecodesEveryCoding) {
    struct example {
        const char* name;
        layout shape;
        byte_vector rows;
        values expected;
    };
    // In "deltas", 0, 2, 1, 0 skips a pixel and 0, 2, 0, 2 climbs two rows. An 8-bit run too long
    // for its row goes on into the next rows, unless an end of line follows and drops the excess;
    // a 4-bit run that does not fit is dropped whole. Overlapping masks give way to 5-6-5, so
    // 0x07E0 is green 63, or 0xFC. A 10-bit channel keeps its top 8 bits: 0x200 becomes 0x80. A
    // run list opens with its length in bytes, then gives run ends: 10, 1, 3, 3, 3 is 1, 0, 0.
    const example examples[] = {
        {"top-down", {1, -2, 8}, dwords({1, 2}), {1, 2}},
        {"coding at the wrong depth", {2, 1, 4, 1}, dwords({0x12}), {1, 2}},
        {"5-5-5", {2, 1, 16}, words({0x7FFF, 0x0443}), {0xF8F8F8, 0x081018}},
        {"5-5-5 of OS/2", {1, 1, 16, 0, 64}, words({0x7C00, 0}), {0xF80000}},
        {"4-4-4", {1, 1, 16, 3, 40, dwords({0xF, 0xF0, 0xF00})}, words({0x123, 0}), {0x302010}},
        {"masks in a long header", {1, 1, 16, 3, 124, dwords({0xF, 0xF0, 0xF00})}, words({0x123, 0}), {0x302010}},
        {"overlapping masks", {1, 1, 16, 3, 40, dwords({3, 6, 8})}, words({0x07E0, 0}), {0x00FC00}},
        {"32 bits", {2, 1, 32}, dwords({0xFF010203, 0x040506}), {0x010203, 0x040506}},
        {"swapped channels", {1, 1, 32, 3, 40, dwords({0xFF, 0xFF00, 0xFF0000})}, dwords({0x010203}), {0x030201}},
        {"wide masks", {1, 1, 32, 3, 40, dwords({0x3FF00000, 0xFFC00, 0x3FF})}, dwords({0x3FF80004}), {0xFF8001}},
        {"16-bit grey", {1, 1, 16, 503, 40, dwords({0xFFF, 0xFFF, 0xFFF})}, words({0x123, 0}), {0x123}},
        {"run lists", {3, 2, 1, 500}, words({10, 1, 3, 3, 3, 8, 3, 3, 3}), {1, 0, 0, 1, 1, 1}},
        {"early end of bitmap", {2, 2, 8, 1}, {2, 7, 0, 1}, {0, 0, 7, 7}},
        {"coded padding", {3, 1, 8, 1}, {0, 3, 1, 2, 3, 0, 1, 9, 0, 1}, {1, 2, 3}},
        {"deltas",
         {4, 3, 8, 1},
         {1, 5, 0, 2, 1, 0, 1, 6, 0, 2, 0, 2, 1, 7, 0, 1},
         {0, 0, 0, 7, 0, 0, 0, 0, 5, 0, 6, 0}},
        {"carried run", {4, -3, 8, 1}, {3, 1, 6, 2, 1, 3, 0, 1}, {1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 0, 0}},
        {"run past the end of its row",
         {4, -3, 8, 1},
         {3, 1, 6, 2, 0, 0, 4, 5, 0, 0, 4, 6, 0, 1},
         {1, 1, 1, 2, 5, 5, 5, 5, 6, 6, 6, 6}},
        {"nibbles", {8, 1, 4, 2}, {1, 0x10, 3, 0x23, 0, 2, 1, 0, 0, 3, 0x45, 0x60, 0, 1}, {1, 2, 3, 2, 0, 4, 5, 6}},
        {"dropped run", {2, -2, 4, 2}, {1, 0x10, 9, 0x22, 2, 0x34, 0, 1}, {1, 0, 3, 4}},
        {"dropped run before the end of its row", {2, -2, 4, 2}, {1, 0x10, 9, 0x22, 0, 0, 2, 0x34, 0, 1}, {1, 0, 3, 4}},
        {"either coding of OS/2", {2, 1, 4, 1, 64}, {2, 0x12, 0, 1}, {1, 2}},
    };
    for (const auto& [name, shape, rows, expected] : examples) {
        SCOPED_TRACE(name);
        const byte_vector file = bmp(shape, rows);
        EXPECT_EQ(loaded_values(file), expected);
        EXPECT_EQ(warnings(), codes{});
        // Without a file header no offset leads to the rows, so their place has to follow from the
        // info header, masks and palette.
        if (shape.header_size == 40) {
            EXPECT_EQ(loaded_values(bare(shape, rows)), expected);
        }
        expect_every_load_form_agrees(file);
        expect_truncation_is_noticed(file);
        if (shape.bits != 8) expect_damage_is_survived(file);
    }
}

TEST(BmpReader, RefusesWhatItCannotRead) {
    struct example {
        layout shape;
        byte_vector rows;
        int32_t error;
    };
    const byte_vector some(16);
    // Five top-down rows of 24 bits need 20 bytes and find 16. In the coded rows a literal of 5
    // and a jump of 5 both overrun a width of 4, while a literal of 4 with one byte left runs out
    // of data. A valid run list for width 9 closes with 9 three times; the lists here are too
    // short, step back from 5 to 4, reach 10, close wrongly or claim 400 bytes.
    const example examples[] = {
        {{1, 1, 24, 0, 56}, some, QM_ERR_HEADER_INVALID},
        {{1, 1, 24, 0, 108}, some, QM_ERR_HEADER_INVALID},
        {{0, 1, 24}, some, QM_ERR_HEADER_INVALID},
        {{-1, 1, 24}, some, QM_ERR_HEADER_INVALID},
        {{1, INT32_MIN, 24}, some, QM_ERR_HEADER_INVALID},
        {{70000, 70000, 24}, some, QM_ERR_NO_MEMORY},
        {{1, 1, 2}, some, QM_ERR_FORMAT_BIT_COUNT},
        {{1, 1, 32, 0, 64}, some, QM_ERR_FORMAT_BIT_COUNT},
        {{1, 1, 1, 3, 64}, some, QM_ERR_COMPRESSION},
        {{1, 1, 24, 4, 64}, some, QM_ERR_COMPRESSION},
        {{1, 1, 32, 6}, some, QM_ERR_COMPRESSION},
        {{1, 1, 16, 501}, some, QM_ERR_COMPRESSION},
        {{1, -5, 24}, some, QM_ERR_PIXELS_READ},
        {{4, 1, 8, 1}, {0, 5, 1, 2, 3, 4, 5, 0}, QM_ERR_COMPRESSION},
        {{4, 1, 8, 1}, {0, 2, 5, 0}, QM_ERR_COMPRESSION},
        {{4, 1, 8, 1}, {0, 4, 1}, QM_ERR_PIXELS_READ},
        {{4, 2, 4, 2}, {4, 1, 0, 0}, QM_ERR_PIXELS_READ},
        {{9, 1, 1, 500}, words({6, 9, 9}), QM_ERR_TIFF_UNEXPECTED_DATA},
        {{9, 1, 1, 500}, words({12, 5, 4, 9, 9, 9}), QM_ERR_TIFF_UNEXPECTED_DATA},
        {{9, 1, 1, 500}, words({10, 10, 9, 9, 9}), QM_ERR_TIFF_UNEXPECTED_DATA},
        {{9, 1, 1, 500}, words({10, 1, 2, 9, 9}), QM_ERR_TIFF_UNEXPECTED_DATA},
        {{9, 1, 1, 500}, words({400, 9}), QM_ERR_TIFF_UNEXPECTED_DATA},
    };
    for (const example& each : examples) {
        EXPECT_EQ(load_errors(bmp(each.shape, each.rows)), codes{each.error}) << &each - examples;
    }

    const byte_vector odd = bmp({1, 1, 2}, some);
    QM_info_get_mem(odd.data(), static_cast<uint32_t>(odd.size()), 1, nullptr, nullptr, nullptr);
    EXPECT_EQ(errors(), (codes{QM_ERR_FORMAT_BIT_COUNT, QM_ERR_HEADER_READ}));
}

TEST(BmpReader, KeepsTheRowsBeforeAnEarlyEnd) {
    const std::pair<layout, byte_vector> examples[] = {{{1, 3, 24}, {8, 0, 0, 0, 9}},
                                                       {{1, 3, 32}, {8, 0, 0, 0, 9}},
                                                       {{1, 3, 16}, {1, 0, 0, 0, 9}},
                                                       {{1, 3, 8, 1}, {1, 8, 0, 0}}};
    // One byte of the second row is not enough for a row, so the 9 never shows. In the 16-bit case
    // the stored 1 is blue 1 of 31, widened to 8.
    for (const auto& [shape, rows] : examples) {
        EXPECT_EQ(loaded_values(bmp(shape, rows)), (values{0, 0, 8}));
        ASSERT_EQ(warnings(), codes{QM_WARN_END_OF_DATA});
        EXPECT_EQ(stack_records()[0].first, 2);
    }
}

TEST(BmpReader, CopiesPlainRowsWholeAsItWouldTakeThemOneByOne) {
    // With no progress to report, plain rows go straight into the image; with it, they arrive one by one. Odd widths
    // have padding, which the rows here fill with noise, and the cut files end inside a row or before the first.
    const layout shapes[] = {{7, 5, 24}, {7, -5, 24}, {5, 3, 8}, {9, 2, 4}};
    for (const layout& shape : shapes) {
        // Rows are padded to 4 bytes: 7 pixels of 24 bits are 168 bits, and (168 + 31) / 32 * 4 =
        // 24 bytes, 3 of them padding.
        const size_t stride = (static_cast<size_t>(shape.width) * shape.bits + 31) / 32 * 4;
        byte_vector rows(stride * static_cast<size_t>(std::abs(shape.height)));
        for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 151 + 7);
        const byte_vector file = bmp(shape, rows);
        const size_t rows_start = file.size() - rows.size();

        // At 7 x 5 x 24 these sizes leave 5, 4, 3 and 0 complete rows. At 9 x 2 x 4 the third cut
        // already ends inside the first row.
        for (const size_t size : {file.size(), file.size() - 1, file.size() - stride - 2, rows_start}) {
            SCOPED_TRACE(testing::Message()
                         << shape.width << " x " << shape.height << " x " << shape.bits << ", " << size << " bytes");
            const byte_vector cut = slice(file, 0, size);
            // Taken before the log exists, since a live log makes the rows arrive singly.
            const load_outcome whole = load_outcome_of(cut);
            const progress_log log;
            EXPECT_EQ(load_outcome_of(cut), whole);
            EXPECT_EQ(log.calls.empty(), size < rows_start + stride);  // one row at least came one by one
        }
    }
}

TEST(BmpReader, BlankRowsAreCheapButStillReported) {
    // Clearing each of these rows would move a terabyte.
    QM_load_rect_set(0, 0, 2, 1);
    EXPECT_EQ(loaded_values(bmp({1 << 22, -(1 << 18), 8, 1}, {1, 7, 0, 1})), (values{7, 0}));
    // The rectangle has to go, or the next load would be cut by it and could not show all three
    // rows.
    QM_load_rect_set(0, 0, 0, 0);

    const progress_log log;
    EXPECT_EQ(loaded_values(bmp({1, 3, 4, 2}, {1, 0x70, 0, 1})), (values{0, 0, 7}));
    EXPECT_EQ(log.calls, (std::vector<progress_log::call>{{0, 3}, {1, 3}, {2, 3}}));
}

TEST(BmpReader, ReadsABareBigEndianHeaderAndRepairsItsPalette) {
    // Both palette entries hold the same colour, which would hide the picture. Black and white
    // take their place, and 0x40 reads as pixels 0 and 1.
    const byte_vector file =
        file_builder(QM_BIG_ENDIAN).u32({40, 2, 1}).u16({1, 1}).zeros(24).u32({0x777700, 0x777700}).u8({0x40, 0, 0, 0});
    EXPECT_EQ(colors_of(load_bytes(file)).values, (values{0, 0xFFFFFF}));
}

TEST(BmpReader, ReadsTheMasksOfABareBigEndianHeaderInItsOrder) {
    // Header and masks are big-endian but the pixel bytes stay little-endian: 0x23, 0x01 is
    // 0x0123, whose lowest nibble 3 is red.
    const byte_vector file = file_builder(QM_BIG_ENDIAN)
                                 .u32({40, 1, 1})
                                 .u16({1, 16})
                                 .u32({3})
                                 .zeros(20)
                                 .u32({0xF, 0xF0, 0xF00})
                                 .u8({0x23, 0x01, 0, 0});
    EXPECT_EQ(loaded_values(file), values{0x302010});
}

TEST(BmpReader, TakesThePagesOfAnArray) {
    // The first page takes 14 bytes of array header and 14 + 40 + 4 bytes of bitmap. The link to
    // the next array header sits 6 bytes into an array header, and 0 ends the chain.
    const int64_t second = 14 + 58;
    const byte_vector file = file_builder()
                                 .text("BA")
                                 .u32({0, second, 0})
                                 .append(bmp({1, 1, 24}, dwords({5}), 14))
                                 .text("BA")
                                 .u32({0, 0, 0})
                                 .append(bmp({2, 1, 32}, dwords({6, 7}), second + 14));
    EXPECT_EQ(loaded_values(file, 1), values{5});
    EXPECT_EQ(loaded_values(file, 2), (values{6, 7}));
    EXPECT_EQ(info_of(file, 2).page_count, 2);
    EXPECT_EQ(load_errors(file, 3), codes{QM_ERR_PAGE_MISSING});
    EXPECT_EQ(load_errors(file, 0), codes{QM_ERR_HEADER_INVALID});
    expect_every_load_form_agrees(file, 2);
    expect_damage_is_survived(file);

    // The second array header now links to itself. The count must still come to 2, and the search
    // for a very high page must end.
    const byte_vector endless = with_number(file, second + 6, second);
    EXPECT_EQ(info_of(endless).page_count, 2);
    EXPECT_EQ(load_errors(endless, INT32_MAX), codes{QM_ERR_PAGE_MISSING});
}

TEST(BmpReader, ReportsTheHeader) {
    const tag_log log;
    const byte_vector file = bmp({4, -1, 8, 1, 64}, {4, 1, 0, 1});
    const QM_resolution resolution = resolution_of(load_bytes(file));
    EXPECT_EQ((values{resolution.x_numerator, resolution.y_numerator}), (values{2835, 1000}));
    EXPECT_EQ(log.ids(), (values{100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116}));
    // The tag carries the height as stored, -1 in 32 bits, while the file info below gives it as
    // 1.
    EXPECT_EQ(log.number(102), UINT32_MAX);
    EXPECT_EQ(log.at(104).type, uint32_t{QM_TAG_SHORT});

    const file_info info = info_of(file);
    EXPECT_EQ((codes{info.format, info.compression, info.header.height, info.header.bits}), (codes{2, 7, 1, 8}));
    EXPECT_EQ(info_of(bmp({1, 1, 32}, {})).header.bits, 24);
}

TEST(BmpReader, ReadsGreyWhenAModuleAndTheOptionsSaySo) {
    const byte_vector file = bmp({1, 1, 16}, words({0x0800, 0}));
    const scoped_control grey(QM_CONTROL_BMP_GRAY16, 1);
    // The option alone changes nothing: grey also needs the module that is loaded next.
    EXPECT_EQ(load_bytes(file).bits(), 24);

    const loaded_module module({.features = {gray16_feature()}});
    const image picture = load_bytes(file);
    uint8_t* table = nullptr;
    QM_display_LUT16_get(picture, &table);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[pixels_of(picture).at(0, 0)], 127);
    EXPECT_EQ(QPb_DIB_blue_mask_get(QPb_DIB_pointer_get(picture)), 0xFFFU);
    EXPECT_EQ(load_bytes(bmp({1, 1, 32}, dwords({1}))).bits(), 24);
}

}  // namespace
}  // namespace qm::test
