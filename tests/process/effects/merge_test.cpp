/*
 * Checks the sample arithmetic between two images, and the merge that places a source at an offset
 * in a target. Expected pixels are computed from grids read before the call, so a wrong write
 * outside the affected part shows up as well as a wrong result inside it. The tests vary depth,
 * sign, storage, palette, alignment and regions, and also cover images merged into themselves,
 * interrupted calls and refused arguments.
 */
#include "process/regions.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

TEST(Arithmetic, CombinesSamples) {
    struct example {
        int32_t operation, a, b, result;
    };
    const auto check = [](form kind, bool is_signed, const std::vector<example>& examples) {
        // A 24-bit pixel gets the level in all three channels, so 200 becomes 0xC8C8C8. Otherwise
        // the low 16 bits are kept, which stores a negative level in two's complement: -200
        // becomes 0xFF38.
        const auto pixel = [&](int32_t level) -> uint32_t {
            return kind.bits == 24 ? level * 0x010101 : level & 0xFFFF;
        };
        for (const example& e : examples) {
            // As 37 is no multiple of 4, 8 or 16, code that works in blocks has a remainder to
            // handle, and the comparison covers it.
            const image target = flat_image(37, 1, kind, pixel(e.a));
            const image source = flat_image(37, 1, kind, pixel(e.b));
            if (is_signed) {
                ASSERT_OK(QM_image_is_signed_set(target, 1));
                ASSERT_OK(QM_image_is_signed_set(source, 1));
            }
            // The region's duplicates must be signed too.
            const int32_t all[] = {0, 0, 36, 0};
            QM_NRA_record region{};
            ASSERT_OK(QM_IP_NR_ROI_to_HQUIL_mask(QM_SHAPE_RECTANGLE, all, &region));
            const image mask(region.mask);
            // The region covers the whole row, so it leaves the expected values as they are. It is
            // turned on only for signed images, which sends those through the masked path.
            ASSERT_OK(QM_IP_NR_ROI_mask_associate(target, &region, is_signed));

            ASSERT_OK(QM_IP_arithmetic_rect(target, source, nullptr, e.operation));
            EXPECT_EQ(pixels_of(target).values, std::vector(37, pixel(e.result)))
                << kind << ": " << e.a << " and " << e.b << " by " << e.operation;
        }
    };
    for (const int32_t bits : {8, 24}) {
        // Results are clamped to 0 and 255. Dividing by zero gives the maximum, except that 0 by 0
        // gives 0. The biased sum takes off 127, so 100 and 100 give 73.
        check(bits, false,
              {{QM_ARITH_ADD, 200, 100, 255},
               {QM_ARITH_ADD, 20, 100, 120},
               {QM_ARITH_SUBTRACT, 10, 200, 0},
               {QM_ARITH_SUBTRACT, 200, 10, 190},
               {QM_ARITH_MULTIPLY, 16, 16, 255},
               {QM_ARITH_MULTIPLY, 5, 6, 30},
               {QM_ARITH_DIVIDE, 7, 2, 3},
               {QM_ARITH_DIVIDE, 5, 0, 255},
               {QM_ARITH_DIVIDE, 0, 0, 0},
               {QM_ARITH_AND, 12, 10, 8},
               {QM_ARITH_OR, 12, 10, 14},
               {QM_ARITH_XOR, 12, 10, 6},
               {QM_ARITH_ADD_BIASED, 100, 100, 73},
               {QM_ARITH_ADD_BIASED, 1, 1, 0},
               {QM_ARITH_COPY, 1, 2, 2}});
    }
    // Here the bias is 32767: 80000 - 32767 is 47233. The product of 65535 with itself does not
    // fit a signed 32-bit integer, and 256 - 1 borrows across the two bytes.
    check(gray16, false,
          {{QM_ARITH_ADD_BIASED, 40000, 40000, 47233},
           {QM_ARITH_ADD_BIASED, 50000, 50000, 65535},
           {QM_ARITH_MULTIPLY, 65535, 65535, 65535},
           {QM_ARITH_SUBTRACT, 256, 1, 255}});
    // Signed samples are added without a bias. The quotient of -32768 and -1 is one too large and
    // is clamped, -5 by 0 goes to the minimum, and -7 by 2 is cut towards zero.
    check(gray16, true,
          {{QM_ARITH_ADD_BIASED, 100, -300, -200},
           {QM_ARITH_DIVIDE, -32768, -1, 32767},
           {QM_ARITH_DIVIDE, -5, 0, -32768},
           {QM_ARITH_DIVIDE, -7, 2, -3},
           {QM_ARITH_MULTIPLY, -300, 300, -32768}});
}

