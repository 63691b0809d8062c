#include "process/regions.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

TEST(Encryption, GivesTheValuesWorkedByHand) {
    // The stride is 2. A line of four is gathered as 0 2 1 3 and turned right by 1 (even lines) or 3 (odd lines):
    // 10 20 30 40 becomes 40 10 30 20, under the password 41 9 31 23, and then 23 41 31 9.
    const image row = make_image(4, 1, 8, {10, 20, 30, 40});
    ASSERT_OK(QM_IP_encrypt(row, nullptr, QM_ENCRYPT_SHUFFLE, "\1\3"));
    EXPECT_EQ(pixels_of(row).values, (std::vector<uint32_t>{23, 41, 31, 9}));

    // Column 1 is odd: 30 20 40 10, under the first password byte 31 21 41 11, and then 41 21 11 31.
    const image column = make_image(2, 4, 8, {0, 10, 0, 20, 0, 30, 0, 40});
    const QM_rect right{1, 0, 1, 3};
    ASSERT_OK(QM_IP_encrypt(column, &right, QM_ENCRYPT_SHUFFLE, "\1\3"));
    EXPECT_EQ(pixels_of(column).values, (std::vector<uint32_t>{0, 41, 0, 21, 0, 11, 0, 31}));

    // Byte 255 is -1: a stride of 1 and four turns of the three bytes to the left, which leave one.
    const image pixel = flat_image(1, 1, 24, 0x030201);
    ASSERT_OK(QM_IP_encrypt(pixel, nullptr, QM_ENCRYPT_SHUFFLE, "\xFF"));
    EXPECT_EQ(pixels_of(pixel).at(0, 0), 0xFEFCFDU);
}

TEST(Encryption, IsUndoneByTheSamePasswordOnly) {
    const QM_rect area{3, 1, 140, 6};
    for (const form kind : {form(1), run_lists, form(4), form(8), form(24)}) {
        for (const char* password : {"open sesame", "\5\2\7", "\xE4\xF6z"}) {
            SCOPED_TRACE(testing::Message() << kind << " " << password);
            const image page = noise_image(150, 8, kind);
            const pixel_grid before = pixels_of(page);
            ASSERT_OK(QM_IP_encrypt(page, &area, QM_ENCRYPT_SHUFFLE, password));
            const pixel_grid scrambled = pixels_of(page);
            EXPECT_NE(scrambled, before);
            EXPECT_EQ(before, with_values(before, [&](int32_t x, int32_t y) {
                          return (contains(area, x, y) ? before : scrambled).at(x, y);
                      }));

            const image wrong = make_image(150, 8, kind, scrambled.values);
            ASSERT_OK(QM_IP_decrypt(wrong, &area, QM_ENCRYPT_SHUFFLE, "guess"));
            EXPECT_NE(pixels_of(wrong), before);
            ASSERT_OK(QM_IP_decrypt(page, &area, QM_ENCRYPT_SHUFFLE, password));
            EXPECT_EQ(pixels_of(page), before);
            EXPECT_EQ(page.storage(), kind.storage);
        }
    }
}

/// A short fingerprint of every pixel, in order.
uint64_t fingerprint(const pixel_grid& grid) {
    uint64_t hash = 0xCBF29CE484222325;
    for (const uint32_t value : grid.values) hash = (hash ^ value) * 0x100000001B3;
    return hash;
}

