#include "regions.hpp"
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

TEST(Encryption, LosesNothingWhenItFails) {
    const image page = noise_image(30, 20, 24);
    const pixel_grid before = pixels_of(page);
    for (const size_t stopping_call : {1, 60, 120}) {
        const progress_log progress(stopping_call);
        EXPECT_EQ(QM_IP_encrypt(page, nullptr, QM_ENCRYPT_SHUFFLE, "key"), 1);
        EXPECT_EQ(progress.calls.size(), stopping_call);
        EXPECT_EQ(progress.calls.back().second, 120);
        EXPECT_EQ(pixels_of(page), before);
    }
    EXPECT_ERROR(QM_IP_encrypt(page, nullptr, QM_ENCRYPT_SHUFFLE, ""), QM_ERR_PASSWORD_LENGTH);
    EXPECT_ERROR(QM_IP_encrypt(page, nullptr, QM_ENCRYPT_SHUFFLE, nullptr), QM_ERR_POINTER);
    EXPECT_ERROR(QM_IP_decrypt(page, nullptr, 1, "key"), QM_ERR_ENCRYPTION_MODE);
    for (const form kind : {gray16, cmyk}) {
        EXPECT_ERROR(QM_IP_encrypt(noise_image(4, 4, kind), nullptr, QM_ENCRYPT_SHUFFLE, "key"),
                     QM_ERR_BIT_COUNT_UNSUPPORTED);
    }
    for_each_allocation_failure([&] { return QM_IP_encrypt(page, nullptr, QM_ENCRYPT_SHUFFLE, "key"); },
                                [&] { EXPECT_EQ(pixels_of(page), before); });
}

}  // namespace
}  // namespace qm::test