TEST(Merge, CombinesBitsAtAnyShiftInAnyStorageAndPolarity) {
    // The results for 00, 01, 10 and 11, where 1 is white.
    const std::vector<std::pair<int32_t, std::string>> truth_tables{
        {QM_ARITH_ADD, "0111"},    {QM_ARITH_SUBTRACT, "0010"},   {QM_ARITH_MULTIPLY, "0001"},
        {QM_ARITH_DIVIDE, "1011"}, {QM_ARITH_AND, "0001"},        {QM_ARITH_OR, "0111"},
        {QM_ARITH_XOR, "0110"},    {QM_ARITH_ADD_BIASED, "0111"}, {QM_ARITH_COPY, "0101"}};
    int32_t round = 0;
    for (const auto& entry : truth_tables) {
        // The four bits of the variant choose run lists for the target and for the source, and
        // then a reversed palette for each.
        for (int32_t variant = 0; variant < 16; ++variant, ++round) {
            const form target_form = variant & 1 ? run_lists : form(1);
            const image target = noise_image(130, 4, target_form);
            const image source = noise_image(120, 5, variant & 2 ? run_lists : form(1), 2);
            if (variant & 4) set_palette(target, {0xFFFFFF, 0});
            if (variant & 8) set_palette(source, {0xFFFFFF, 0});
            const pixel_grid a = colors_of(target);
            const pixel_grid b = colors_of(source);
            // The round keeps counting across operations, so offsets and widths go on changing.
            // Round 15 takes source columns 2 to 107 and puts them at column 34, where they would
            // end at 139 and are cut at the target's last column, 129. The area never leaves the
            // source, as its right side is at most 12 + 106.
            const int32_t left = round * 5 % 41;
            const QM_rect area{round % 13, 1, round % 13 + round * 7 % 107, 4};

            ASSERT_OK(QM_IP_merge(target, source, &area, left, 2, entry.first));
            EXPECT_EQ(colors_of(target),
                      with_values(a,
                                  [&](int32_t x, int32_t y) -> uint32_t {
                                      const int32_t u = x - left + area.left;
                                      if (!contains(area, u, y - 1)) return a.at(x, y);
                                      // White has all bits set, so bit 1 of the target colour and
                                      // bit 0 of the source colour form the index into the table:
                                      // white over black reads entry 2. Comparing colours rather
                                      // than pixel values makes the result independent of the
                                      // palettes.
                                      return entry.second[(a.at(x, y) & 2) | (b.at(u, y - 1) & 1)] == '1' ? 0xFFFFFF
                                                                                                          : 0;
                                  }))
                << "operation " << entry.first << ", variant " << variant;
            EXPECT_EQ(target.storage(), target_form.storage);
        }
    }
}

TEST(Merge, IntoItselfReadsTheOldPixels) {
    for (const form kind : {form(1), run_lists, form(8), gray16, form(24)}) {
        const image page = noise_image(21, 9, kind);
        if (kind.bits == 1) set_palette(page, {0xFFFFFF, 0});
        const pixel_grid before = pixels_of(page);
        ASSERT_OK(QM_IP_merge(page, page, nullptr, 3, 2, QM_ARITH_COPY));
        EXPECT_EQ(pixels_of(page), with_values(before,
                                               [&](int32_t x, int32_t y) {
                                                   // Source and target overlap, so a plain copy from
                                                   // the top would read pixels that it had already
                                                   // replaced: (6, 4) needs the old (3, 2), which
                                                   // itself receives (0, 0).
                                                   return x >= 3 && y >= 2 ? before.at(x - 3, y - 2) : before.at(x, y);
                                               }))
            << kind;
    }
}

