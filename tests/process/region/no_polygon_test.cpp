/*
 * Asks for a polygon mask where there is no window system and expects a platform error and an
 * untouched record.
 */
#include "process/regions.hpp"

namespace qm::test {
namespace {

TEST(Polygon, IsRefusedWithoutAWindowSystem) {
    const int32_t triangle[] = {3, 0, /**/ 0, 0, /**/ 4, 0, /**/ 0, 4};
    QM_NRA_record region{7, 7, nullptr};
    EXPECT_ERROR(QM_IP_NR_ROI_to_HQUIL_mask(QM_SHAPE_POLYGON, triangle, &region), QM_ERR_PLATFORM);
    EXPECT_TRUE(region.x == 7 && !region.mask);
}

}  // namespace
}  // namespace qm::test
