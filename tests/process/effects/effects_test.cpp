/*
 * Runs the image effects on small images made in memory and compares the pixels with values worked
 * by hand, with a formula, or with another operation that must give the same result. Random
 * effects are judged by what chance leaves fixed: counts and quantiles within a tolerance, or the
 * sorted pixels, which a mere rearrangement keeps. Several tests call an effect first with an
 * argument that must change nothing and then with a real one on the same image, so that one
 * comparison covers both calls.
 */
#include <algorithm>
#include <numeric>

#include "process/regions.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

// Sorting turns an index into a quantile: of 10,000 values, index 2500 is the lower quartile and
// 5000 the median. It also lets images be compared whatever the order of their pixels.
values sorted_values(HQUIL source) {
    values all = pixels_of(source).values;
    std::ranges::sort(all);
    return all;
}

TEST(Effects, EmbossAndMotionFollowTheirDirection) {
    // Each result is 127 plus twice the difference of the left neighbour and the pixel: 127 + 2
    // (100 - 120) is 87, and 127 + 2 (120 - 90) is 187.
    const image relief = make_image(4, 1, 8, {100, 100, 120, 90});
    ASSERT_OK(QM_FX_emboss(relief, nullptr, 2, QM_DIRECTION_FROM_LEFT));
    EXPECT_EQ(pixels_of(relief).values, (values{127, 127, 87, 187}));

    // The first pixel has no neighbour to take, and keeps its value.
    const image moved = make_image(4, 1, 8, {10, 30, 50, 90});
    ASSERT_OK(QM_FX_motion(moved, nullptr, 5, QM_DIRECTION_FROM_LEFT));
    // These are means of up to two old pixels to the left, without the pixel itself: 20 is (10 +
    // 30) / 2 and 40 is (30 + 50) / 2.
    EXPECT_EQ(pixels_of(moved).values, (values{10, 10, 20, 40}));
    EXPECT_ERROR(QM_FX_motion(moved, nullptr, 16, QM_DIRECTION_FROM_LEFT), QM_ERR_MOTION_EXTENT);
}

TEST(Effects, StitchIsTheReliefOfTheEdges) {
    // The weights sum to zero, so a flat area shows no edge. The positive ones sum to 16, so a
    // factor of 1/16 keeps 8-bit results within -255 to 255, while 2/16 can go beyond.
    const int32_t high_pass[] = {-1, -1, -1, -1, -1, -1, 0,  2,  0,  -1, -1, 2, 8,
                                 2,  -1, -1, 0,  2,  0,  -1, -1, -1, -1, -1, -1};
    for (const int32_t bits : {8, 24}) {
        const image expected = noise_image(12, 9, bits);
        ASSERT_OK(QM_IP_convolve_matrix(expected, nullptr, high_pass, 5, 5, bits == 8 ? 1 / 16.0 : 2 / 16.0,
                                        QM_CHANNEL_RGB, bits == 8 ? QM_CONVOLVE_CLIP : QM_CONVOLVE_ABSOLUTE, 0));
        ASSERT_OK(QM_FX_emboss(expected, nullptr, 2, QM_DIRECTION_FROM_UPPER_LEFT));

        const image page = noise_image(12, 9, bits);
        // The refused direction must leave the page alone, or the comparison below would fail.
        EXPECT_ERROR(QM_FX_stitch(page, nullptr, 9, 2), QM_ERR_OUT_OF_LIMITS);
        ASSERT_OK(QM_FX_stitch(page, nullptr, QM_DIRECTION_FROM_UPPER_LEFT, 2));
        EXPECT_EQ(pixels_of(page), pixels_of(expected));

        const progress_log progress(1);
        EXPECT_EQ(QM_FX_stitch(page, nullptr, QM_DIRECTION_FROM_LEFT, 2), 1);
        EXPECT_EQ(progress.calls.size(), 1U);
    }
}

