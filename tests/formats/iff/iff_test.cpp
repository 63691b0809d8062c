/*
 * Builds small ILBM files chunk by chunk and checks the colours, pages and errors they load with,
 * then compares a written file byte for byte. Pixel values pass through planes_of to become bit
 * planes, ilbm puts the header and other chunks around them, and chunk adds the lengths and
 * padding. Extra chunks go before the last BODY, since a palette has to be known by then.
 */
#include "formats/artwork.hpp"

namespace qm::test {
namespace {

// The length leaves out the zero added after data of odd size: one byte of data gives a length of
// 1 but takes up two bytes.
byte_vector chunk(std::string_view id, const byte_vector& data) {
    return big().text(id).u32({length(data)}).append(data).zeros(data.size() % 2);
}

struct shape {
    int32_t width, height, planes, masking = 0, compression = 0, mode = 0;
};

byte_vector ilbm(shape s, const byte_vector& body, const byte_vector& more = {}) {
    const byte_vector header = big().u16({s.width, s.height, 0, 0}).u8({s.planes, s.masking, s.compression}).zeros(9);
    // The one-byte ANNO chunk makes a reader step over padding early; without that it would miss
    // each chunk that follows.
    return chunk("FORM", big()
                             .text("ILBM")
                             .append(chunk("BMHD", header))
                             .append(chunk("ANNO", {1}))
                             .append(chunk("CAMG", big().u32({s.mode})))
                             .append(more)
                             .append(chunk("BODY", body)));
}

/// One row of up to 16 pixels.
byte_vector planes_of(const values& pixels, int32_t planes) {
    file_builder row = big();
    for (int32_t plane = 0; plane < planes; ++plane) {
        uint32_t bits = 0;
        // The leftmost pixel takes the highest bit. Pixels {0, 1, 2, 3} in two planes give the
        // words 0x5000 and 0x3000.
        for (size_t x = 0; x < pixels.size(); ++x) bits |= (pixels[x] >> plane & 1) << (15 - x);
        row.u16({bits});
    }
    return row;
}

TEST(Iff, DisplayModesGiveTheirColours) {
    const byte_vector map = chunk("CMAP", {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 1, 2, 3});
    const auto colors = [&](int32_t planes, int32_t mode, const values& pixels, const byte_vector& more) {
        return colors_of(load_bytes(ilbm({4, 1, planes, 0, 0, mode}, planes_of(pixels, planes), more))).values;
    };
    // The top two bits choose what changes in the colour before, which starts as map entry 0. 0x2F
    // sets red to 0xFF, 0x11 blue to 0x11, 0x32 green to 0x22, and 1 takes map entry 1.
    EXPECT_EQ(colors(6, 0x800, {0x2F, 0x11, 0x32, 1}, map), (values{0xFF2030, 0xFF2011, 0xFF2211, 0x405060}));
    // Six bits widen to eight by repeating their top bits: 0x41 sets blue to 1, which becomes
    // 0x04, and 0xE0 sets green to 32, which becomes 0x82.
    EXPECT_EQ(colors(8, 0x800, {0xBF, 0x41, 0xE0, 2}, map), (values{0xFF2030, 0xFF2004, 0xFF8204, 0x010203}));
    // From 32 on, a pixel is map entry minus 32 at half brightness: 33 halves 0x405060 to
    // 0x202830. Entry 3 is not in the map and gives black.
    EXPECT_EQ(colors(6, 0x80, {1, 33, 32, 3}, map), (values{0x405060, 0x202830, 0x081018, 0}));
    EXPECT_EQ(colors(2, 0, {0, 1, 2, 3}, {}), (values{0, 0x555555, 0xAAAAAA, 0xFFFFFF}));
    // The first eight planes are red and the next ones green, so four planes of green reach only
    // 0x0F and blue stays 0.
    EXPECT_EQ(colors(12, 0, {0x001, 0x100, 0xFFF, 0}, {}), (values{0x010000, 0x000100, 0xFF0F00, 0}));
}

TEST(Iff, RowsMayHaveAMaskAndShareARun) {
    // Each row is one plane word followed by a mask word of 0xFFFF, which must not be taken for
    // pixels.
    const byte_vector masked = ilbm({2, 2, 1, 1}, {0x80, 0, 0xFF, 0xFF, 0x40, 0, 0xFF, 0xFF});
    EXPECT_EQ(loaded_values(masked), (values{1, 0, 0, 1}));
    expect_robust(masked);
    // 0x80 repeats the next byte 257 - 128 = 129 times. That covers 64 rows of 2 bytes, but not
    // the 130 bytes of the 65 rows below.
    EXPECT_EQ(loaded_values(ilbm({1, 64, 1, 0, 1}, {0x80, 0xFF})), values(64, 1));
    const byte_vector padded = ilbm({1, 1, 1, 0, 1}, {1, 0x80, 0});
    // Three bytes of data need a padding byte; the file must load even when that last byte is
    // absent.
    EXPECT_EQ(loaded_values(slice(padded, 0, padded.size() - 1)), values{1});
    EXPECT_EQ(load_errors(ilbm({1, 65, 1, 0, 1}, {0x80, 0xFF})), codes{QM_ERR_PIXELS_READ});
    EXPECT_EQ(load_errors(ilbm({1, 1, 1, 0, 2}, {0, 0})), codes{QM_ERR_COMPRESSION});
}

TEST(Iff, EachBodyIsAPage) {
    const byte_vector file = ilbm({1, 1, 1}, {0, 0}, chunk("BODY", {0x80, 0}));
    EXPECT_EQ(info_of(file).page_count, 2);
    // Page 0 gives the first page, and the extra BODY comes before the usual one, so its pixel of
    // 1 is found there.
    EXPECT_EQ(loaded_values(file, 0), values{1});
    EXPECT_EQ(loaded_values(file, 2), values{0});
    EXPECT_EQ(load_errors(file, 3), codes{QM_ERR_FILE_TYPE});
    EXPECT_EQ(load_errors(chunk("FORM", bytes_of("PBM "))), codes{QM_ERR_FILE_TYPE});
}

TEST(Iff, PlainLettersAreLeftToTheTextFormat) {
    const byte_vector file = ilbm({1, 1, 1}, {0, 0});
    int32_t format = 0;
    QM_load_auto_detect_set(QM_FORMAT_TXT, 1);
    QM_fltr_detect_mem(file.data(), static_cast<uint32_t>(file.size()), &format);
    // Put back before the check, so later tests detect formats as before.
    QM_load_auto_detect_set(QM_FORMAT_TXT, 0);
    EXPECT_NE(format, QM_FORMAT_IFF);
}

TEST(Iff, AWrittenFileIsPaddedAndHasItsResolutionAsAspect) {
    const byte_vector row{1, 2, 3, 3, 3, 4};
    const image source = make_image(48, 1, 1, [&](int32_t x, int32_t) { return row[x / 8] >> (7 - x % 8) & 1U; });
    ASSERT_OK(QM_image_resolution_set(source, 300, 1, 100, 1, QM_UNIT_INCH));
    // 300 does not fit in a byte, so the aspect is written as 150 and 50, still 3 to 1.
    const byte_vector header = big().u16({48, 1, 0, 0}).u8({1, 0, 1, 0, 0, 0, 150, 50}).u16({48, 1});
    EXPECT_EQ(save_bytes(source, QM_FORMAT_IFF), chunk("FORM", big()
                                                                   .text("ILBM")
                                                                   .append(chunk("BMHD", header))
                                                                   .append(chunk("CMAP", {0, 0, 0, 255, 255, 255}))
                                                                   .append(chunk("CAMG", {0, 0, 0, 0}))
                                                                   .append(chunk("BODY", {1, 1, 2, 0xFE, 3, 0, 4}))));
}

}  // namespace
}  // namespace qm::test
