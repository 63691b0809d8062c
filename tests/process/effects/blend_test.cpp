/*
 * Blends images by a fixed percentage, by tables indexed with intensity and by alpha channels, and
 * compares the pixels with results worked out by hand or by a small model. The model is shares(),
 * which gives the weight of each of three layers for every alpha mode; the large alpha test
 * applies it to pixels copied before the blend, because the blend overwrites the first image.
 * with_alpha() and alpha_of() attach and read the alpha image. The last test covers building an
 * alpha channel from the difference to a background.
 */
#include <array>
#include <cmath>

#include "process/regions.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

using calls = std::vector<progress_log::call>;

// The alpha is released into the owner, which holds it from then on. Both parameters are taken by
// value, so callers hand their images over.
image with_alpha(image owner, image alpha) {
    EXPECT_OK(QM_image_alpha_set(owner, alpha.release()));
    return owner;
}

// The handle still belongs to the owner, so it is only read here and not wrapped in an image,
// which would delete it.
pixel_grid alpha_of(HQUIL owner) {
    HQUIL alpha = nullptr;
    EXPECT_OK(QM_image_alpha_get(owner, &alpha));
    return pixels_of(alpha);
}

TEST(BlendPercent, MixesTheChosenChannels) {
    struct example {
        int32_t bits;
        double percent;
        int32_t channel;
        uint32_t result;
        calls progress;
    };
    // The percentage is the weight of the second image, and fractions are cut off: 10 and 21 at 50
    // give 15.5, thus 15. For intensity at 25, green goes from 20 to 20 + 0.25 * 80 = 40 = 0x28.
    // That case mixes all three channels and makes three progress calls, where a single channel
    // makes one.
    for (const example& e : std::vector<example>{{8, 50, 0, 15, {{0, 0}}},
                                                 {8, 0, 0, 10, {{0, 0}}},
                                                 {24, 100, QM_CHANNEL_RED, 0x15140A, {{0, 1}}},
                                                 {24, 50, QM_CHANNEL_GREEN, 0x1E3C0A, {{0, 1}}},
                                                 {24, 25, QM_CHANNEL_INTENSITY, 0x1B280C, {{0, 3}, {0, 3}, {0, 3}}}}) {
        const uint32_t own = e.bits == 8 ? 10 : 0x1E140A;
        const image page = flat_image(2, 2, e.bits, own);
        // At 8 bits the expected results use the low byte of this value, 0x15 = 21.
        const image other = flat_image(2, 2, e.bits, 0x156415);
        // Corners are inclusive, so just the last of the four pixels may change.
        const QM_rect corner{1, 1, 1, 1};
        const progress_log progress;
        ASSERT_OK(QM_IP_blend_percent(page, other, e.percent, e.channel, &corner));
        EXPECT_EQ(pixels_of(page).values, (std::vector{own, own, own, e.result}));
        EXPECT_EQ(progress.calls, e.progress);
    }
}

TEST(BlendWithTables, WeighsByTheOwnIntensity) {
    std::array<uint8_t, 256> at_twenty{};
    // The index is the first image's own intensity and the entry a percentage. Only intensity 20
    // gets mixed, with a quarter of the second image: 20 + 0.25 * (100 - 20) = 40.
    at_twenty[20] = 25;
    const image gray = make_image(2, 1, 8, {20, 21});
    ASSERT_OK(QM_IP_blend_with_LUT(gray, flat_image(2, 1, 8, 100), at_twenty.data(), nullptr, nullptr, nullptr));
    EXPECT_EQ(pixels_of(gray).values, (std::vector<uint32_t>{40, 21}));

    // The first pixel has 30, 20 and 10, mean 20, so it is mixed: red becomes 47 and blue 32,
    // while green keeps its level for lack of a table. The second has red and green at 20 but mean
    // 24, and stays. The lookup therefore goes by the pixel's intensity, not by the level of the
    // single channel.
    const image photo = make_image(2, 1, 24, {0x1E140A, 0x141420});
    ASSERT_OK(QM_IP_blend_with_LUT(photo, flat_image(2, 1, 24, 0x646464), at_twenty.data(), nullptr, at_twenty.data(),
                                   nullptr));
    EXPECT_EQ(pixels_of(photo).values, (std::vector<uint32_t>{0x2F1420, 0x141420}));
}

