/*
 * Follows a region from its record to its use on an image. One group of tests reads and sets the
 * items of the region an image carries, and one turns corner points into masks and their
 * positions. The rest cut out the part of the image under the mask's box, then merge a changed
 * part back through the mask. The merge depends on the region still being in place, since it finds
 * the part's position and size there.
 */
#include "process/regions.hpp"

namespace qm::test {
namespace {

intptr_t item_of(HQUIL target, int32_t item) {
    // -99 matches no expected value, so a getter that writes nothing is noticed.
    intptr_t value = -99;
    EXPECT_OK(QM_IP_NR_ROI_control_get(target, item, &value));
    return value;
}

TEST(Region, KeepsOnlyValidRecords) {
    const image page = noise_image(8, 8, 8);
    const image packed = noise_image(4, 4, 1);
    // The mask is packed one-bit, not run lists; the record is dropped without an error, and the
    // region stays off.
    const QM_NRA_record invalid{1, 2, packed};
    EXPECT_OK(QM_IP_NR_ROI_mask_associate(page, &invalid, 1));
    EXPECT_EQ(item_of(page, QM_REGION_IS_VALID), 0);
    EXPECT_EQ(item_of(page, QM_REGION_ENABLED), 0);

    const random_region region(page, {-1, 2, 4, 4});
    EXPECT_EQ(item_of(page, QM_REGION_X), -1);
    // Packs x into the low 16 bits and y into the high ones: -1 gives 0xFFFF and 2 gives 0x20000.
    // Set the other way, the high half is read as unsigned, so 0xFFFF becomes y = 65535, not -1.
    EXPECT_EQ(item_of(page, QM_REGION_POSITION), 0x2FFFF);
    EXPECT_OK(QM_IP_NR_ROI_control_set(page, QM_REGION_MASK, reinterpret_cast<intptr_t>(HQUIL(packed))));
    EXPECT_EQ(item_of(page, QM_REGION_MASK), reinterpret_cast<intptr_t>(HQUIL(region.mask)));
    EXPECT_OK(QM_IP_NR_ROI_control_set(page, QM_REGION_POSITION, static_cast<int32_t>(0xFFFF0005)));
    EXPECT_EQ(item_of(page, QM_REGION_X), 5);
    EXPECT_EQ(item_of(page, QM_REGION_Y), 65535);
    EXPECT_ERROR(QM_IP_NR_ROI_control_set(page, QM_REGION_IS_VALID, 1), QM_ERR_OUT_OF_LIMITS);

    EXPECT_OK(QM_IP_NR_ROI_mask_unassociate(page));
    EXPECT_EQ(item_of(page, QM_REGION_IS_VALID), 0);
    EXPECT_EQ(item_of(page, QM_REGION_ENABLED), 1);
}

TEST(Region, RectangleTakesItsCornersInAnyOrder) {
    const int32_t corners[] = {10, 5, 3, 20};
    QM_NRA_record region{};
    ASSERT_OK(QM_IP_NR_ROI_to_HQUIL_mask(QM_SHAPE_RECTANGLE, corners, &region));
    const image mask(region.mask);
    EXPECT_EQ(std::pair(region.x, region.y), std::pair(3, 5));
    // Both corners belong to the rectangle: 10 - 3 + 1 = 8 columns and 20 - 5 + 1 = 16 rows.
    EXPECT_EQ(pixels_of(mask), pixels_of(make_image(8, 16, 1, [](int32_t, int32_t) { return 1; })));
    EXPECT_TRUE(QPr_NRA_mask_validate(&region));
}

TEST(Region, EllipseHoldsThePixelsWithinItsEquation) {
    for (const auto& size : {std::pair(6, 4), {6, 0}, {0, 5}, {1, 1}, {7, 9}, {40, 13}, {65534, 3}}) {
        const int64_t dx = size.first;
        const int64_t dy = size.second;
        const int32_t corners[] = {size.first, size.second, 0, 0};
        QM_NRA_record region{};
        ASSERT_OK(QM_IP_NR_ROI_to_HQUIL_mask(QM_SHAPE_ELLIPSE, corners, &region));
        const pixel_grid mask = pixels_of(image(region.mask));
        // Doubled coordinates avoid a center at half a pixel, and 64 bits hold the products. For 6
        // by 4, pixel (1, 1) gives 16 + 9 = 25, within 36, while (0, 1) gives 36 + 9 = 45 and is
        // out. A height of 0 would divide by zero, and there the whole row counts.
        const auto is_inside = [&](int32_t x, int32_t y) {
            return dy == 0 ||
                   (2 * x - dx) * (2 * x - dx) + (2 * y - dy) * (2 * y - dy) * dx * dx / (dy * dy) <= dx * dx;
        };
        EXPECT_EQ(mask, with_values(mask, is_inside)) << dx << " by " << dy;
    }
}

TEST(Region, RefusedShapesLeaveTheRecord) {
    const int32_t too_wide[] = {INT32_MIN, 0, INT32_MAX, 0};
    const int32_t too_high[] = {0, INT32_MIN, 0, INT32_MAX};
    const int32_t no_points[] = {0, 0};
    QM_NRA_record region{7, 7, nullptr};
    // The unknown shape is refused before the size is looked at: the same corners fail with
    // another error as an ellipse.
    EXPECT_ERROR(QM_IP_NR_ROI_to_HQUIL_mask(3, too_wide, &region), QM_ERR_REGION);
    EXPECT_ERROR(QM_IP_NR_ROI_to_HQUIL_mask(QM_SHAPE_POLYGON, no_points, &region), QM_ERR_REGION);
    EXPECT_ERROR(QM_IP_NR_ROI_to_HQUIL_mask(QM_SHAPE_ELLIPSE, too_wide, &region), QM_ERR_DIMENSIONS);
    EXPECT_ERROR(QM_IP_NR_ROI_to_HQUIL_mask(QM_SHAPE_RECTANGLE, too_high, &region), QM_ERR_NO_MEMORY);
    EXPECT_ERROR(QM_IP_NR_ROI_to_HQUIL_mask(QM_SHAPE_RECTANGLE, nullptr, &region), QM_ERR_POINTER);
    EXPECT_TRUE(region.x == 7 && !region.mask);
}

TEST(Region, PartGoesOutAndComesBackUnderTheMask) {
    for (const form kind : {form(1), run_lists, form(4), form(8), gray16, form(24)}) {
        for (const QM_rect_xywh box :
             {QM_rect_xywh{5, 3, 21, 4}, {-10, -2, 19, 6}, {29, 6, 30, 30}, {-3, -3, 50, 50}}) {
            SCOPED_TRACE(testing::Message() << kind << " at " << box.x);
            const image page = noise_image(37, 9, kind);
            const pixel_grid before = pixels_of(page);
            const random_region region(page, box);
            // The part begins where the box enters the page: a box at -10 with 19 columns gives a
            // part of 9 columns that starts at column 0.
            const int32_t left = std::max(box.x, 0);
            const int32_t top = std::max(box.y, 0);

            image part;
            ASSERT_EQ(_Image_duplicate_NRA_rect(page, part.out()), QM_REGION_PART_MADE);
            const pixel_grid taken = pixels_of(part);
            EXPECT_EQ(taken, with_values(taken, [&](int32_t x, int32_t y) { return before.at(x + left, y + top); }));

            const image changed = noise_image(part.width(), part.height(), kind, 5);
            const pixel_grid given = pixels_of(changed);
            ASSERT_OK(QPr_ROI_Merge_Masked(page, changed));
            EXPECT_EQ(pixels_of(page), with_values(before, [&](int32_t x, int32_t y) {
                          return region.contains(x, y) ? given.at(x - left, y - top) : before.at(x, y);
                      }));
            EXPECT_EQ(page.storage(), kind.storage);
        }
    }
}

TEST(Region, PartOf16BitGrayHasTheFirstMaskThreeTimes) {
    constexpr uint32_t twelve_bits = 0x0FFF;
    const image page = noise_image(8, 8, gray16);
    QPb_DIB_red_mask_set(QPb_DIB_pointer_get(page), twelve_bits);
    const random_region region(page, {1, 1, 4, 4});
    image part;
    ASSERT_EQ(_Image_duplicate_NRA_rect(page, part.out()), QM_REGION_PART_MADE);
    EXPECT_EQ(QPb_DIB_green_mask_get(QPb_DIB_pointer_get(part)), twelve_bits);
    EXPECT_EQ(QPb_DIB_blue_mask_get(QPb_DIB_pointer_get(part)), twelve_bits);
}

TEST(Region, NoPartWithoutAnOverlap) {
    const image page = noise_image(8, 8, 8);
    image part;
    EXPECT_EQ(_Image_duplicate_NRA_rect(page, part.out()), QM_REGION_PART_NONE);
    // Just past the right edge, just before the left one, and at both limits of the integer, where
    // INT32_MAX + 4 no longer fits.
    for (const int32_t x : {8, -4, INT32_MAX, INT32_MIN}) {
        const random_region region(page, {x, 0, 4, 4});
        EXPECT_EQ(_Image_duplicate_NRA_rect(page, part.out()), QM_REGION_PART_OUTSIDE);
        EXPECT_ERROR(QPr_ROI_Merge_Masked(page, page), QM_ERR_SIZES_DIFFER);
    }
    const random_region region(page, {0, 0, 4, 4});
    EXPECT_ERROR(QPr_ROI_Merge_Masked(page, page), QM_ERR_SIZES_DIFFER);
}

}  // namespace
}  // namespace qm::test
