#include <vector>

#include "support/checks.hpp"
#include "support/images.hpp"

namespace qm::test {
namespace {

std::vector<uint32_t> gray_steps(uint32_t entries, uint32_t step) {
    std::vector<uint32_t> ramp(entries);
    for (uint32_t i = 0; i < entries; ++i) ramp[i] = i * step * 0x010101;
    return ramp;
}

TEST(ScanPalette, TheStandardGrayRampReplacesAnIndexedPalette) {
    const struct {
        int32_t bits;
        std::vector<uint32_t> palette;
    } cases[] = {
        {1, {0x000000, 0xFFFFFF}},
        {4, gray_steps(16, 17)},
        {8, gray_steps(256, 1)},
    };
    for (const auto& [bits, palette] : cases) {
        const image scanned = noise_image(3, 2, bits);
        set_palette(scanned, {0x123456, 0xABCDEF});
        const std::vector<uint32_t> before = pixels_of(scanned).values;
        QM_error_set("caller.c", 1, QM_ERR_FAILURE, 0, 0);
        EXPECT_EQ(QPr_TW_standard_gray_palette_setup(scanned), 1);
        EXPECT_EQ(errors(), codes{QM_ERR_FAILURE});
        EXPECT_EQ(pixels_of(scanned).palette, palette) << bits;
        EXPECT_EQ(pixels_of(scanned).values, before);
        QM_error_clear();
    }

    for (const form other : {gray16, form(24)}) {
        const image scanned = noise_image(3, 2, other);
        const pixel_grid before = pixels_of(scanned);
        EXPECT_EQ(QPr_TW_standard_gray_palette_setup(scanned), 0);
        EXPECT_EQ(pixels_of(scanned), before);
    }
    EXPECT_EQ(QPr_TW_standard_gray_palette_setup(nullptr), 1);
    EXPECT_EQ(errors(), codes{QM_ERR_HANDLE});
}

}  // namespace
}  // namespace qm::test