TEST(Encryption, KeepsTheOrderThatStoredImagesWereScrambledIn) {
    // What the library has always made of these odd areas: images scrambled then must still come back. Decryption is
    // pinned on its own, as it runs on plain pixels here.
    const QM_rect wide{3, 2, 35, 20}, tall{30, 1, 34, 22};
    struct case_of_area {
        form kind;
        const QM_rect* area;
        const char* password;
        uint64_t encrypted, decrypted;
    };
    const case_of_area cases[] = {
        {1, &wide, "open sesame", 0x0C19FE2213AB6300, 0x6E8EE1E1CBEF6B7C},
        {run_lists, &tall, "\5\2\7", 0x1A8FC0BE70940556, 0xB90C1BF7AA1D7DB0},
        {4, nullptr, "\xE4\xF6z", 0xD7CF215224B55FE6, 0x1CA8A9B9A7A545C6},
        {8, &wide, "\5\2\7", 0x480C53CF27682D56, 0x000AE32BE857ACC6},
        {8, &tall, "open sesame", 0x135514CBD6E5439A, 0xCC015C85AE2DC520},
        {24, &wide, "\xE4\xF6z", 0x057C2E3997BA8BF8, 0x3AED6344A5D2230C},
        {24, nullptr, "\1\3", 0xE2AAFCF0F50FE5AA, 0x6A021BFA56F3987A},
        {1, nullptr, "\x7F\x7F\x7F", 0xA17A5D1625F29D2F, 0xBC23ADCB2C590559},
    };
    for (const auto& [kind, area, password, encrypted, decrypted] : cases) {
        SCOPED_TRACE(testing::Message() << kind << " " << password);
        const image forward = noise_image(151, 23, kind, 5);
        ASSERT_OK(QM_IP_encrypt(forward, area, QM_ENCRYPT_SHUFFLE, password));
        EXPECT_EQ(fingerprint(pixels_of(forward)), encrypted);
        const image inverse = noise_image(151, 23, kind, 5);
        ASSERT_OK(QM_IP_decrypt(inverse, area, QM_ENCRYPT_SHUFFLE, password));
        EXPECT_EQ(fingerprint(pixels_of(inverse)), decrypted);
    }
}

TEST(Encryption, LosesNothingWhenItFails) {
    // The calls end the five passes at 30, 50, 70, 100 and 120; the stops fall in each of them, in both directions.
    for (const form kind : {form(4), run_lists, form(24)}) {
        const image page = noise_image(30, 20, kind);
        const pixel_grid before = pixels_of(page);
        for (const size_t stopping_call : {1, 40, 60, 85, 120}) {
            SCOPED_TRACE(testing::Message() << kind << ", call " << stopping_call);
            for (const auto scramble : {QM_IP_encrypt, QM_IP_decrypt}) {
                const progress_log progress(stopping_call);
                EXPECT_EQ(scramble(page, nullptr, QM_ENCRYPT_SHUFFLE, "key"), 1);
                EXPECT_EQ(progress.calls.size(), stopping_call);
                EXPECT_EQ(progress.calls.back().second, 120);
                EXPECT_EQ(pixels_of(page), before);
            }
        }
    }

    const image page = noise_image(30, 20, 24);
    EXPECT_ERROR(QM_IP_encrypt(page, nullptr, QM_ENCRYPT_SHUFFLE, ""), QM_ERR_PASSWORD_LENGTH);
    EXPECT_ERROR(QM_IP_encrypt(page, nullptr, QM_ENCRYPT_SHUFFLE, nullptr), QM_ERR_POINTER);
    EXPECT_ERROR(QM_IP_decrypt(page, nullptr, 1, "key"), QM_ERR_ENCRYPTION_MODE);
    for (const form kind : {gray16, cmyk}) {
        EXPECT_ERROR(QM_IP_encrypt(noise_image(4, 4, kind), nullptr, QM_ENCRYPT_SHUFFLE, "key"),
                     QM_ERR_BIT_COUNT_UNSUPPORTED);
    }

    // Lines long enough for the allocator to see.
    for (const form kind : {run_lists, form(24)}) {
        const image wide = noise_image(500, 3, kind);
        const pixel_grid before = pixels_of(wide);
        for_each_allocation_failure([&] { return QM_IP_encrypt(wide, nullptr, QM_ENCRYPT_SHUFFLE, "key"); },
                                    [&] { EXPECT_EQ(pixels_of(wide), before); });
    }
}

TEST(Encryption, NeedsTwoLinesBesideTheImage) {
    // Unpacked whole, this page would take 8 bytes for each of its bytes.
    const image page = noise_image(2400, 1700, 1);
    const counting_allocator allocator;
    ASSERT_OK(QM_IP_encrypt(page, nullptr, QM_ENCRYPT_SHUFFLE, "open sesame"));
    EXPECT_LE(allocator.peak_bytes(), 2 * 2400U);
}

}  // namespace
}  // namespace qm::test
