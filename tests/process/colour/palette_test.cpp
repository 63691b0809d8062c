/*
 * Checks reading, writing, saving and loading of palettes, and two operations that paint a grey
 * picture's palette in false colours. sample_entries() supplies entries whose bytes can be worked
 * out from their index, and value_of() packs an entry into one number for comparison. The
 * PaletteFile fixture keeps one temporary file: saved() writes it through the library and returns
 * its bytes, while load() writes given bytes and reads them back into the fixture's members, which
 * the tests then inspect.
 */
#include <array>

#include "support/checks.hpp"
#include "support/files.hpp"

namespace qm::test {
namespace {

using entries = std::array<QM_palette_entry, QM_PALETTE_MAX_ENTRIES>;

// Fills the entries before a load, so that a byte the loader never wrote can be told from one it
// set to 0.
constexpr uint8_t untouched = 0xEE;

/// 0xQQRRGGBB
uint32_t value_of(const QM_palette_entry& entry) {
    // The top byte is widened to unsigned first, because as an int a value of 128 or more shifted
    // by 24 would reach the sign bit.
    return uint32_t{entry.reserved} << 24 | entry.red << 16 | entry.green << 8 | entry.blue;
}

// Entry i holds blue i + 1, green 3i + 2 and red 200 - i, each wrapped to a byte, with 9 in the
// fourth. Entry 170 thus has red 30, green 512 wrapped to 0, and blue 171.
entries sample_entries() {
    entries palette{};
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = {static_cast<uint8_t>(i + 1), static_cast<uint8_t>(i * 3 + 2), static_cast<uint8_t>(200 - i), 9};
    return palette;
}

TEST(Palette, IsReadAndWrittenWholeOrByEntry) {
    const image picture = noise_image(2, 2, 4);
    ASSERT_OK(QM_palette_set(picture, sample_entries().data()));
    const QM_color color{1, 2, 3};
    ASSERT_OK(QM_palette_entry_set(picture, &color, 15));

    entries read{};
    ASSERT_OK(QM_palette_get(picture, read.data()));
    // A 4-bit picture has 16 entries, so entry 16 keeps the zero it started with. Setting entry 15
    // from a QM_color also leaves its fourth byte 0, where the sample had 9.
    EXPECT_EQ((values{value_of(read[0]), value_of(read[15]), value_of(read[16])}), (values{0x09C80201, 0x030201, 0}));

    QM_color one{};
    EXPECT_ERROR(QM_palette_entry_get(picture, &one, 16), QM_ERR_OUT_OF_LIMITS);
    // Unlike the calls checked for errors, this one answers 1 when it delivers the colour. Red is
    // 200 - 1 = 199.
    EXPECT_EQ(iQM_palette_entry_get(picture, &one, 1), 1);
    EXPECT_EQ(one.red, 199);

    EXPECT_ERROR(QM_palette_get(picture, nullptr), QM_ERR_POINTER);
    EXPECT_ERROR(QM_palette_get(noise_image(2, 2, 24), read.data()), QM_ERR_NO_PALETTE);
    // Reading the palette of a cmyk picture succeeds, although the next line shows that it has no
    // entry to set.
    EXPECT_OK(QM_palette_get(noise_image(2, 2, cmyk), read.data()));
    EXPECT_ERROR(QM_palette_entry_set(noise_image(2, 2, cmyk), &color, 0), QM_ERR_OUT_OF_LIMITS);
}

class PaletteFile : public testing::Test {
protected:
    byte_vector saved(uint32_t saved_count, int32_t saved_kind) {
        EXPECT_OK(QM_palette_save(name.c_str(), sample_entries().data(), saved_count, saved_kind));
        return read_file(name);
    }

    // Returns the loader's own result. Entries are refilled on each call, but count and kind keep
    // their last values unless the loader sets them.
    int32_t load(const byte_vector& contents, bool is_bgr = false) {
        write_file(name, contents);
        loaded.fill({untouched, untouched, untouched, untouched});
        return QM_palette_load(name.c_str(), loaded.data(), &count, is_bgr, &kind);
    }