TEST(Merge, CarriesTheSourceRegionAlong) {
    for (const form kind : {run_lists, form(24)}) {
        // With a region on the source, negative and even extreme offsets are accepted, and
        // whatever misses the target is dropped.
        for (const auto& shift : {std::pair(10, 5), {-6, -3}, {25, 0}, {INT32_MIN, 0}, {0, INT32_MAX}}) {
            const image target = noise_image(30, 12, kind);
            const image source = noise_image(20, 10, kind, 2);
            const pixel_grid before = pixels_of(target);
            const pixel_grid given = pixels_of(source);
            // This mask sticks out of the source on the left and at the bottom, so both borders
            // must limit the copy.
            const random_region region(source, {-4, 1, 18, 20});
            // The target has a region too, which must have no influence on the merge.
            const random_region unused(target, {0, 0, 2, 2});

            ASSERT_OK(QM_IP_merge(target, source, nullptr, shift.first, shift.second, QM_ARITH_COPY));
            EXPECT_EQ(pixels_of(target),
                      with_values(before,
                                  [&](int32_t x, int32_t y) {
                                      // The subtraction needs 64 bits for an offset of INT32_MIN.
                                      // Clamping to -1 and 20, just outside the source, then makes
                                      // the cast lossless without turning a miss into a hit.
                                      const auto u =
                                          static_cast<int32_t>(std::clamp<int64_t>(int64_t{x} - shift.first, -1, 20));
                                      const auto v =
                                          static_cast<int32_t>(std::clamp<int64_t>(int64_t{y} - shift.second, -1, 10));
                                      return contains({0, 0, 19, 9}, u, v) && region.contains(u, v) ? given.at(u, v)
                                                                                                    : before.at(x, y);
                                  }))
                << kind << " by " << shift.first;
        }
    }
}

TEST(Arithmetic, StaysInItsRectangleAndStopsOnRequest) {
    const image target = flat_image(8, 8, 8, 1);
    const image source = noise_image(8, 8, 8);
    const pixel_grid given = pixels_of(source);
    // Clipped to the image, this is columns 0 to 4 and rows 3 to 7, hence the total of 5 in the
    // calls.
    const QM_rect area{-2, 3, 4, 20};
    const progress_log progress(2);
    EXPECT_ERROR(QM_IP_arithmetic_rect(target, source, &area, QM_ARITH_COPY), QM_ERR_INTERRUPTED);
    EXPECT_EQ(progress.calls, (std::vector<progress_log::call>{{0, 5}, {1, 5}}));
    // The second call comes after the second row is written, so rows 3 and 4 stay changed: an
    // interrupted operation is not undone.
    EXPECT_EQ(pixels_of(target), with_values(given, [&](int32_t x, int32_t y) {
                  return contains({0, 3, 4, 4}, x, y) ? given.at(x, y) : 1;
              }));
}

TEST(Arithmetic, RefusesWithoutChanging) {
    const image target = noise_image(8, 8, 8);
    const pixel_grid before = pixels_of(target);
    const image colored = noise_image(8, 8, 8);
    // One palette entry that is not gray is enough to have the image refused, though its depth
    // matches.
    set_palette(colored, {0xFF0000});
    EXPECT_ERROR(QM_IP_arithmetic(target, colored, QM_ARITH_ADD), QM_ERR_BIT_COUNT_UNSUPPORTED);
    EXPECT_ERROR(QM_IP_arithmetic(target, noise_image(8, 8, 24), QM_ARITH_ADD), QM_ERR_BIT_COUNT_UNSUPPORTED);
    EXPECT_ERROR(QM_IP_arithmetic(target, noise_image(8, 7, 8), QM_ARITH_ADD), QM_ERR_SIZES_DIFFER);
    for (const int32_t operation : {0, 9, 11})
        EXPECT_ERROR(QM_IP_arithmetic(target, target, operation), QM_ERR_OUT_OF_LIMITS);
    // Without a region, an offset that lies outside the target is an error. These calls must
    // therefore come before the region below is attached.
    EXPECT_ERROR(QM_IP_merge(target, target, nullptr, 8, 0, QM_ARITH_ADD), QM_ERR_OUT_OF_LIMITS);
    EXPECT_ERROR(QM_IP_merge(target, target, nullptr, 0, -1, QM_ARITH_ADD), QM_ERR_OUT_OF_LIMITS);
    const random_region region(target, {0, 0, 4, 4});
    // The same difference in height has another error code here than in the call without a
    // rectangle above.
    EXPECT_ERROR(QM_IP_arithmetic_rect(target, noise_image(8, 7, 8), nullptr, QM_ARITH_ADD), QM_ERR_INCOMPATIBLE);
    EXPECT_EQ(pixels_of(target), before);

    // Both images have 16 bits and equal sizes, so only the sign of the samples sets them apart.
    const image deep = noise_image(2, 2, gray16);
    ASSERT_OK(QM_image_is_signed_set(deep, 1));
    EXPECT_ERROR(QM_IP_arithmetic(deep, noise_image(2, 2, gray16), QM_ARITH_ADD), QM_ERR_INCOMPATIBLE);
}

}  // namespace
}  // namespace qm::test
