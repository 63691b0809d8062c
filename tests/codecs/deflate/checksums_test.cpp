#include "codecs/deflate/checksums.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "os/cpu.hpp"

namespace qm {
namespace {

TEST(Adler32, SumsAByHandWorkedText) {
    // Plain sum 920 (0x398), weighted sum 4582 (0x11E6) over "Wikipedia".
    const std::string text = "Wikipedia";
    const auto bytes = const_bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    EXPECT_EQ(adler32_update_portable(adler32_preset, bytes), 0x11E60398U);
    EXPECT_EQ(adler32_update(adler32_preset, bytes), 0x11E60398U);
}

using checksum = uint32_t (*)(uint32_t, const_bytes);

/// Random bytes of odd lengths and starts, from any register; then lengths across the points where the forms change
/// step (the lanes and blocks of the CRC, the moduli of the Adler sums), over random bytes and over runs of the
/// largest byte, which must not overflow the Adler sums in between.
void expect_same_results(checksum vector, checksum portable, uint32_t (*random_register)(std::mt19937&)) {
    std::mt19937 random(1);
    std::vector<uint8_t> bytes(200000);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    for (size_t length = 0; length < 300; ++length) {
        const auto piece = const_bytes(bytes).subspan(length % 7, length);
        const uint32_t start = random_register(random);
        ASSERT_EQ(vector(start, piece), portable(start, piece)) << length;
    }
    const auto expect_same_on_long_pieces = [&] {
        for (const size_t length : {16383, 16416, 32801, 65535 * 3 + 1, 70000}) {
            const auto piece = const_bytes(bytes).first(std::min(length, bytes.size()));
            EXPECT_EQ(vector(0xFFF0FFF0, piece), portable(0xFFF0FFF0, piece)) << length;
        }
    };
    expect_same_on_long_pieces();
    std::ranges::fill(bytes, 0xFF);
    expect_same_on_long_pieces();
}

TEST(Checksums, VectorFormsGiveThePortableResults) {
    if (!OS_cpu_has_avx2()) GTEST_SKIP() << "no AVX2";
    expect_same_results(adler32_update_avx2, adler32_update_portable, [](std::mt19937& random) {
        return static_cast<uint32_t>(random() % 65521 | (random() % 65521) << 16);
    });
    expect_same_results(crc32_update_avx2, crc32_update_portable,
                        [](std::mt19937& random) { return static_cast<uint32_t>(random()); });
}

TEST(Crc32, ChecksAKnownText) {
    // The check value of this CRC over the nine digits.
    const std::string text = "123456789";
    const auto bytes = const_bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    EXPECT_EQ(crc32_calc(bytes), 0xCBF43926U);
    EXPECT_EQ(~crc32_update_portable(crc32_preset, bytes), 0xCBF43926U);
}

}  // namespace
}  // namespace qm
