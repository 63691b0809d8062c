// What all region-aware functions have in common.
#include <array>

#include "process/regions.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

constexpr int32_t width = 41;
constexpr int32_t height = 30;

/// What an operation sees under a region.
enum class view { part, part_on_black, whole_image, unpredicted };

/// The second image has the size of the first.
struct operation {
    const char* name;
    // Chooses how plain_result builds the expected pixels; unpredicted skips that, so just the
    // outside of the region is checked.
    view seen;
    // A null area stands for the whole image; a region that is turned on takes the place of the
    // area.
    std::function<int32_t(HQUIL image, HQUIL second, const QM_rect* area)> run;
    int32_t bits = 24;
};

// The table is static, so the pointer stays valid after the return. Values climb to 99 and start
// again: 198 gives 99, 200 gives 0 and 255 gives 27.
const uint8_t* halves() {
    static const auto table = [] {
        std::array<uint8_t, 256> entries{};
        for (size_t i = 0; i < entries.size(); ++i) entries[i] = static_cast<uint8_t>(i / 2 % 100);
        return entries;
    }();
    return table.data();
}

constexpr int32_t matrix[] = {1, 2, 0, 1};

// Fills the first three members of an operation; a value after it sets bits, as for despeckle, and
// otherwise 24 stands. The arguments are pasted into a lambda without captures, so they can name
// its parameters image, second and area, but no local variable.
#define OPERATION(seen, function, ...) \
    #function, view::seen,             \
        [](HQUIL image, [[maybe_unused]] HQUIL second, const QM_rect* area) { return function(image, __VA_ARGS__); }

const std::vector<operation> processing{
    {OPERATION(part, QM_IP_contrast_invert, area, QM_CONTRAST_PIXELS)},
    {OPERATION(part, QM_IP_contrast_adjust, area, QM_CONTRAST_PIXELS, 0.5, 9)},
    {OPERATION(part, QM_IP_contrast_gamma, area, QM_CONTRAST_PIXELS, 2)},
    {OPERATION(unpredicted, QM_IP_contrast_stretch, area, QM_CONTRAST_PIXELS)},
    {OPERATION(unpredicted, QM_IP_contrast_equalize, area, QM_CONTRAST_PIXELS)},
    {OPERATION(part, QM_IP_sharpen, area, 2)},
    {OPERATION(part, QM_IP_smooth, area, 2)},
    {OPERATION(part, QM_IP_edge_map, area, 4)},
    {OPERATION(part, QM_IP_despeckle, area), 1},
    {OPERATION(part, QM_IP_median, area, 3, 3)},
    {OPERATION(part, QM_IP_transform_with_LUT, area, halves(), nullptr, halves(), QM_CHANNEL_RGB)},
    {OPERATION(part, QM_IP_convolve_matrix, area, matrix, 2, 2, 0.25, QM_CHANNEL_RGB, QM_CONVOLVE_CLIP, 0)},
    {OPERATION(part, QM_IP_arithmetic_rect, second, area, QM_ARITH_XOR)},
    {OPERATION(part, QM_IP_blend_percent, second, 30, QM_CHANNEL_RGB, area)},
    {OPERATION(part, QM_IP_blend_with_LUT, second, halves(), halves(), nullptr, area)},
    {OPERATION(whole_image, QM_IP_blend_with_alpha, second, nullptr, area, QM_ALPHA_MIX)},
};

