/*
 * Draws pages of letters with a known tilt and checks the angle the library measures, the page it
 * rotates back, and what it leaves alone when stopped, limited or given nothing to measure. The
 * measured angle has the opposite sign of the tilt.
 */
#include <cmath>
#include <numbers>

#include "process/grids.hpp"

namespace qm::test {
namespace {

/// Lines of letters U and V, which join only in their last rows, descending to the right by an angle.
image tilted_page(double degrees, form kind, bool ink = false) {
    const double slope = std::tan(degrees * std::numbers::pi / 180);
    image page = make_image(900, 400, kind, [&](int32_t x, int32_t y) {
        const int32_t u = x % 16;
        // Subtracting u moves a letter down as a whole and keeps it upright. The 400 keeps the
        // value positive before the remainder is taken.
        const auto v = static_cast<int32_t>(y + 400 - (x - u) * slope) % 40;
        const bool is_u = u == 0 || u == 10 || (v == 11 && u < 10);
        const bool is_v = u == v / 2 || u == 11 - v / 2;
        return (v < 12 && (x / 16 % 2 == 0 ? is_u : is_v)) == ink;
    });
    if (ink) set_palette(page, {0xFFFFFF, 0});
    return page;
}

double skew_of(HQUIL page) {
    // A start value that no assertion accepts, should the call write nothing.
    double angle = 999;
    EXPECT_OK(QM_IP_deskew_angle_find(page, &angle));
    return angle;
}

TEST(Deskew, FindsTheSameAngleInEveryStorageAndPolarity) {
    for (const double tilt : {2.0, -6.5}) {
        const double angle = skew_of(tilted_page(tilt, run_lists));
        EXPECT_NEAR(angle, -tilt, 0.35);
        EXPECT_EQ(skew_of(tilted_page(tilt, 1, true)), angle);
    }
}

TEST(Deskew, MeasuresPagesWiderThanSixteenBits) {
    const image page = tilted_page(-6.5, run_lists);
    ASSERT_OK(QM_IP_resize(page, 65500, page.height(), QM_RESIZE_BACKGROUND));
    EXPECT_NEAR(skew_of(page), 6.5, 0.35);
}

TEST(Deskew, AStopNeverLeavesANegative) {
    const image page = tilted_page(6.5, 1, true);
    const pixel_grid before = pixels_of(page);
    for (const size_t stop : {1, page.height() + 1}) {
        const progress_log progress(stop);
        EXPECT_ERROR(QM_IP_deskew_auto(page, 0, QM_ROTATE_KEEP_SIZE), QM_ERR_INTERRUPTED);
        EXPECT_EQ(pixels_of(page), before);
    }
}

TEST(Deskew, RotatesOnPaperWithinItsLimits) {
    const image page = tilted_page(6.5, run_lists, true);
    const pixel_grid before = pixels_of(page);
    // The tilt of 6.5 lies below 7, so this call leaves the page alone; the next one, with the
    // same 7, rotates it.
    ASSERT_OK(QM_IP_deskew_auto(page, 7, QM_ROTATE_GROW));
    EXPECT_EQ(pixels_of(page), before);

    ASSERT_OK(QPb_deskew_auto_limitation(page, 7, QM_ROTATE_GROW, 0));
    EXPECT_EQ(page.storage(), QM_STORAGE_RUNS);
    EXPECT_EQ(pixels_of(page).at(0, 0), 0U);
    EXPECT_NEAR(skew_of(page), 0, 0.35);
    EXPECT_ERROR(QM_IP_deskew_auto(noise_image(4, 4, 8), 0, 0), QM_ERR_BIT_COUNT);
}

TEST(Deskew, LeavesAPageWithoutLinesUpright) {
    for (const int32_t blot : {0, 12}) {
        // A blot of 0 gives a page of ones, 12 a single square.
        const image page = make_image(60, 40, 1, [&](int32_t x, int32_t y) { return x >= blot || y >= blot; });
        EXPECT_EQ(skew_of(page), 0);
        ASSERT_OK(QPb_deskew_auto_limitation(page, 0, QM_ROTATE_GROW, 0));
        EXPECT_EQ(page.width(), 60);
    }
}

}  // namespace
}  // namespace qm::test
