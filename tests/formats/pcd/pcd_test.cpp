/*
 * Builds a whole Photo CD image pack and checks its five pages. The low resolutions are stored as
 * plain samples; each higher one is interpolated from the one below and corrected by coded
 * residuals, so a value planted in the base shows up in pages 4 and 5 too.
 */
#include "formats/artwork.hpp"

namespace qm::test {
namespace {

constexpr size_t sector = 2048, extension = 500;

/// Codes residuals as "0" for 0, "10" for 8, and 13 bits for -127.
class residual_coder {
public:
    // The first byte is the number of codes less one. Each code takes four bytes: its length less
    // one, its bits aligned to the left in two bytes, and the residual as a signed byte, where 129
    // is -127.
    static byte_vector table() { return {2, 0, 0, 0, 0, 1, 0x80, 0, 8, 12, 0xC0, 0, 129}; }

    /// A row of zeros but for its first residual.
    void row(uint32_t header, int32_t width, int32_t first) {
        put(0xFFFFFE, 24);
        put(header, 16);
        first == 0 ? put(0, 1) : first == 8 ? put(0b10, 2) : put(0b11 << 11, 13);
        // A residual of 0 is a single 0 bit, so the rest of the row needs no more than room.
        count_ += width - 1;
        data.resize((count_ + 7) / 8);
    }

    byte_vector data;

private:
    void put(uint32_t bits, int32_t count) {
        data.resize((count_ + count + 7) / 8);
        for (; count-- > 0; ++count_) data[count_ / 8] |= (bits >> count & 1) << (7 - count_ % 8);
    }

    size_t count_ = 0;
};

void place(byte_vector& file, size_t offset, const byte_vector& data) {
    file.resize(std::max(file.size(), offset + data.size()));
    std::ranges::copy(data, &file[offset]);
}

/// Base has luma 140 and no colour, but for luma 100 in its first sample and 180 for the first C2.
byte_vector image_pack() {
    byte_vector file(sector * 4);
    place(file, sector, bytes_of("PCD_IPI"));
    // The extension's sector is split over two bytes: 1 at 76 and 244 at 80 make 500.
    place(file, 72, {1, 1, 1, 1, extension >> 8, 0, 0, 0, extension & 0xFF, 0, 0, 0, 9});
    const byte_vector pair =
        big().append(byte_vector(1536, 140)).append(byte_vector(384, 156)).append(byte_vector(384, 137));
    for (size_t i = 0; i < 256; ++i) place(file, 96 * sector + i * pair.size(), pair);
    // Plain indexing does not grow the file, so these changes must follow the calls of place that
    // reach past them.
    file[96 * sector] = 100;
    file[96 * sector + 1536 + 384] = 180;
    file[4 * sector] = file[4 * sector + 2 * 192] = 255;

    residual_coder four, sixteen, chroma;
    for (int32_t y = 0; y < 1024; ++y) four.row(y << 1, 1536, y == 1 ? 8 : y == 1023 ? -127 : 0);
    for (int32_t y = 0; y < 2048; ++y) sixteen.row(y << 1, 3072, y == 2 ? 8 : 0);
    chroma.row(2047 << 1, 100, 0);
    // Two cut-off rows open the data. The second has the header of the full row at i = 2, whose
    // residual of 8 is the one that must count.
    chroma.row(0x8004, 100, 0);
    for (int32_t i = 0; i < 2048; ++i) chroma.row(0x8000 | (i % 2) << 14 | i / 2 << 2, 1536, i == 2 ? 8 : 0);
    const byte_vector table = residual_coder::table();
    place(file, 388 * sector, table);
    place(file, 389 * sector, four.data);
    place(file, (extension + 10) * sector, big().u16({14, 410}));
    place(file, (extension + 12) * sector, big().append(table).append(table).append(table));
    place(file, (extension + 14) * sector, sixteen.data);
    place(file, (extension + 410) * sector, chroma.data);
    return file;
}

uint32_t ycc(int32_t y, int32_t c1, int32_t c2) {
    // Fixed point with 12 fraction bits, where 2048 rounds. Chroma of 156 and 137 is neutral: a
    // luma of 140 gives 190 in all three colours.
    const auto level = [&](int32_t chroma) { return std::clamp((5564 * y + 2048 + chroma) >> 12, 0, 255); };
    return level(7461 * c2 - 1022138) << 16 | level(795202 - 1762 * c1 - 3798 * c2) << 8 | level(9085 * c1 - 1417185);
}

TEST(PhotoCd, TheLowResolutionsAreStored) {
    const byte_vector file = image_pack();
    EXPECT_EQ(info_of(file).page_count, 5);
    const tag_log log;
    const image smallest = load_bytes(file, 3);
    EXPECT_EQ(pixels_of(smallest).at(0, 0), ycc(255, 255, 0));
    EXPECT_EQ(log.ids().size(), 27U);
    int32_t orientation = 0;
    QM_image_orientation_get(smallest, &orientation);
    EXPECT_EQ(orientation, 8);

    const pixel_grid base = pixels_of(load_bytes(file));
    EXPECT_EQ((values{base.at(0, 0), base.at(1, 1), base.at(2, 0)}),
              (values{ycc(100, 156, 180), ycc(140, 156, 180), ycc(140, 156, 137)}));
    expect_every_load_form_agrees(file, 3);
    EXPECT_EQ(load_errors(file, 6), codes{QM_ERR_PAGE_MISSING});
    EXPECT_EQ(load_errors(with_big(file, 76, 0, 4), 0), codes{QM_ERR_PAGE_MISSING});
    EXPECT_EQ(load_errors(with_big(with_big(file, 76, 0, 1), 80, 0, 1), 5), codes{QM_ERR_PAGE_MISSING});
    EXPECT_EQ(load_errors(slice(file, 0, 300 * sector)), codes{QM_ERR_PIXELS_READ});
}

TEST(PhotoCd, TheHighResolutionsAreInterpolatedAndCorrected) {
    const byte_vector file = image_pack();
    const pixel_grid four = pixels_of(load_bytes(file, 4));
    // Between 100 and 140 lies 120, and row 1 adds its residual of 8 to make 128. C2 halfway from
    // 180 to 137 rounds up to 159, and the last row is 140 - 127 = 13.
    EXPECT_EQ((values{four.at(1, 0), four.at(0, 1), four.at(0, 2), four.at(0, 1023)}),
              (values{ycc(120, 156, 180), ycc(128, 156, 180), ycc(140, 156, 159), ycc(13, 156, 137)}));
    const pixel_grid sixteen = pixels_of(load_bytes(file, 5));
    // Page 4 is the base here: 114 lies between its 100 and 128, and 136 is that 128 plus 8. C1 is
    // 156 + 8 = 164, and C2 between 180 and 159 rounds up to 170.
    EXPECT_EQ((values{sixteen.at(2, 0), sixteen.at(0, 1), sixteen.at(0, 2), sixteen.at(0, 2047)}),
              (values{ycc(120, 156, 170), ycc(114, 156, 180), ycc(136, 164, 170), ycc(13, 156, 137)}));
    EXPECT_EQ(load_errors(with_big(file, 389 * sector + 20, 0xFFF0, 2), 4), codes{QM_ERR_NO_MEMORY});
}

}  // namespace
}  // namespace qm::test