const std::vector<operation> effects{
    {OPERATION(part_on_black, QM_FX_emboss, area, 1, QM_DIRECTION_FROM_LEFT)},
    {OPERATION(unpredicted, QM_FX_noise, area, QM_NOISE_UNIFORM, 50, 1, 0, QM_NOISE_RED)},
    {OPERATION(part_on_black, QM_FX_spotlight, area, 3, 4, 2, 9, 200)},
    {OPERATION(part_on_black, QM_FX_texture, area, second)},
    {OPERATION(part_on_black, QM_FX_stitch, area, QM_DIRECTION_FROM_ABOVE, 1)},
    {OPERATION(whole_image, QM_FX_blur, area, QM_BLUR_STRONG)},
    {OPERATION(unpredicted, QM_FX_diffuse, area, 4)},
    {OPERATION(whole_image, QM_FX_motion, area, 7, QM_DIRECTION_FROM_RIGHT)},
    {OPERATION(whole_image, QM_FX_posterize, area, 3, QM_CHANNEL_RGB)},
    {OPERATION(whole_image, QM_FX_watermark, area, second)},
    {OPERATION(whole_image, QM_FX_pixelate, area, 4, 3, QM_CELL_MEAN, QM_CELL_SQUARE, 0, nullptr)},
    {OPERATION(whole_image, QM_FX_twist, area, QM_TWIST_LEFT_RIGHT, 3)},
    {OPERATION(whole_image, QM_FX_chroma_key, area, second, 100, 60, 3, 20)},
};

std::vector<operation> all_operations() {
    std::vector<operation> all = processing;
    all.insert(all.end(), effects.begin(), effects.end());
    return all;
}

image second_image(int32_t bits) {
    image second = noise_image(width, height, bits, 2);
    EXPECT_OK(QM_image_alpha_set(second, noise_image(width, height, 8, 3).release()));
    return second;
}

/// The operation's result without a region, on what it would see under one.
pixel_grid plain_result(const operation& tested, const random_region& region, const QM_rect& area) {
    // Must make the same noise as the page of ChangesOnlyTheInside, or the two results could not
    // be compared.
    const pixel_grid before = pixels_of(noise_image(width, height, tested.bits));
    // For part_on_black the pixels that the mask leaves out are zeroed first, because those
    // operations find black there instead of the page's own pixels.
    const image page = make_image(width, height, tested.bits, [&](int32_t x, int32_t y) {
        return tested.seen != view::part_on_black || region.contains(x, y) ? before.at(x, y) : 0;
    });
    const image second = second_image(tested.bits);
    // These operations may look beyond the area, so they run on the uncropped page with the area
    // as their limit.
    if (tested.seen == view::whole_image) {
        EXPECT_OK(tested.run(page, second, &area));
        return pixels_of(page);
    }

    EXPECT_OK(QM_IP_crop(page, &area));
    // The second image is cut alike so that its pixels still lie under the same ones of the page.
    // For part_on_black it stays whole.
    if (tested.seen == view::part) {
        EXPECT_OK(QM_IP_crop(second, &area));
    }
    EXPECT_OK(tested.run(page, second, nullptr));
    const pixel_grid part = pixels_of(page);
    // Puts the part back at its place in the page. The zeros around it are not compared, since the
    // mask has no pixels of the page outside the area.
    return with_values(
        before, [&](int32_t x, int32_t y) { return contains(area, x, y) ? part.at(x - area.left, y - area.top) : 0; });
}

TEST(RegionAware, ChangesOnlyTheInside) {
    // With a region turned on this area must have no effect; an operation that obeyed it would
    // work on four corner pixels.
    const QM_rect ignored{0, 0, 1, 1};
    for (const operation& tested : all_operations()) {
        SCOPED_TRACE(tested.name);
        const image page = noise_image(width, height, tested.bits);
        const pixel_grid before = pixels_of(page);
        // The box spans columns 9 to 58 and rows -5 to 18. Cut to the 41 by 30 page, that leaves
        // columns 9 to 40 and rows 0 to 18, which is the area given to plain_result below.
        const random_region region(page, {9, -5, 50, 24});
        ASSERT_OK(tested.run(page, second_image(tested.bits), &ignored));

        const pixel_grid after = pixels_of(page);
        // An unpredicted operation is compared with itself inside the mask, which leaves just the
        // outside to be tested.
        const pixel_grid inside =
            tested.seen == view::unpredicted ? after : plain_result(tested, region, {9, 0, width - 1, 18});
        // Without this an operation that did nothing at all could pass as unpredicted.
        EXPECT_NE(after, before);
        EXPECT_EQ(after, with_values(before, [&](int32_t x, int32_t y) {
                      return (region.contains(x, y) ? inside : before).at(x, y);
                  }));
    }
}