TEST(Effects, BlurPosterizeAndPixelate) {
    const image blurred = noise_image(9, 9, 24);
    const image smoothed = noise_image(9, 9, 24);
    // Both blurs together must equal a single smoothing by 2, so a strength of 3 may not add a
    // blur of its own.
    ASSERT_OK(QM_FX_blur(blurred, nullptr, 3));
    ASSERT_OK(QM_FX_blur(blurred, nullptr, QM_BLUR_STRONG));
    ASSERT_OK(QM_IP_smooth(smoothed, nullptr, 2));
    EXPECT_EQ(pixels_of(blurred), pixels_of(smoothed));

    const image poster = flat_image(1, 1, 24, 0x807F80);
    ASSERT_OK(QM_FX_posterize(poster, nullptr, 2, QM_CHANNEL_RED | QM_CHANNEL_GREEN));
    // With two levels, red 0x80 goes up to 0xFF and green 0x7F down to 0, while blue is not
    // selected and stays 0x80.
    EXPECT_EQ(pixels_of(poster).at(0, 0), 0xFF0080U);

    const image cells = make_image(3, 2, 8, {1, 2, 30, 4, 9, 60});
    // Shape 2 must change nothing: means of 4 and 45 would otherwise be all that the maximum
    // finds, not 9 and 60. The second cell is cut to one column by the image.
    ASSERT_OK(QM_FX_pixelate(cells, nullptr, 2, 2, QM_CELL_MEAN, 2, 0, nullptr));
    ASSERT_OK(QM_FX_pixelate(cells, nullptr, 2, 2, QM_CELL_MAXIMUM, QM_CELL_SQUARE, 0, nullptr));
    EXPECT_EQ(pixels_of(cells).values, (values{9, 9, 60, 9, 9, 60}));
    EXPECT_ERROR(QM_FX_pixelate(cells, nullptr, 2, 0, QM_CELL_MEAN, QM_CELL_SQUARE, 0, nullptr), QM_ERR_OUT_OF_LIMITS);

    const image disc = flat_image(3, 3, 24, 5);
    const QM_color behind{7, 0, 0};
    ASSERT_OK(QM_FX_pixelate(disc, nullptr, 3, 3, QM_CELL_CENTER, QM_CELL_DISC, 1, &behind));
    // A radius of 1 reaches the middle of each side but not the corners, which take the background
    // colour.
    EXPECT_EQ(pixels_of(disc).values, (values{7, 5, 7, 5, 5, 5, 7, 5, 7}));

    // A disc that the top edge cuts keeps its lower half.
    const image cut = make_image(1, 4, 8, values{9, 1, 2, 3});
    const QM_rect corner{0, 0, 0, 0};
    // The disc may leave its rectangle: around row 0, a radius of 2 covers rows 0 to 2 and spares
    // row 3.
    ASSERT_OK(QM_FX_pixelate(cut, &corner, 1, 1, QM_CELL_CENTER, QM_CELL_DISC, 2, nullptr));
    EXPECT_EQ(pixels_of(cut).values, (values{9, 9, 9, 3}));
}

TEST(Effects, SpotlightFadesWithDistance) {
    const image page = flat_image(90, 70, 24, 0xC8C83C);
    // A fade width of 0 must do nothing, or the page would be darkened twice. In the next call 256
    // + 100 must act as 100. The point (62, 66) lies 20 from the centre, halfway through the fade,
    // and loses 50 per channel; from 30 on the loss is 100, stopping at 0.
    ASSERT_OK(QM_FX_spotlight(page, nullptr, 50, 50, 10, 0, 100));
    ASSERT_OK(QM_FX_spotlight(page, nullptr, 50, 50, 10, 20, 256 + 100));
    const pixel_grid lit = pixels_of(page);
    EXPECT_EQ((values{lit.at(50, 50), lit.at(56, 58), lit.at(62, 66), lit.at(80, 50), lit.at(0, 0)}),
              (values{0xC8C83C, 0xC8C83C, 0x96960A, 0x646400, 0x646400}));

    // The centre is 2^31 away on both axes, and the squares sum to 2^63, one more than int64_t can
    // hold.
    const image far = flat_image(1, 1, 8, 200);
    ASSERT_OK(QM_FX_spotlight(far, nullptr, INT32_MIN, INT32_MIN, 10, 20, 100));
    EXPECT_EQ(pixels_of(far).at(0, 0), 100U);
}

TEST(Effects, TextureAndWatermarkAddARelief) {
    const QM_rect area{4, 13, 22, 24};
    for (const int32_t bits : {8, 24}) {
        for (const bool is_texture : {true, false}) {
            const image page = noise_image(25, 25, 24);
            const image relief = noise_image(is_texture ? 10 : 25, is_texture ? 10 : 25, bits, 2);
            const pixel_grid before = pixels_of(page);
            const pixel_grid added = colors_of(relief);
            const progress_log progress;
            ASSERT_OK(is_texture ? QM_FX_texture(page, &area, relief) : QM_FX_watermark(page, &area, relief));
            // Twelve is the number of rows in the area; nine matches the three by three tiles of
            // 10 that cover the whole page.
            EXPECT_EQ(progress.calls.size(), is_texture ? 9U : 12U);
            EXPECT_EQ(pixels_of(page), with_values(before, [&](int32_t x, int32_t y) {
                          if (!contains(area, x, y)) return before.at(x, y);
                          // A texture repeats from the corner of the page, wherever the area lies,
                          // but a watermark starts at the corner of the area.
                          const uint32_t value = is_texture ? added.at(x % 10, y % 10) : added.at(x - 4, y - 13);
                          return value_from(24, [&](int32_t byte) {
                              return std::clamp(level_of(before.at(x, y), byte) + level_of(value, byte) - 127, 0, 255);
                          });
                      }));
        }
    }

    const image page = noise_image(4, 4, 24);
    const image gray = noise_image(4, 4, 8);
    EXPECT_ERROR(QM_FX_watermark(page, nullptr, noise_image(4, 3, 24)), QM_ERR_INCOMPATIBLE);
    EXPECT_ERROR(QM_FX_watermark(page, nullptr, nullptr), QM_ERR_HANDLE);
    EXPECT_ERROR(QM_FX_texture(gray, nullptr, gray), QM_ERR_INCOMPATIBLE);
    EXPECT_ERROR(QM_FX_texture(page, nullptr, noise_image(0, 3, 24)), QM_ERR_DIMENSIONS);
}

