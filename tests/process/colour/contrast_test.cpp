/*
 * Checks four contrast operations by running them on small pictures with chosen levels and
 * comparing the resulting pixels or palettes with worked-out numbers. Every operation is wrapped
 * in a contrast_call, so one table can hold them side by side, and after() builds a one-row
 * picture, runs the call on it and hands back the pixel values. The 16-bit tests also depend on
 * set_gray16_hooks() and on the global told, which has to be filled before the call because the
 * hooks answer from it.
 */
#include <cmath>

#include "process/regions.hpp"
#include "support/checks.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

using contrast_call = std::function<int32_t(HQUIL, const QM_rect*, int32_t mode)>;

// Slope and offset are captured by value, since the returned call outlives this function's
// parameters.
contrast_call adjust(double slope, double offset) {
    return
        [=](HQUIL h, const QM_rect* area, int32_t mode) { return QM_IP_contrast_adjust(h, area, mode, slope, offset); };
}

contrast_call gamma_of(double power) {
    return [=](HQUIL h, const QM_rect* area, int32_t mode) { return QM_IP_contrast_gamma(h, area, mode, power); };
}

const contrast_call stretch = QM_IP_contrast_stretch;
const contrast_call equalize = QM_IP_contrast_equalize;

// A null area means the whole row. Values come back raw, so a 24-bit pixel is one 0xRRGGBB number
// and a negative 16-bit level shows as its unsigned bit pattern.
values after(const contrast_call& call, form kind, const values& row, const QM_rect* area = nullptr) {
    const image picture = make_image(static_cast<int32_t>(row.size()), 1, kind, row);
    EXPECT_OK(call(picture, area, QM_CONTRAST_PIXELS));
    return pixels_of(picture).values;
}

TEST(Contrast, MapsLevelsInPixelsAndPalettesAlike) {
    const values levels{50, 75, 99, 100};
    // Results are cut to whole levels and held within 0 to 255: 75 * 3 - 160.5 = 64.5 gives 64. A
    // negative slope counts from the top level, so 99 gives -1.5 * (99 - 255) = 234. Gamma 2 takes
    // 50 to 255 * (50 / 255)^2 = 9.8, thus 9. Stretch spreads 50 to 100 over the full scale, so 99
    // becomes 49 * 255 / 50 = 249.
    const std::pair<contrast_call, values> cases[] = {
        {adjust(3, -160.5), {0, 64, 136, 139}},
        {adjust(-1.5, 0), {255, 255, 234, 232}},
        {adjust(NAN, 0), {0, 0, 0, 0}},
        {gamma_of(2), {9, 22, 38, 39}},
        {gamma_of(-1), {255, 255, 255, 255}},
        {stretch, {0, 127, 249, 255}},
        {equalize, levels},
    };
    for (const auto& [call, expected] : cases) {
        EXPECT_EQ(after(call, 8, levels), expected);

        // Palette mode gets a fresh picture. Its pixels must stay as they are while the palette
        // entries they point to take the new grey, so level 75 under the first call shows as
        // 0x404040.
        const image picture = make_image(4, 1, 8, levels);
        ASSERT_OK(call(picture, nullptr, QM_CONTRAST_PALETTE));
        EXPECT_EQ(pixels_of(picture).values, levels);
        for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(colors_of(picture).at(x, 0), expected[x] * 0x010101);
    }
}

TEST(Contrast, Gamma1ChangesNoLevel) {
    values all(256);
    // The whole scale is tried because a power worked out in floating point may land just under a
    // whole number, and cutting it off would then lose a level.
    for (uint32_t level = 0; level < all.size(); ++level) all[level] = level;
    EXPECT_EQ(after(gamma_of(1), 8, all), all);
}

TEST(Contrast, ColorChannelsShareOneTable) {
    // Right and bottom edges are inclusive, so this covers pixels 0 and 1 and the third pixel
    // shows that nothing outside is touched.
    const QM_rect first_two{0, 0, 1, 0};
    EXPECT_EQ(after(adjust(2, 0), cmyk, {0x01020380, 2, 3}, &first_two), (values{0x020406FF, 4, 3}));
    // The numbers fit a range of 50 to 100, not one starting at the smallest channel, 25. So 25
    // and 50 both go to 0, 75 goes to 25 * 255 / 50 = 127 and 100 goes to 255.
    EXPECT_EQ(after(stretch, 24, {0x19324B, 0x646464, 0xC8C8C8}, &first_two), (values{0x00007F, 0xFFFFFF, 0xC8C8C8}));
    // A row with a single level has no width to stretch, and it comes out white.
    EXPECT_EQ(after(stretch, 8, {7, 7}), (values{255, 255}));

    // 32-bit pixels are measured by their first three bytes, and all four are mapped.
    for (const form kind : {form(32), cmyk}) {
        // The fourth byte has no say in the range 50 to 100 but still goes through the table: 0x80
        // lies above it and becomes 0xFF, while 0 stays 0.
        EXPECT_EQ(after(stretch, kind, {0x8019324B, 0x00646464, 0xFFC8C8C8}, &first_two),
                  (values{0xFF00007F, 0x00FFFFFF, 0xFFC8C8C8}));
    }

    // 400 pixels of 10 and 110 of 20: each level goes to the share of pixels at or below it.
    for (const auto& [kind, spread] : {std::pair{form(8), 1U}, {form(32), 0x010101U}}) {
        values row(510, 10 * spread);
        std::fill_n(row.begin(), 110, 20 * spread);
        const values equalized = after(equalize, kind, row);
        // The front pixel is one of the 20s, the highest level, so its share is the whole. The
        // back one is a 10, with 400 * 255 / 510 = 200.
        EXPECT_EQ((values{equalized.front(), equalized.back()}), (values{255 * spread, 200 * spread})) << kind;
    }
}