    // Must stay declared before name, which is built from it, as members are initialised in the
    // order of declaration.
    const temporary_folder folder;
    const std::string name = folder / "colors.pal";
    entries loaded{};
    // Starting values that no successful load gives, so a result left unset would show.
    uint32_t count = 999;
    int32_t kind = -1;
};

TEST_F(PaletteFile, EachKindHasItsLayout) {
    EXPECT_EQ(saved(2, QM_PALETTE_FILE_RAW_BGR), (byte_vector{1, 2, 200, 2, 5, 199}));
    EXPECT_EQ(saved(2, QM_PALETTE_FILE_RAW_BGRQ), (byte_vector{1, 2, 200, 9, 2, 5, 199, 9}));
    EXPECT_EQ(saved(2, QM_PALETTE_FILE_RAW_RGB), (byte_vector{200, 2, 1, 199, 5, 2}));
    EXPECT_EQ(saved(2, QM_PALETTE_FILE_RAW_RGBQ), (byte_vector{200, 2, 1, 9, 199, 5, 2, 9}));
    EXPECT_EQ(saved(2, QM_PALETTE_FILE_TEXT),
              bytes_of("Velquist Palette File ver 10.1.20\r\n  0  200   2   1\r\n  1  199   5   2\r\n"));

    byte_vector halo{'A', 'H', 0, 0, 0, 2, 10, 0, 0, 0, 0, 0, 2, 0, 200, 0, 5, 0, 2, 0};
    for (const char letter : std::string("Velquist 10.1.20")) halo.push_back(letter);
    // These zeros complete a header of 40 bytes, and the colours follow as red, green, blue
    // without the fourth byte. The rest is padded with zeros to 512 bytes.
    halo.insert(halo.end(), {0, 0, 0, 0, 200, 2, 1, 199, 5, 2});
    halo.resize(40 + 512);
    EXPECT_EQ(saved(2, QM_PALETTE_FILE_HALO), halo);

    // 170 entries take 510 bytes and fit into one block of 512. One more needs 513 and so a second
    // block.
    EXPECT_EQ(saved(170, QM_PALETTE_FILE_HALO).size(), 40U + 512);
    EXPECT_EQ(saved(171, QM_PALETTE_FILE_HALO).size(), 40U + 1024);
    const byte_vector full = saved(256, QM_PALETTE_FILE_HALO);
    // Entry 170 starts at byte 510 and runs over the block border. Two zero bytes follow it, and
    // entry 171 starts at 515, not at 513.
    EXPECT_EQ(byte_vector(&full[40 + 510], &full[40 + 518]), (byte_vector{30, 0, 171, 0, 0, 29, 3, 172}));
}

TEST_F(PaletteFile, EachKindLoadsBack) {
    for (int32_t saved_kind = QM_PALETTE_FILE_RAW_BGR; saved_kind <= QM_PALETTE_FILE_HALO; ++saved_kind) {
        for (const uint32_t saved_count : {2, 16, 256}) {
            // Raw files have no header that could name the order of the channels, so the caller
            // has to say whether blue comes first.
            ASSERT_OK(load(saved(saved_count, saved_kind), saved_kind <= QM_PALETTE_FILE_RAW_BGRQ));
            EXPECT_EQ(kind, saved_kind);
            ASSERT_EQ(count, saved_count);
            const entries expected = sample_entries();
            for (uint32_t i = 0; i < count; ++i) {
                QM_palette_entry entry = expected[i];
                // The other kinds store no fourth byte, so the loader must leave the one already
                // in memory.
                if (kind != QM_PALETTE_FILE_RAW_BGRQ && kind != QM_PALETTE_FILE_RAW_RGBQ) entry.reserved = untouched;
                ASSERT_EQ(value_of(loaded[i]), value_of(entry)) << "kind " << kind << ", entry " << i;
            }
        }
    }
}

TEST_F(PaletteFile, TextIsJustNumbers) {
    const std::string title = "Velquist Palette File ver 1.2.3\n";
    // Four numbers make an entry, and whatever stands between them, signs included, is skipped.
    // Indices above 255 are dropped, not wrapped: 4294967296 would otherwise land on 0 and 300 on
    // 44. Channels do wrap, so 266 becomes 10.
    ASSERT_OK(load(bytes_of(title + "300 1 1 1\n4294967296 1 1 1\n-5,266,x20;30")));
    EXPECT_EQ(count, 1U);
    EXPECT_EQ(value_of(loaded[5]), 0xEE0A141E);
    EXPECT_EQ(value_of(loaded[0]), 0xEEEEEEEE);
    EXPECT_EQ(value_of(loaded[300 % 256]), 0xEEEEEEEE);

    std::string repeated = title;
    // Every line names the same index, yet the count rises with the lines and stops at 256.
    for (int32_t line = 0; line < 600; ++line) repeated += "255 111 222 33\n";
    ASSERT_OK(load(bytes_of(repeated)));
    EXPECT_EQ(count, 256U);
    EXPECT_EQ(value_of(loaded[255]), 0xEE6FDE21);
}

TEST_F(PaletteFile, AHaloCountIsNotTrusted) {
    byte_vector halo = saved(256, QM_PALETTE_FILE_HALO);
    // The count is stored low byte first, and 256 already put 1 into byte 13, so this makes 256 +
    // 44.
    halo[12] = 44;  // 300 entries, which the padding can supply
    ASSERT_OK(load(halo));
    EXPECT_EQ(count, 256U);

    // Now 255 * 256 + 44 = 65324 entries are claimed, far more than the file holds.
    halo[13] = 255;
    EXPECT_ERROR(load(halo), QM_ERR_PALETTE_FILE_READ);
    // Shorter than the 40 bytes of the header.
    halo.resize(20);
    EXPECT_ERROR(load(halo), QM_ERR_PALETTE_FILE_READ);
}

TEST_F(PaletteFile, Refusals) {
    // Nothing has been saved or written yet, so the file does not exist. This check has to come
    // first.
    EXPECT_ERROR(QM_palette_load(name.c_str(), loaded.data(), &count, 0, nullptr), QM_ERR_FILE_OPEN);
    EXPECT_ERROR(QM_palette_save((folder / "no/such.pal").c_str(), loaded.data(), 2, 1), QM_ERR_FILE_CREATE);

    const byte_vector stranger(1000, 7);
    // The result is the number of errors recorded, here two for one failure.
    EXPECT_EQ(load(stranger), 2);
    EXPECT_EQ(errors(), (codes{QM_ERR_PALETTE_FILE_UNDETECTED, QM_ERR_PALETTE_FILE_TYPE}));
    EXPECT_EQ(count, 0U);
    EXPECT_EQ(kind, QM_PALETTE_FILE_UNKNOWN);

    EXPECT_ERROR(QM_palette_save(name.c_str(), loaded.data(), 2, 7), QM_ERR_PALETTE_FILE_TYPE);
    EXPECT_ERROR(QM_palette_save(name.c_str(), loaded.data(), UINT32_MAX, 1), QM_ERR_OUT_OF_LIMITS);
    // Both refused saves must leave the existing file as it was, so arguments have to be checked
    // before it is opened for writing.
    EXPECT_EQ(read_file(name), stranger);
}

values entries_at(HQUIL source, const values& indices) {
    const values palette = pixels_of(source).palette;
    values found;
    for (const uint32_t index : indices) found.push_back(palette[index]);
    return found;
}

TEST(Pseudocolor, LimitsPaintBothEndsAndTheHighOneWins) {
    const QM_color blue{255, 0, 0};
    const QM_color red{0, 0, 255};
    const struct {
        uint32_t low, high;
        values expected;
    } cases[] = {
        {64, 0x100 + 192, {0x0000FF, 0x0000FF, 0x414141, 0xBFBFBF, 0xFF0000}},
        {200, 65, {0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000, 0xFF0000}},
        {10, 0, values(5, 0xFF0000)},
    };
    for (const auto& [low, high, expected] : cases) {
        const image picture = noise_image(1, 1, 8);
        ASSERT_OK(QM_IP_pseudocolor_limits(picture, &blue, &red, low, high));
        EXPECT_EQ(entries_at(picture, {0, 64, 65, 191, 192}), expected);
        // The limits have coloured the palette, so the picture no longer passes as grey.
        EXPECT_ERROR(QM_IP_pseudocolor_small_grads(picture, 1), QM_ERR_GRAY8_ONLY);
    }
    EXPECT_ERROR(QM_IP_pseudocolor_limits(nullptr, &blue, &red, 0, 0), QM_ERR_GRAY8_ONLY);
}

TEST(Pseudocolor, GradientsRepeatInGreenAndBlue) {
    const std::pair<uint32_t, values> cases[] = {
        {4, {0x010404, 0x061818, 0xFFFCFC}},
        {10, {0x010A01, 0x063C00, 0xFFF6F0}},
        {0, {0x010001, 0x060006, 0xFF00FF}},
        {257, {0x010101, 0x060606, 0xFFFFFF}},
    };
    // Red stays the index and green is index * count modulo 256: with 10, entry 255 gets 2550 mod
    // 256 = 0xF6. A count of 257 therefore acts on green like 1.
    for (const auto& [count, expected] : cases) {
        const image picture = noise_image(1, 1, 8);
        ASSERT_OK(QM_IP_pseudocolor_small_grads(picture, count));
        EXPECT_EQ(entries_at(picture, {1, 6, 255}), expected) << count;
    }
}

}  // namespace
}  // namespace qm::test