TEST(Effects, ChromaKeyReplacesARangeOfHues) {
    // Red, red just below a full turn, green, and a red too dark to count.
    const values colors{0xFF0000, 0xFF0010, 0x00FF00, 0x300000};
    const image behind = flat_image(4, 1, 24, 0x000080);
    const auto keyed = [&](double hue, double range, int32_t smoothing) {
        const image page = make_image(4, 1, 24, colors);
        EXPECT_OK(QM_FX_chroma_key(page, nullptr, behind, hue, range, smoothing, 17));
        return pixels_of(page).values;
    };
    // The two weights sum to 127 but are divided by 128, so a keyed pixel gets 0x7F from 0x80 and
    // a kept green falls from 0xFF to 0xFD. The dark red is not blended at all and stays exact.
    EXPECT_EQ(keyed(10, 20, 0), (values{0x00007F, 0x00007F, 0x00FD00, 0x300000}));
    // The range goes both ways from the hue and across the full turn: 0xFF0010 has a hue of about
    // 356 degrees, within 20 of both 10 and 350.
    EXPECT_EQ(keyed(350, 20, 0), keyed(10, 20, 0));

    // Only the first of the 256 hues is keyed: two thirds are kept of three, and all but one 127th of any more.
    EXPECT_EQ(keyed(0.5, 0.5, 1).front(), 0xA7002BU);
    EXPECT_EQ(keyed(0.5, 0.5, INT32_MAX).front(), 0xFB0001U);
}

TEST(Noise, HasTheStatisticsOfItsKind) {
    const auto noisy = [](int32_t kind, int32_t density, double spread) {
        const image page = flat_image(100, 100, 8, 100);
        EXPECT_OK(QM_FX_noise(page, nullptr, kind, 40, density, spread, 0));
        return sorted_values(page);
    };
    const values uniform = noisy(QM_NOISE_UNIFORM, 0, 0);
    EXPECT_NEAR(uniform.front(), 61, 1);
    EXPECT_NEAR(uniform[2500], 80, 2);
    EXPECT_NEAR(uniform.back(), 139, 1);
    // A density of 4 changes about one pixel in four. To the 7,500 left alone come some 60 draws
    // whose offset comes to zero.
    EXPECT_NEAR(std::ranges::count(noisy(QM_NOISE_UNIFORM, 4, 0), 100U), 7560, 250);

    // Half of the draws lie within 20 of the middle, where the offset is 40 (1 - e^-0.5).
    const values bell = noisy(QM_NOISE_BELL, 1, 20);
    EXPECT_EQ(bell.front(), 100U);
    EXPECT_NEAR(bell[5000], 115, 1);
    // The farthest draw, 40 from the middle, gives 40 (1 - e^-2), about 34.6, which is cut to 34.
    // The bell only brightens, so the minimum stays 100.
    EXPECT_EQ(bell.back(), 134U);
    EXPECT_EQ(noisy(QM_NOISE_BELL, 1, 0), values(10000, 100));
    EXPECT_EQ(noisy(2, 1, 20), values(10000, 100));
}

TEST(Noise, KeepsToItsChannelsAndRectangle) {
    const image photo = flat_image(20, 20, 24, 0x808080);
    ASSERT_OK(QM_FX_noise(photo, nullptr, QM_NOISE_UNIFORM, 1e30, 1, 0, QM_NOISE_RED));
    const values levels = sorted_values(photo);
    // The two counts make up all 400 pixels, so the huge amplitude saturates red to 0 or 255 and
    // leaves green and blue alone.
    EXPECT_EQ(std::ranges::count(levels, 0x008080U) + std::ranges::count(levels, 0xFF8080U), 400);

    const image page = flat_image(100, 60, run_lists, 0);
    const QM_rect top{0, 0, 99, 39};
    // On a one-bit image the bits are drawn evenly, even with an amplitude of 0 and a kind of 7.
    // The tolerance of 150 is more than four standard deviations of 4,000 draws.
    ASSERT_OK(QM_FX_noise(page, &top, 7, 0, 1, 0, 0));
    const values bits = pixels_of(page).values;
    EXPECT_NEAR(std::accumulate(bits.begin(), bits.begin() + 4000, 0U), 2000U, 150);
    EXPECT_EQ(std::accumulate(bits.begin() + 4000, bits.end(), 0U), 0U);
}