TEST(Contrast, MeasuresAndChangesOnlyTheInsideOfARegion) {
    const QM_rect_xywh place{-3, 2, 40, 40};
    const image probe = noise_image(30, 30, 8);
    // This region serves only to draw the pictures below. It must have the same outline as the one
    // later made on each picture from the same place, or the bright outside would be measured too.
    const random_region shape(probe, place);

    // Inside, levels run from 50 in column 0 to 79 in column 29, hence the 29. Had the 240 outside
    // been measured, the stretch would come out much darker.
    const std::pair<contrast_call, std::function<uint32_t(uint32_t)>> cases[] = {
        {stretch, [](uint32_t level) { return (level - 50) * 255 / 29; }},
        {adjust(1, 5), [](uint32_t level) { return level + 5; }},
        {gamma_of(0), [](uint32_t) { return 255U; }},
    };
    for (const auto& each : cases) {
        const image picture =
            make_image(30, 30, 8, [&](int32_t x, int32_t y) { return shape.contains(x, y) ? 50 + x : 240; });
        const pixel_grid before = pixels_of(picture);
        const random_region region(picture, place);
        // Pixels inside and outside a region share one palette, so a palette change could not be
        // confined to the region.
        EXPECT_ERROR(each.first(picture, nullptr, QM_CONTRAST_PALETTE), QM_ERR_REGION_UNSUPPORTED);
        ASSERT_OK(each.first(picture, nullptr, QM_CONTRAST_PIXELS));
        EXPECT_EQ(pixels_of(picture), with_values(before, [&](int32_t x, int32_t y) {
                      return region.contains(x, y) ? each.second(before.at(x, y)) : before.at(x, y);
                  }));
    }
}

/// What the hooks say.
struct {
    // Answered by value_range. These are the ends of the scale that results are spread over.
    int32_t least, greatest;
    // Answered by stretch_range. These are the levels that stretching moves to the ends of the
    // scale, and whether pixels are read as signed.
    int32_t lowest, highest, is_signed;
} told;

int32_t QM_CALL value_range(HQUIL, const QM_rect*, int32_t* least, int32_t* greatest, intptr_t) {
    *least = told.least;
    *greatest = told.greatest;
    return 0;
}

int32_t QM_CALL stretch_range(HQUIL, const QM_rect*, int32_t* lowest, int32_t* highest, int32_t* is_signed) {
    *lowest = told.lowest;
    *highest = told.highest;
    *is_signed = told.is_signed;
    return 0;
}

int32_t QM_CALL clear_histogram(uint32_t* histogram, uint32_t count) {
    std::fill_n(histogram, count, 0);
    return 0;
}

/// Counts each pixel a thousand times.
int32_t QM_CALL fill_histogram(HQUIL source, const QM_rect*, uint32_t* histogram, uint32_t, uint32_t, intptr_t,
                               uint32_t* total) {
    const values pixels = pixels_of(source).values;
    // The pixel value itself is the index. The total carries the same factor of 1000, so the
    // shares are those of single counts.
    for (const uint32_t value : pixels) histogram[value] += 1000;
    *total = static_cast<uint32_t>(1000 * pixels.size());
    return 0;
}

void set_gray16_hooks() {
    set_hook(QM_HOOK_GRAY16_STRETCH_RANGE, stretch_range);
    set_hook(QM_HOOK_GRAY16_HISTOGRAM_CLEAR, clear_histogram);
    set_hook(QM_HOOK_GRAY16_HISTOGRAM, fill_histogram);
    set_hook(QM_HOOK_GRAY16_VALUE_RANGE, value_range);
}