TEST(Blends, Refuse) {
    const image gray = noise_image(4, 4, 8);
    const image photo = noise_image(4, 4, 24);
    const image inks = noise_image(4, 4, cmyk);
    const image bits = noise_image(4, 4, 1);
    EXPECT_ERROR(QM_IP_blend_percent(gray, gray, 100.5, 0, nullptr), QM_ERR_OUT_OF_LIMITS);
    // The error record shows 100 although 100.5 was refused, so the limit has to be tested before
    // the fraction is cut off.
    EXPECT_EQ(stack_records().at(0).first, 100);
    // Comparisons with NaN are false, so a test for below 0 or above 100 alone would let it pass.
    EXPECT_ERROR(QM_IP_blend_percent(gray, gray, std::nan(""), 0, nullptr), QM_ERR_OUT_OF_LIMITS);
    EXPECT_ERROR(QM_IP_blend_percent(photo, photo, 50, 3, nullptr), QM_ERR_OUT_OF_LIMITS);
    EXPECT_ERROR(QM_IP_blend_percent(gray, photo, 50, 1, nullptr), QM_ERR_INCOMPATIBLE);
    EXPECT_ERROR(QM_IP_blend_percent(bits, bits, 50, 1, nullptr), QM_ERR_BIT_COUNT_UNSUPPORTED);
    EXPECT_ERROR(QM_IP_blend_percent(inks, inks, 50, 1, nullptr), QM_ERR_BIT_COUNT);
    EXPECT_ERROR(QM_IP_blend_with_LUT(inks, inks, nullptr, nullptr, nullptr, nullptr), QM_ERR_BIT_COUNT);
    EXPECT_ERROR(QM_IP_blend_with_LUT(gray, gray, nullptr, nullptr, nullptr, nullptr), QM_ERR_POINTER);
}

/// How much of the image, the second image and the background shows, for opacities from 0 to 1.
std::array<double, 3> shares(int32_t mode, double own, double other) {
    // What neither layer covers: with opacities 0.5 and 0.5 a quarter of the background shows.
    const double behind = (1 - own) * (1 - other);
    if (mode == QM_ALPHA_IMAGE_OVER) return {own, other * (1 - own), behind};
    if (mode == QM_ALPHA_IMAGE_WITHIN) return {own * other, other * (1 - own), behind};
    if (mode == QM_ALPHA_SECOND_OVER) return {own * (1 - other), other, behind};
    // Own, other and behind add up to 1 + own * other, so dividing by that makes the three shares
    // sum to 1. Two opaque layers then show half each.
    return {own / (1 + own * other), other / (1 + own * other), behind / (1 + own * other)};
}