TEST(Twist, MirrorsEveryWholeCellOnce) {
    const QM_rect area{1, 2, 14, 12};
    for (const form kind : {run_lists, form(4), form(24), cmyk}) {
        for (int32_t mode = 0; mode <= QM_TWIST_FALLING_DIAGONAL; ++mode) {
            const image page = noise_image(16, 14, kind);
            const pixel_grid before = pixels_of(page);
            const progress_log progress;
            ASSERT_OK(QM_FX_twist(page, &area, mode, 4));
            EXPECT_EQ(progress.calls.back(), progress_log::call(7, 8));
            EXPECT_EQ(pixels_of(page), with_values(before,
                                                   [&](int32_t x, int32_t y) {
                                                       // The area is 14 by 11, which holds three by two
                                                       // whole cells of 4; the remaining columns 13 and 14
                                                       // and rows 10 to 12 must stay.
                                                       if (!contains({1, 2, 12, 9}, x, y)) return before.at(x, y);
                                                       const int32_t u = (x - 1) % 4, v = (y - 2) % 4;
                                                       // Indexed by mode, this gives the place within the
                                                       // cell that a pixel comes from. Mode 2 fills column
                                                       // 1 of the page from column 4.
                                                       const std::pair<int32_t, int32_t> from[] = {
                                                           {u, v}, {3 - v, 3 - u}, {3 - u, v}, {v, u}};
                                                       return before.at(x - u + from[mode].first,
                                                                        y - v + from[mode].second);
                                                   }))
                << kind << ", mode " << mode;
        }
    }
    // An unknown order leaves the cells, as order 0 does.
    const image page = noise_image(16, 14, 24);
    const pixel_grid before = pixels_of(page);
    ASSERT_OK(QM_FX_twist(page, &area, QM_TWIST_RANDOM + 1, 4));
    EXPECT_EQ(pixels_of(page), before);

    const image small = noise_image(2, 2, 8);
    EXPECT_ERROR(QM_FX_twist(small, nullptr, QM_TWIST_LEFT_RIGHT, 3), QM_ERR_CLIP_RECTANGLE);
    EXPECT_ERROR(QM_FX_twist(small, nullptr, QM_TWIST_LEFT_RIGHT, 0), QM_ERR_OUT_OF_LIMITS);
}

TEST(Cells, RandomOrdersKeepEveryPixel) {
    // Every pixel has its own number in ascending order, so equality after sorting proves that
    // none was lost or doubled.
    const auto numbered = [] { return make_image(40, 30, 24, [](int32_t x, int32_t y) { return y * 40 + x; }); };
    const values all = pixels_of(numbered()).values;
    const image twisted = numbered();
    ASSERT_OK(QM_FX_twist(twisted, nullptr, QM_TWIST_RANDOM, 3));
    EXPECT_NE(pixels_of(twisted).values, all);
    EXPECT_EQ(sorted_values(twisted), all);

    // Cells of 16 begin at columns 0, 11 and 22, and at rows 0 and 8.
    const image diffused = numbered();
    for (const int32_t amount : {0, 1, 16}) ASSERT_OK(QM_FX_diffuse(diffused, nullptr, amount));
    EXPECT_EQ(sorted_values(diffused), all);
    // The box starts inside out, so that the first difference sets every side. Rows only grow with
    // the index, so the bottom needs no maximum.
    QM_rect changed{40, 30, 0, 0};
    const values after = pixels_of(diffused).values;
    for (int32_t i = 0; i < std::ssize(after); ++i) {
        if (after[i] == all[i]) continue;
        changed = {std::min(changed.left, i % 40), std::min(changed.top, i / 40), std::max(changed.right, i % 40),
                   i / 40};
    }
    // The last cells end at column 22 + 15 and row 8 + 15; what lies beyond must not move.
    EXPECT_EQ((std::vector{changed.left, changed.top, changed.right, changed.bottom}), (std::vector{0, 0, 37, 23}));

    for (const int32_t amount : {-1, 17}) EXPECT_ERROR(QM_FX_diffuse(diffused, nullptr, amount), QM_ERR_OUT_OF_LIMITS);
    EXPECT_ERROR(QM_FX_diffuse(noise_image(9, 3, 8), nullptr, 4), QM_ERR_OUT_OF_LIMITS);
}

}  // namespace
}  // namespace qm::test