TEST(Contrast, WorksOn16BitsWithinTheRangeThatTheHooksGive) {
    set_gray16_hooks();
    const values row{1000, 1250, 1500, 2000};
    // Adjusting works from the ends of the scale: with slope -2, 1250 gives 1000 - 2 * (1250 -
    // 2000) = 2500. Results may leave the scale but not 16 bits, hence 65535. Gamma 2 takes 1250
    // to 1000 + 1000 * 0.25^2 = 1062.
    told = {1000, 2000, 1250, 1750, 0};
    EXPECT_EQ(after(adjust(100, -1500), gray16, row), (values{0, 24500, 49500, 65535}));
    EXPECT_EQ(after(adjust(-2, 0), gray16, row), (values{3000, 2500, 2000, 1000}));
    EXPECT_EQ(after(gamma_of(2), gray16, row), (values{1000, 1062, 1250, 2000}));
    EXPECT_EQ(after(stretch, gray16, row), (values{1000, 1000, 1500, 2000}));
    EXPECT_EQ(after(equalize, gray16, row), (values{1000, 1500, 2000, 2000}));

    // A range from 0 is unsigned, so the upper half of the values stays the brighter one.
    told = {0, 60000, 0, 60000, 0};
    values halves(60, 100);
    std::fill_n(halves.begin(), 30, 50000);
    const values spread = after(equalize, gray16, halves);
    EXPECT_EQ((values{spread.front(), spread.back()}), (values{60000, 30000}));

    // With signed pixels 0xFFFF is -1, which goes to -1000 + 9 * 2000 / 20 = -100. 0x8000 lies
    // below -10 and is held at -1000.
    told = {-1000, 1000, -10, 10, 1};
    EXPECT_EQ(after(stretch, gray16, {0x8000, 0xFFFF, 5}), (values{0x10000 - 1000, 0x10000 - 100, 500}));
    // A scale without width would mean dividing by zero, so the row has to come back unchanged.
    told = {7, 7, 0, 0, 0};
    EXPECT_EQ(after(gamma_of(2), gray16, row), row);
}

TEST(Contrast, Changes16BitsOnlyInsideARegion) {
    set_gray16_hooks();
    told = {1000, 2000, 1250, 1750, 0};
    // From 1400 on a scale of 1000 to 2000: 1000 - 2 * (1400 - 2000) = 2200, 1000 + 1000 * 0.4^2 =
    // 1160, and 1000 + 150 * 1000 / 500 = 1300.
    const std::pair<contrast_call, uint32_t> cases[] = {{adjust(-2, 0), 2200}, {gamma_of(2), 1160}, {stretch, 1300}};
    for (const auto& each : cases) {
        const image picture = flat_image(12, 9, gray16, 1400);
        const random_region region(picture, {-3, 2, 11, 20});
        ASSERT_OK(each.first(picture, nullptr, QM_CONTRAST_PIXELS));
        const pixel_grid result = pixels_of(picture);
        EXPECT_EQ(result, with_values(result, [&](int32_t x, int32_t y) {
                      return region.contains(x, y) ? each.second : 1400;
                  }));
    }
}

// A temporary image may be passed as the picture, since it lives until the full call expression
// ends.
void expect_refusal(const contrast_call& call, HQUIL picture, int32_t mode, int32_t code) {
    const pixel_grid before = pixels_of(picture);
    EXPECT_ERROR(call(picture, nullptr, mode), code);
    EXPECT_EQ(pixels_of(picture), before);
}

TEST(Contrast, AMissing16BitHookChangesNothing) {
    told = {1, 9, 2, 5, 0};
    const image picture = noise_image(4, 4, gray16);
    // No hook may be set at this point, so one left over from an earlier test would break this
    // loop.
    for (const contrast_call& call : {adjust(-2, 0), gamma_of(2), stretch})
        expect_refusal(call, picture, QM_CONTRAST_PIXELS, QM_ERR_MODULE_MISSING);
    for (uint32_t index = QM_HOOK_GRAY16_STRETCH_RANGE; index <= QM_HOOK_GRAY16_VALUE_RANGE; ++index) {
        // Setting the hooks anew restores the one taken away in the previous round, so exactly one
        // is missing each time.
        set_gray16_hooks();
        QPb_settings_hook_func_set(index, nullptr);
        expect_refusal(equalize, picture, QM_CONTRAST_PIXELS, QM_ERR_MODULE_MISSING);
    }
}

TEST(Contrast, ARefusalChangesNothing) {
    set_gray16_hooks();
    const image colored = noise_image(4, 4, 8);
    // One red entry is enough to make the palette count as coloured.
    set_palette(colored, {0xFF0000});
    for (const contrast_call& call : {adjust(2, 0), gamma_of(2), stretch, equalize}) {
        expect_refusal(call, colored, QM_CONTRAST_PIXELS, QM_ERR_NOT_GRAY);
        expect_refusal(call, noise_image(4, 4, 4), QM_CONTRAST_PIXELS, QM_ERR_BIT_COUNT_UNSUPPORTED);
        for (const form& kind : {run_lists, gray16, form(24), form(32), cmyk})
            expect_refusal(call, noise_image(4, 4, kind), QM_CONTRAST_PALETTE, QM_ERR_BIT_COUNT_UNSUPPORTED);
    }
    expect_refusal(gamma_of(2), noise_image(4, 4, 8), 2, QM_ERR_OUT_OF_LIMITS);
}

}  // namespace
}  // namespace qm::test
