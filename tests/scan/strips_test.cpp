/*
 * Checks the two calculations behind a memory transfer without a scanner: how large a strip buffer
 * to ask for, and which bytes of a received strip go where in the image. strip_rows_store takes
 * the layout that the source claims together with the bytes really held, and returns the number of
 * rows it stored. The tests compare that count and the pixels, since a claim may exceed the
 * buffer, the row or the image.
 */
#include <vector>

#include "image/lifecycle.hpp"
#include "scan/strips.hpp"
#include "support/checks.hpp"

namespace qm::test {
namespace {

using namespace twain;

TEST(ScanStrips, BufferSizeWithinTheSourcesLimits) {
    struct size_case {
        int32_t setting;
        TW_SETUPMEMXFER limits;
        uint32_t expected;
    };
    constexpr uint32_t none = TWON_DONTCARE32;
    // The limits are minimum, maximum and preferred size. A setting is moved into the range, so
    // 1000 rises to 4096 and 100000 falls to 65536. With -1 or 0 the preferred size is taken, or
    // the fallback if there is none, and the fallback is moved into the range as well: down to
    // 16384 or up to 128 * 1024.
    const size_case cases[] = {
        {1000, {4096, 65536, 8192}, 4096},
        {100000, {4096, 65536, 8192}, 65536},
        {100000, {4096, none, 8192}, 100000},
        {-1, {4096, 65536, 8192}, 8192},
        // A source may say that it has no minimum and no preference.
        {1000, {none, none, none}, 1000},
        {-1, {none, none, none}, fallback_strip_size},
        {-1, {256, 16384, none}, 16384},
        {-1, {128 * 1024, none, none}, 128 * 1024},
        {0, {0, none, none}, fallback_strip_size},
    };
    for (const size_case& test : cases) {
        EXPECT_EQ(strip_buffer_size(test.setting, test.limits), test.expected)
            << test.setting << " " << test.limits.MinBufSize << " " << test.limits.Preferred;
    }
}

/// Each byte's value is its row * 16 + column.
std::vector<uint8_t> strip_of(uint32_t rows, uint32_t bytes_per_row) {
    // Widening before the product keeps it from overflowing 32 bits.
    std::vector<uint8_t> strip(size_t{rows} * bytes_per_row);
    for (uint32_t y = 0; y < rows; ++y) {
        for (uint32_t x = 0; x < bytes_per_row; ++x) strip[y * bytes_per_row + x] = static_cast<uint8_t>(y * 16 + x);
    }
    return strip;
}

TEST(ScanStrips, RowsLandWhereTheStripSaysAndNowhereElse) {
    owned_image image = create_blank_image(6, 5, 8).value();
    const std::vector<uint8_t> strip = strip_of(3, 8);
    // The layout is bytes per row, columns, rows, x offset and y offset. The strip's first byte
    // lands at column 1 of row 2, and the last one used, 2 * 16 + 3 = 35, at column 4 of row 4.
    EXPECT_EQ(strip_rows_store(image->pixels, {8, 4, 3, 1, 2}, strip), 3);
    for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
            const bool is_inside = y >= 2 && x >= 1 && x <= 4;
            const uint8_t expected = is_inside ? static_cast<uint8_t>((y - 2) * 16 + (x - 1)) : 0;
            EXPECT_EQ(image->pixels.row(y)[x], expected) << x << "," << y;
        }
    }
}

TEST(ScanStrips, CountsThatASourceGetsWrongAreCut) {
    owned_image image = create_blank_image(6, 5, 8).value();
    const std::vector<uint8_t> strip = strip_of(2, 8);
    // More rows than the buffer holds, more columns than the image and the row have, rows below the image.
    EXPECT_EQ(strip_rows_store(image->pixels, {8, 100, 50, 0, 0}, strip), 2);
    EXPECT_EQ(image->pixels.row(1)[5], 16 + 5);
    EXPECT_EQ(image->pixels.row(2)[0], 0);
    // Starting at row 4 of 5 leaves room for one row.
    EXPECT_EQ(strip_rows_store(image->pixels, {8, 6, 2, 0, 4}, strip), 1);
    EXPECT_EQ(strip_rows_store(image->pixels, {2, 6, 2, 0, 0}, strip), 2);
    EXPECT_EQ(image->pixels.row(0)[2], 2);  // left as it was: the row had two bytes
    // An offset equal to the width or the height is already outside, so nothing is stored. Nor is
    // anything stored when a row has no bytes, or when the buffer does not hold one whole row.
    EXPECT_EQ(strip_rows_store(image->pixels, {8, 6, 2, 6, 0}, strip), 0);
    EXPECT_EQ(strip_rows_store(image->pixels, {8, 6, 2, 0, 5}, strip), 0);
    EXPECT_EQ(strip_rows_store(image->pixels, {0, 6, 2, 0, 0}, strip), 0);
    EXPECT_EQ(strip_rows_store(image->pixels, {0xffffffff, 6, 0xffffffff, 0, 0}, strip), 0);
}

TEST(ScanStrips, BitonalRowsFromAnOddColumn) {
    owned_image image = create_blank_image(16, 2, 1).value();
    const std::vector<uint8_t> strip = {0xff, 0xff, 0xf0, 0x0f};
    // Eight pixels start at bit 4, so each source byte is split over two image bytes. 0xff becomes
    // 0x0f and 0xf0, while 0xf0 becomes 0x0f and 0x00. The second byte of each strip row lies
    // beyond the 8 columns and is not used.
    EXPECT_EQ(strip_rows_store(image->pixels, {2, 8, 2, 4, 0}, strip), 2);
    EXPECT_EQ(image->pixels.row(0)[0], 0x0f);
    EXPECT_EQ(image->pixels.row(0)[1], 0xf0);
    EXPECT_EQ(image->pixels.row(1)[0], 0x0f);
    EXPECT_EQ(image->pixels.row(1)[1], 0x00);
}

}  // namespace
}  // namespace qm::test
