/*
 * Turns lists of corners into region masks and checks which pixels count as inside.
 */
#include "process/regions.hpp"

namespace qm::test {
namespace {

TEST(Polygon, IncludesItsOutline) {
    // The leading 3 is the number of corners, and the -1 beside it has no effect on the mask.
    const int32_t triangle[] = {3, -1, /**/ -2, 10, /**/ 2, 10, /**/ -2, 14};
    QM_NRA_record region{};
    ASSERT_OK(QM_IP_NR_ROI_to_HQUIL_mask(QM_SHAPE_POLYGON, triangle, &region));
    const image mask(region.mask);
    EXPECT_EQ(std::pair(region.x, region.y), std::pair(-2, 10));
    EXPECT_EQ(pixels_of(mask), pixels_of(make_image(5, 5, 1, [](int32_t x, int32_t y) { return x + y <= 4; })));
    EXPECT_TRUE(QPr_NRA_mask_validate(&region));
}

TEST(Polygon, LeavesTheMiddleOfAStarEmpty) {
    const int32_t star[] = {5, 0, /**/ 50, 0, /**/ 80, 90, /**/ 0, 35, /**/ 100, 35, /**/ 20, 90};
    QM_NRA_record region{};
    ASSERT_OK(QM_IP_NR_ROI_to_HQUIL_mask(QM_SHAPE_POLYGON, star, &region));
    const pixel_grid mask = pixels_of(image(region.mask));
    // The star's lines wind around (50, 50) twice and around (50, 20) once, so overlapping turns
    // cancel out.
    EXPECT_EQ(mask.at(50, 50), 0U);
    EXPECT_EQ(mask.at(50, 20), 1U);
}

}  // namespace
}  // namespace qm::test