TEST(RegionAware, DoesNothingWithoutAMaskOverTheImage) {
    for (const operation& tested : all_operations()) {
        SCOPED_TRACE(tested.name);
        const image page = noise_image(width, height, tested.bits);
        const image second = second_image(tested.bits);
        const pixel_grid before = pixels_of(page);
        // The mask starts at column 41, one past the last, so it misses the page.
        const random_region region(page, {width, 0, 9, 9});
        EXPECT_OK(tested.run(page, second, nullptr));
        // Taking the mask away leaves the region turned on, and a region without a mask must
        // shield the whole image, not open it.
        ASSERT_OK(QM_IP_NR_ROI_mask_unassociate(page));
        EXPECT_OK(tested.run(page, second, nullptr));
        EXPECT_EQ(pixels_of(page), before);
    }
}

TEST(RegionAware, ReportsEveryFailedAllocationAndLosesNothing) {
    for (const operation& tested : all_operations()) {
        if (tested.bits == 1) continue;
        SCOPED_TRACE(tested.name);
        const image page = noise_image(width, height, tested.bits);
        const image second = second_image(tested.bits);
        const pixel_grid before = pixels_of(page);
        const random_region region(page, {1, 1, 35, 25});
        for_each_allocation_failure([&] { return tested.run(page, second, nullptr); },
                                    [&] { EXPECT_EQ(pixels_of(page), before); });
    }
}

TEST(RegionAware, EffectsReportAStopAtAnyStepAndSpareTheOutside) {
    for (const operation& tested : effects) {
        SCOPED_TRACE(tested.name);
        const image second = second_image(tested.bits);
        // The progress stops at the given step. An effect with n calls is interrupted at steps 1
        // to n, and step n + 1 is not reached, which ends the loop.
        for (size_t step = 1;; ++step) {
            const image page = noise_image(width, height, tested.bits);
            const pixel_grid before = pixels_of(page);
            const random_region region(page, {2, 3, 9, 5});
            const progress_log progress(step);
            const int32_t count = tested.run(page, second, nullptr);
            if (progress.calls.size() < step) break;

            // Some of the steps are those of the crop, before or after the effect's own.
            ASSERT_EQ(errors(), codes{QM_ERR_INTERRUPTED}) << step;
            ASSERT_EQ(count, 1) << step;
            const pixel_grid after = pixels_of(page);
            ASSERT_EQ(after, with_values(before, [&](int32_t x, int32_t y) {
                          return (region.contains(x, y) ? after : before).at(x, y);
                      }));
        }
    }
}

TEST(RegionAware, EffectsReportRunListsThatCannotTakeTheirResult) {
    // Noise makes the rows of a blank page outgrow their room while they are copied back.
    const image page = flat_image(2000, 8, run_lists, 1);
    const random_region region(page, {5, 1, 1900, 6});
    for_each_allocation_failure([&] { return QM_FX_noise(page, nullptr, QM_NOISE_UNIFORM, 0, 1, 0, 0); },
                                [&] {
                                    EXPECT_EQ(errors().size(), 1U);
                                    const pixel_grid after = pixels_of(page);
                                    // The inside may hold noise after a failure and is compared
                                    // with itself; the outside must still be 1.
                                    EXPECT_EQ(after, with_values(after, [&](int32_t x, int32_t y) {
                                                  return region.contains(x, y) ? after.at(x, y) : 1;
                                              }));
                                });
}

