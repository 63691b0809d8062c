/*
 * Checks that a band copy which the system refuses is an error only if part of its area can be
 * seen.
 */
#include "display/win32/blit.hpp"

#include "display/devices.hpp"

namespace qm::test {
namespace {

using Blit = DisplayTest;

TEST_F(Blit, RefusedCopyFailsUnlessItIsClippedAway) {
    const bitmap band = bitmap::create(DIB_init(2, 2, 24)).value();
    // A zero header size makes the band's description invalid for GDI.
    band.block()->header_size = 0;
    const canvas target(8, 8);
    EXPECT_DISPLAY_ERROR(OS_dspl_band_blit(target, nullptr, {}, {{0, 0, 8, 8}, band}).code(), QM_ERR_NO_MEMORY);
    // The area starts at x 8, just past the last column of the canvas.
    EXPECT_OK(OS_dspl_band_blit(target, nullptr, {}, {{8, 0, 8, 8}, band}).code());
}

}  // namespace
}  // namespace qm::test