TEST(AlphaBlend, ComposesEveryKindOfLayer) {
    struct example {
        form own, other, alpha, other_alpha;
        int32_t result_bits;
    };
    for (const example& e : std::vector<example>{{8, 8, 1, run_lists, 8},
                                                 {4, 24, run_lists, 1, 24},
                                                 {8, 8, 24, 8, 24},
                                                 {8, 8, 1, 8, 24},
                                                 {24, run_lists, 8, 8, 24},
                                                 {8, 8, 8, 8, 8}}) {
        // The loop relies on the modes being consecutive numbers from QM_ALPHA_IMAGE_OVER to
        // QM_ALPHA_MIX.
        for (int32_t mode = QM_ALPHA_IMAGE_OVER; mode <= QM_ALPHA_MIX; ++mode) {
            // The same kind and seed must give the same noise, since the alpha layers are built a
            // second time below for the model after the first ones were handed to their owners.
            const auto layer = [](form kind, uint32_t seed) { return noise_image(11, 5, kind, seed); };
            const image page = with_alpha(layer(e.own, 1), layer(e.alpha, 4));
            const image second = with_alpha(layer(e.other, 2), layer(e.other_alpha, 5));
            const image background = layer(8, 3);
            const std::array in{colors_of(page), colors_of(second), colors_of(background), colors_of(layer(e.alpha, 4)),
                                colors_of(layer(e.other_alpha, 5))};
            // Leaves a frame one pixel wide, whose colours must survive even where the page is
            // promoted to 24 bits.
            const QM_rect area{1, 1, 9, 3};

            ASSERT_OK(QM_IP_blend_with_alpha(page, second, background, &area, mode));
            const pixel_grid expected = with_values(in[0], [&](int32_t x, int32_t y) {
                if (!contains(area, x, y)) return in[0].at(x, y);
                return value_from(24, [&](int32_t byte) {
                    const auto level = [&](size_t index) { return level_of(in[index].at(x, y), byte); };
                    const auto share = shares(mode, level(3) / 255.0, level(4) / 255.0);
                    // The small addition keeps a product that should be whole, but lands just
                    // under it in floating point, from losing a level.
                    const auto cut = [](double value) { return static_cast<int32_t>(value + 1e-9); };
                    const double a = level(0) * share[0], b = level(1) * share[1], c = level(2) * share[2];
                    // Mixing cuts the fraction once, from the sum, while the other modes cut it
                    // per layer. Parts of 10.6, 20.6 and 5.6 would give 36 in the first case and
                    // 35 in the second.
                    return mode == QM_ALPHA_MIX ? cut(a + b + c) : cut(a) + cut(b) + cut(c);
                });
            });
            EXPECT_EQ(colors_of(page), expected) << e.own << " with " << e.alpha << ", mode " << mode;
            EXPECT_EQ(page.bits(), e.result_bits);
        }
    }
}

TEST(AlphaBlend, KeepsBitonalImagesAndFillsInForMissingLayers) {
    const image page = with_alpha(make_image(4, 1, run_lists, {1, 1, 0, 0}), make_image(4, 1, 1, {1, 0, 1, 0}));
    ASSERT_OK(QM_IP_blend_with_alpha(page, nullptr, flat_image(4, 1, 1, 1), nullptr, QM_ALPHA_IMAGE_OVER));
    // Where alpha is 1 the page shows its own pixel, elsewhere the background's 1. The missing
    // second image adds nothing.
    EXPECT_EQ(pixels_of(page).values, (std::vector<uint32_t>{1, 1, 0, 1}));
    ASSERT_OK(QM_IP_blend_with_alpha(page, nullptr, nullptr, nullptr, QM_ALPHA_IMAGE_OVER));
    // The page still has its alpha and now holds 1, 1, 0, 1. Without a background, transparent
    // pixels become 0.
    EXPECT_EQ(pixels_of(page).values, (std::vector<uint32_t>{1, 0, 0, 0}));
    EXPECT_EQ(page.storage(), run_lists.storage);

    // An image without alpha counts as fully opaque. Mixed with an opaque 21 it gives (10 + 21) /
    // 2 = 15, and where the second image is transparent it stays 10.
    const image opaque = flat_image(2, 1, 8, 10);
    const image second = with_alpha(flat_image(2, 1, 8, 21), make_image(2, 1, 8, {255, 0}));
    ASSERT_OK(QM_IP_blend_with_alpha(opaque, second, nullptr, nullptr, QM_ALPHA_MIX));
    EXPECT_EQ(pixels_of(opaque).values, (std::vector<uint32_t>{15, 10}));
}