TEST(RegionAware, SurvivesEmptyImages) {
    for (const operation& tested : all_operations()) {
        for (const int32_t rows : {0, 3}) {
            const image page = noise_image(3 - rows, rows, tested.bits);
            const int32_t count = tested.run(page, page, nullptr);
            EXPECT_EQ(count, std::ssize(errors())) << tested.name;
        }
    }
}

TEST(RegionAware, EffectsRefuseOtherDepthsWithTheirRecords) {
    for (const operation& tested : effects) {
        const std::string name = tested.name;
        SCOPED_TRACE(name);
        const auto refusal = [&](const image& page) {
            const random_region region(page, {1, 1, 9, 9});
            const int32_t count = tested.run(page, page, nullptr);
            EXPECT_EQ(count, std::ssize(errors()));
            return errors();
        };
        EXPECT_EQ(refusal(noise_image(12, 12, gray16)), codes{QM_ERR_BIT_COUNT_UNSUPPORTED});
        // The twist is not held to the refusals below.
        if (name == "QM_FX_twist") continue;

        const image colored = noise_image(12, 12, 8);
        // A colored entry in the palette is what makes the 8-bit image not gray; the chroma key
        // refuses it for its depth alone.
        set_palette(colored, {0xFF0000});
        EXPECT_EQ(refusal(colored), codes{name == "QM_FX_chroma_key" ? QM_ERR_BIT_COUNT_UNSUPPORTED : QM_ERR_NOT_GRAY});
        EXPECT_EQ(refusal(noise_image(12, 12, cmyk)),
                  codes{name == "QM_FX_pixelate" ? QM_ERR_BIT_COUNT_UNSUPPORTED : QM_ERR_BIT_COUNT});
    }
}

TEST(RegionAware, StretchMeasuresOnlyTheInside) {
    const QM_rect_xywh box{-3, -2, 30, 20};
    // The page's pixels depend on the mask, yet a region needs an image to lie on. Equal sizes and
    // seeds give equal masks, so this one over a throwaway image foretells the one made below.
    const random_region shape(noise_image(1, 1, 8), box);
    const image page = make_image(width, height, 8,
                                  [&](int32_t x, int32_t y) { return shape.contains(x, y) ? 50 + x % 3 * 25 : 240; });
    const pixel_grid before = pixels_of(page);
    const random_region region(page, box);
    ASSERT_OK(QM_IP_contrast_stretch(page, nullptr, QM_CONTRAST_PIXELS));
    // Inside, the levels 50, 75 and 100 stretch to 0, 127 and 255. Had the 240 outside been
    // measured too, 100 would reach about 67.
    EXPECT_EQ(pixels_of(page),
              with_values(before, [&](int32_t x, int32_t y) { return region.contains(x, y) ? x % 3 * 255 / 2 : 240; }));
}

TEST(RegionAware, PaletteCannotBeChangedForARegion) {
    const image page = noise_image(8, 8, 8);
    const random_region region(page, {1, 1, 4, 4});
    // The pixels inside and outside the mask share one palette, so changing it could not spare the
    // outside.
    EXPECT_ERROR(QM_IP_contrast_invert(page, nullptr, QM_CONTRAST_PALETTE), QM_ERR_REGION_UNSUPPORTED);
}

TEST(RegionAware, TheWorkerOfInvertLeavesTheRegionToItsCaller) {
    const image picture = noise_image(width, height, 24);
    const pixel_grid before = pixels_of(picture);
    const random_region region(picture, {3, 2, 20, 15});
    const QM_rect area{1, 1, 30, 20};
    // Called directly, the worker obeys the area and overlooks the region that is turned on; the
    // exported function is what applies the mask.
    ASSERT_EQ(iQM_IP_contrast_invert(picture, &area, QM_CONTRAST_PIXELS), 0);
    EXPECT_EQ(pixels_of(picture), with_values(before, [&](int32_t x, int32_t y) {
                  return contains(area, x, y) ? before.at(x, y) ^ 0xFFFFFF : before.at(x, y);
              }));
}

}  // namespace
}  // namespace qm::test
