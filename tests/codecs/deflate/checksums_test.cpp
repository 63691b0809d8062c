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

TEST(Adler32, VectorSumsGiveThePortableResults) {
    if (!OS_cpu_has_avx2()) GTEST_SKIP() << "no AVX2";
    std::mt19937 random(1);
    // Random bytes of odd lengths and starts, from any register; then long runs of the largest byte, across the points
    // where both forms take the sums modulo, which must not overflow in between.
    std::vector<uint8_t> bytes(70000);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    for (size_t length = 0; length < 300; ++length) {
        const auto piece = const_bytes(bytes).subspan(length % 7, length);
        const uint32_t adler = random() % 65521 | (random() % 65521) << 16;
        ASSERT_EQ(adler32_update_avx2(adler, piece), adler32_update_portable(adler, piece)) << length;
    }
    for (const size_t length : {16383, 16416, 32801, 70000}) {
        const auto piece = const_bytes(bytes).first(length);
        EXPECT_EQ(adler32_update_avx2(0xFFF0FFF0, piece), adler32_update_portable(0xFFF0FFF0, piece)) << length;
    }
    std::ranges::fill(bytes, 0xFF);
    for (const size_t length : {16383, 16416, 32801, 70000}) {
        const auto piece = const_bytes(bytes).first(length);
        EXPECT_EQ(adler32_update_avx2(0xFFF0FFF0, piece), adler32_update_portable(0xFFF0FFF0, piece)) << length;
    }
}

}  // namespace
}  // namespace qm