TEST(AlphaBlend, RefusesBeforePromoting) {
    // A 4-bit page would have to be promoted for blending, so a refusal that came too late would
    // show in the final comparison.
    const image page = noise_image(4, 4, 4);
    const pixel_grid before = pixels_of(page);
    const auto blend = [&](HQUIL second, HQUIL background, int32_t mode = 0) {
        return QM_IP_blend_with_alpha(page, second, background, nullptr, mode);
    };
    const image second = with_alpha(noise_image(4, 4, 24), noise_image(4, 4, 8));
    const image small = noise_image(4, 3, 8);
    EXPECT_ERROR(blend(nullptr, second), QM_ERR_NO_ALPHA);
    EXPECT_ERROR(blend(second, nullptr, 4), QM_ERR_OPTION);
    // The second image and the background are both wrong here, and the result counts two errors.
    EXPECT_EQ(blend(small, small), 2);
    EXPECT_ERROR(blend(second, noise_image(4, 4, cmyk)), QM_ERR_BIT_COUNT_UNSUPPORTED);
    EXPECT_ERROR(blend(with_alpha(noise_image(4, 4, 8), noise_image(4, 4, gray16)), nullptr),
                 QM_ERR_BIT_COUNT_UNSUPPORTED);

    HQUIL alpha = nullptr;
    const QM_rect corner{0, 0, 1, 1};
    ASSERT_OK(QM_image_alpha_get(second, &alpha));
    // Cropping through the borrowed handle shrinks the alpha to 2 by 2 while its owner stays 4 by
    // 4.
    ASSERT_OK(QM_IP_crop(alpha, &corner));
    EXPECT_ERROR(blend(second, nullptr), QM_ERR_SIZES_DIFFER);
    EXPECT_EQ(pixels_of(page), before);
}

TEST(AlphaCreation, MeasuresTheDifferenceFromTheBackground) {
    // Without a background the comparison is with 0. Each channel counts for a third of 255 by its
    // difference relative to the larger of the two levels, so even a blue of 1 against 0 counts in
    // full and gives 85.
    const image page = make_image(4, 1, 24, {0, 0x000001, 0x646400, 0x646464});
    ASSERT_OK(QM_image_create_alpha(page, nullptr, QM_ALPHA_GRAY));
    EXPECT_EQ(alpha_of(page), pixels_of(make_image(4, 1, 8, {0, 85, 170, 255})));
    // A background larger than the page is accepted, whereas the narrower one further down is
    // refused.
    ASSERT_OK(QM_image_create_alpha(page, make_image(5, 2, 8, {0, 9, 51, 50, 0, 0, 0, 0, 0, 0}), QM_ALPHA_BITONAL));
    EXPECT_EQ(alpha_of(page), pixels_of(make_image(4, 1, 1, {0, 1, 0, 1})));

    // Of a 1-bit image's colours only the blue value counts.
    const image bits = make_image(4, 1, run_lists, {0, 0, 1, 1});
    // The background thus acts as grey 0, 0, 200, 200. Against 200, 0x646464 differs by half in
    // every channel and gives 127; 0x646400 has two halves and one whole, about two thirds of 255.
    set_palette(bits, {0xFFFF00, 0x0000C8});
    ASSERT_OK(QM_image_create_alpha(page, bits, QM_ALPHA_GRAY));
    const pixel_grid last = alpha_of(page);
    EXPECT_EQ(last.values, (std::vector<uint32_t>{0, 85, 169, 127}));

    EXPECT_ERROR(QM_image_create_alpha(page, noise_image(3, 1, 8), QM_ALPHA_GRAY), QM_ERR_INCOMPATIBLE);
    EXPECT_ERROR(QM_image_create_alpha(page, noise_image(4, 1, gray16), QM_ALPHA_GRAY), QM_ERR_BIT_COUNT_UNSUPPORTED);
    EXPECT_ERROR(QM_image_create_alpha(page, nullptr, 2), QM_ERR_OPTION);
    const progress_log stop(1);
    EXPECT_ERROR(QM_image_create_alpha(page, nullptr, QM_ALPHA_GRAY), QM_ERR_INTERRUPTED);
    // The refused and interrupted calls must leave the alpha from the last success attached, so a
    // new one may replace it only once it is complete.
    EXPECT_EQ(alpha_of(page), last);
}

}  // namespace
}  // namespace qm::test
