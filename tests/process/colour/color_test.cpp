#include <array>
#include <numeric>

#include "process/grids.hpp"

namespace qm::test {
namespace {

TEST(Hue, OfPrimariesAndGrey) {
    const std::pair<QM_color, byte_vector> cases[] = {{{0, 0, 255}, {0, 127, 255}},
                                                      {{0, 255, 0}, {85, 127, 255}},
                                                      {{255, 0, 0}, {170, 127, 255}},
                                                      {{255, 255, 255}, {0, 255, 0}}};
    for (const auto& [pixel, expected] : cases) {
        byte_vector hls(3);
        color_RGB_to_HLS(&pixel, hls.data());
        EXPECT_EQ(hls, expected);

        QM_color back{};
        color_HLS_to_RGB(hls.data(), &back);
        EXPECT_NEAR(back.red, pixel.red, 2);
        EXPECT_NEAR(back.green, pixel.green, 2);
        EXPECT_NEAR(back.blue, pixel.blue, 2);

        double hue = -1;
        ASSERT_OK(QM_IP_RGB_to_hue(&pixel, &hue));
        EXPECT_DOUBLE_EQ(hue, expected[0] * 360.0 / 255);
    }

    double hue = -1;
    const QM_color green{0, 255, 0};
    EXPECT_ERROR(QM_IP_RGB_to_hue(nullptr, &hue), QM_ERR_POINTER);
    EXPECT_ERROR(QM_IP_RGB_to_hue(&green, nullptr), QM_ERR_POINTER);
    EXPECT_EQ(hue, -1);
}

TEST(Histogram, AddsEveryNthRowOfTheArea) {
    const QM_rect area{3, 1, 30, 10};
    for (const form kind : {form(1), run_lists, form(4), form(8), form(24)}) {
        const image picture = noise_image(37, 12, kind);
        const pixel_grid grid = pixels_of(picture);
        values expected(100, 1), counted(100, 1);
        for (const int32_t y : {1, 4, 7, 10}) {
            for (int32_t x = area.left; x <= area.right; ++x) {
                const uint32_t value = kind.bits == 24 ? grid.at(x, y) >> 16 : grid.at(x, y);
                if (value < expected.size()) ++expected[value];
            }
        }
        const progress_log progress;
        ASSERT_OK(QM_IP_histo_tabulate(picture, counted.data(), 100, &area, 3, QM_CHANNEL_RED));
        EXPECT_EQ(counted, expected) << kind;
        EXPECT_EQ(progress.calls, steps(0, 3, 4));
    }

    values one(1, 9);
    ASSERT_OK(QM_IP_histo_clear(one.data(), 1));
    ASSERT_OK(QM_IP_histo_tabulate(image_of_bits("01101", run_lists), one.data(), 1, nullptr, 0, 0));
    EXPECT_EQ(one, values{2});
    EXPECT_ERROR(QM_IP_histo_clear(one.data(), 257), QM_ERR_OUT_OF_LIMITS);
}

TEST(Histogram, RefusalsAndUncountedPixelsLeaveTheCounters) {
    const image colors = noise_image(5, 3, 24);
    values counted(256, 7);
    const values before = counted;
    EXPECT_ERROR(QM_IP_histo_tabulate(colors, counted.data(), 0, nullptr, 1, QM_CHANNEL_RED), QM_ERR_OUT_OF_LIMITS);
    EXPECT_ERROR(QM_IP_histo_tabulate(colors, nullptr, 256, nullptr, 1, QM_CHANNEL_RED), QM_ERR_POINTER);
    EXPECT_ERROR(QM_IP_histo_tabulate(noise_image(5, 3, 16), counted.data(), 256, nullptr, 1, 0),
                 QM_ERR_BIT_COUNT_UNSUPPORTED);
    EXPECT_ERROR(QM_IP_histo_clear(counted.data(), 0), QM_ERR_OUT_OF_LIMITS);

    // A channel that a 24-bit image does not have, and a 32-bit image, are passed over without an error.
    const progress_log progress;
    ASSERT_OK(QM_IP_histo_tabulate(colors, counted.data(), 256, nullptr, 1, 8));
    ASSERT_OK(QM_IP_histo_tabulate(noise_image(5, 3, cmyk), counted.data(), 256, nullptr, 1, 0));
    EXPECT_EQ(counted, before);
    EXPECT_EQ(progress.calls.size(), 6U);
}

TEST(Histogram, CountsGray16ThroughItsTable) {
    const image picture = make_image(2, 1, gray16, values{5, 0x4000});
    values counted(4);
    EXPECT_ERROR(QM_IP_histo_tabulate(picture, counted.data(), 4, nullptr, 1, 0), QM_ERR_INTERNAL);
    byte_vector table(QM_LUT16_SIZE, 1);
    table[0x4000] = 3;
    ASSERT_OK(QM_display_LUT16_set(picture, table.data()));
    ASSERT_OK(QM_IP_histo_tabulate(picture, counted.data(), 4, nullptr, 1, 0));
    EXPECT_EQ(counted, (values{0, 1, 0, 1}));
}

TEST(LookUpTable, MapsTheChosenChannelsOfTheArea) {
    std::array<uint8_t, QM_LUT_SIZE> next{};
    std::iota(next.begin(), next.end(), uint8_t{1});
    const QM_rect right{1, 0, 1, 0};
    const image colors = make_image(2, 1, 24, values{0x102030, 0x102030});
    ASSERT_OK(
        QM_IP_transform_with_LUT(colors, &right, next.data(), nullptr, next.data(), QM_CHANNEL_RED | QM_CHANNEL_GREEN));
    EXPECT_EQ(values_of(colors), (values{0x102030, 0x112030}));

    const image indices = make_image(2, 1, 8, values{4, 8});
    ASSERT_OK(QM_IP_transform_with_LUT(indices, nullptr, next.data(), nullptr, nullptr, 0));
    EXPECT_EQ(values_of(indices), (values{5, 9}));
    EXPECT_ERROR(QM_IP_transform_with_LUT(noise_image(2, 1, 4), nullptr, next.data(), nullptr, nullptr, 0),
                 QM_ERR_BIT_COUNT_UNSUPPORTED);
}

int32_t QM_CALL whole_range(HQUIL, const QM_rect*, int32_t* least, int32_t* greatest, intptr_t) {
    *least = 0;
    *greatest = UINT16_MAX;
    return 0;
}

TEST(Inversion, ChangesTheAreaAlone) {
    EXPECT_ERROR(QM_IP_contrast_invert(noise_image(2, 2, gray16), nullptr, QM_CONTRAST_PIXELS), QM_ERR_MODULE_MISSING);
    EXPECT_ERROR(QM_IP_contrast_invert(noise_image(2, 2, 4), nullptr, QM_CONTRAST_PIXELS),
                 QM_ERR_BIT_COUNT_UNSUPPORTED);
    set_hook(QM_HOOK_GRAY16_VALUE_RANGE, whole_range);
    for (const form kind : {form(1), run_lists, form(8), gray16, form(24), cmyk}) {
        for (const QM_rect area : {QM_rect{2, 1, 5, 2}, {0, 0, 28, 3}, {5, 0, 19, 0}, {8, 2, 15, 3}}) {
            const image picture = noise_image(29, 4, kind);
            const pixel_grid before = pixels_of(picture);
            ASSERT_OK(QM_IP_contrast_invert(picture, &area, QM_CONTRAST_PIXELS));
            EXPECT_EQ(pixels_of(picture), grid_like(before, 29, 4,
                                                    [&](int32_t x, int32_t y) {
                                                        const bool is_inside = x >= area.left && x <= area.right &&
                                                                               y >= area.top && y <= area.bottom;
                                                        return before.at(x, y) ^
                                                               (is_inside ? UINT32_MAX >> (32 - kind.bits) : 0);
                                                    }))
                << kind;
        }
    }

    const image page = image_of_bits("01", run_lists);
    ASSERT_OK(QM_IP_contrast_invert(page, nullptr, QM_CONTRAST_PALETTE));
    EXPECT_EQ(colors_of(page).values, (values{0xFFFFFF, 0}));
}

TEST(Promotion, KeepsTheColors) {
    struct promotion {
        form kind;
        int32_t mode, bits;
    };
    for (const auto& [kind, mode, bits] : {promotion{1, QM_PROMOTE_TO_4, 4},
                                           {run_lists, QM_PROMOTE_TO_8, 8},
                                           {4, QM_PROMOTE_TO_8, 8},
                                           {run_lists, QM_PROMOTE_TO_24, 24},
                                           {8, QM_PROMOTE_TO_24, 24}}) {
        const image picture = noise_image(13, 3, kind);
        set_palette(picture, {0x0000FF, 0xFFFF00});
        const pixel_grid before = colors_of(picture);
        const change_log log;
        ASSERT_OK(QM_IP_color_promote(picture, mode));
        EXPECT_EQ(picture.bits(), bits);
        EXPECT_EQ(colors_of(picture), before) << kind;
        EXPECT_EQ(log.changes, (changes{{QM_CHANGE_PROMOTED, mode}}));
    }

    const image page = image_of_bits("01", 1);
    set_palette(page, {0xFFFFFF, 0});
    ASSERT_OK(QM_IP_color_promote(page, QM_PROMOTE_TO_8));
    EXPECT_EQ(values_of(page), (values{255, 0}));

    const image inks = make_image(4, 1, 24, values{0x030303, 0x020202, 0xFF0000, 0x804000});
    ASSERT_OK(QM_IP_color_promote(inks, QM_PROMOTE_TO_32));
    EXPECT_EQ(inks.storage(), QM_STORAGE_CMYK);
    EXPECT_EQ(values_of(inks), (values{0xFC000000, 0xFF000000, 0x00FFFF00, 0x7FFF8000}));
    EXPECT_ERROR(QM_IP_color_promote(inks, QM_PROMOTE_TO_32), QM_ERR_BIT_COUNT);
    EXPECT_ERROR(QM_IP_color_promote(page, QM_PROMOTE_TO_8), QM_ERR_BIT_COUNT_UNSUPPORTED);
    EXPECT_ERROR(QM_IP_color_promote(page, 4), QM_ERR_OUT_OF_LIMITS);
}

TEST(GrayConversion, TakesTheLuminanceFromTheBottomUp) {
    const image picture = make_image(1, 4, 24, values{0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF});
    ASSERT_OK(QM_IP_swap_red_blue(picture));
    const progress_log progress;
    ASSERT_OK(QM_IP_convert_to_gray(picture));
    EXPECT_EQ(values_of(picture), (values{76, 150, 27, 255}));
    EXPECT_EQ(progress.calls, (calls{{3, 4}, {2, 4}, {1, 4}, {0, 4}}));
    EXPECT_ERROR(QM_IP_convert_to_gray(nullptr), QM_ERR_HEADER_INVALID);
}

int32_t QM_CALL leave_gray16(HQUIL, intptr_t, intptr_t) { return 0; }

int32_t QM_CALL narrow_gray16(HQUIL target, intptr_t, intptr_t) {
    const std::vector<QM_palette_entry> palette(256, {9, 9, 9, 0});
    return QPb_IP_replace_DIB(target,
                              QPb_IP_allocate_dest_DIB(target, palette.data(), 1, 1, 8, QM_STORAGE_PLAIN, 0, 0));
}

TEST(GrayConversion, OfGray16NeedsAHookThatConverts) {
    const image deep = noise_image(1, 1, gray16);
    EXPECT_ERROR(QM_IP_convert_to_gray(deep), QM_ERR_BIT_COUNT_UNSUPPORTED);
    set_hook(QM_HOOK_GRAY16_TO_GRAY8, leave_gray16);
    EXPECT_ERROR(QM_IP_color_promote(deep, QM_PROMOTE_TO_24), QM_ERR_BIT_COUNT_UNSUPPORTED);
    set_hook(QM_HOOK_GRAY16_TO_GRAY8, narrow_gray16);
    ASSERT_OK(QM_IP_color_promote(deep, QM_PROMOTE_TO_24));
    EXPECT_EQ(values_of(deep), values{0x090909});
}

}  // namespace
}  // namespace qm::test
