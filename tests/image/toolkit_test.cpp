/*
 * Exercises the internal helpers beneath the public calls: bit runs, run lists, rectangles, index
 * maps, resolutions and default tables. Most tests compare a result with a slow pixel-by-pixel
 * equivalent or with numbers worked out by hand. Several also read the error stack, which is
 * shared between calls, so what a helper reports or leaves there is part of its contract.
 */
#include <functional>
#include <random>

#include "image/bits.hpp"
#include "image/default_tables.hpp"
#include "image/display_options.hpp"
#include "image/image.hpp"
#include "image/pixel_row.hpp"
#include "image/rect.hpp"
#include "support/checks.hpp"
#include "support/images.hpp"

namespace qm::test {
namespace {

using indices = std::vector<uint32_t>;

// What an operation does on the way must not clear the errors that it reported before.
TEST(Workers, LeaveTheErrorsOfTheOperationThatCallsThem) {
    const std::pair<const char*, std::function<Status(image_record&)>> steps[] = {
        {"duplicate", [](image_record& image) { return iQM_image_duplicate(image).status(); }},
        {"delete a copy",
         [](image_record& image) {
             // The copy is released from its owner first, so that the explicit delete is the only
             // one.
             iQM_image_delete(*QM_TRY(iQM_image_duplicate(image)).release());
             return Status();
         }},
        {"to packed rows", iQM_IP_convert_runs_to_DIB},
        {"to run lists",
         [](image_record& image) {
             // The subject already has run lists, so it is unpacked first to give the second
             // conversion something to do.
             QM_TRY(iQM_IP_convert_runs_to_DIB(image));
             return iQM_IP_convert_DIB_to_runs(image);
         }},
        {"display table", [](image_record& image) { return gray16_table_get(image).status(); }},
    };
    for (const auto& [name, step] : steps) {
        const image subject = noise_image(9, 4, run_lists);
        // Plants one error before the step. The stack must hold exactly this one afterwards, so a
        // step that clears it fails the test just like a step that adds to it.
        fail(QM_ERR_FAILURE).ignore();
        EXPECT_TRUE(step(*find_image(subject)).ok()) << name;
        EXPECT_EQ(errors(), codes{QM_ERR_FAILURE}) << name;
        QM_error_clear();
    }
}

TEST(Bits, CopyingAndFillingTouchExactlyTheirBits) {
    std::mt19937 random(1);
    for (int32_t trial = 0; trial < 3000; ++trial) {
        const size_t from = random() % 20, to = random() % 20, count = random() % 200;
        byte_vector source((from + count + 7) / 8), copied((to + count + 7) / 8);
        for (byte_vector* row : {&source, &copied})
            std::ranges::generate(*row, [&] { return static_cast<uint8_t>(random()); });
        // All copies start from the same random bytes, so a changed bit outside the range shows up
        // as well as a wrong one inside it.
        byte_vector filled = copied, expected_copy = copied, expected_fill = copied;
        for (size_t i = 0; i < count; ++i) {
            pixel_row<1>(expected_copy).set(to + i, pixel_row<1>(source).get(from + i));
            pixel_row<1>(expected_fill).set(to + i, trial);
        }

        bits_copy(copied, to, source, from, count);
        // Takes a start and an end, whereas bits_copy takes a count. The value is the lowest bit
        // of trial, as in the expected row: trial 6 fills with 0 and trial 7 with 1.
        bits_fill(filled, to, to + count, trial % 2 != 0);
        ASSERT_EQ(copied, expected_copy);
        ASSERT_EQ(filled, expected_fill);
    }
}

TEST(RunsBuilder, DropsEmptyRunsAndWhatPassesTheWidth) {
    runs_builder row = runs_builder::create(10).value();
    // -2 is moved to 0, the second 3 cancels the first, 6 cancels 7 because it does not lie beyond
    // it, and 10 and 12 leave nothing within the width. That leaves changes at 0 and 5. From 5 on
    // the row already has the value that set_from(8, true) asks for, so only column 9 is added.
    for (const int32_t column : {-2, 3, 3, 5, 7, 6, 10, 12}) row.flip_from(column);
    row.set_from(8, true);
    row.set_from(9, false);
    EXPECT_EQ(codes(row.changes().begin(), row.changes().end()), (codes{0, 5, 9}));
}

TEST(PackedRows, RunListsComeBackAfterAFailure) {
    const image subject = noise_image(20, 3, run_lists);
    const pixel_grid expected = pixels_of(subject);
    image_record& record = *find_image(subject);
    const Status outcome =
        with_packed_rows(record, [&] { return record.pixels.has_runs() ? Status() : fail(QM_ERR_INTERRUPTED); });
    EXPECT_EQ(outcome.code(), QM_ERR_INTERRUPTED);
    EXPECT_TRUE(record.pixels.has_runs());
    EXPECT_EQ(pixels_of(subject), expected);
}

TEST(Rectangles, ClippingReportsOnlyWhatLiesLeftOrAbove) {
    rect before{0, 0, 5, 5}, after{30, 30, 40, 40};
    EXPECT_TRUE(rect_clip_to_rect(after, {10, 10, 20, 20}).ok());
    // Each coordinate is moved into the clip rectangle, which leaves an empty rectangle at the
    // nearest corner.
    EXPECT_EQ(after, (rect{20, 20, 20, 20}));
    EXPECT_TRUE(rect_clip_to_rect(before, {10, 10, 20, 20}).failed());
    EXPECT_EQ(before, (rect{10, 10, 10, 10}));
    EXPECT_EQ(errors(), codes(2, QM_ERR_CLIP_RECTANGLE));
}

TEST(Rectangles, IntersectionAndUnionDoNotOverflow) {
    // The first right edge, 5 + INT32_MAX, does not fit 32 bits. Vertically 5 to 7 and 8 to 17 do
    // not meet, so the height is 0 and not negative.
    EXPECT_EQ(rect_intersect({5, 5, INT32_MAX, 2}, {0, 8, 9, 9}), (rect_xywh{5, 8, 4, 0}));
    // The true width exceeds INT32_MAX and is held at that value.
    EXPECT_EQ(rect_union({INT32_MIN, 1, 1, 1}, {5, 5, INT32_MAX, 2}), (rect_xywh{INT32_MIN, 1, INT32_MAX, 6}));
}

TEST(IndexMaps, AreExactAtAnySize) {
    indices map(5), inverse(2);
    scale_index_map_build(2, map, inverse);
    // Entry i is i * 2 / 4 rounded down, so the last entry equals the size itself. The inverse
    // gives the last index for each value: 1 for 0 and 3 for 1.
    EXPECT_EQ(map, (indices{0, 0, 1, 1, 2}));
    EXPECT_EQ(inverse, (indices{1, 3}));

    map.resize(65538);
    inverse.resize(70000);
    scale_index_map_build(70000, map, inverse);
    // 65537 * 70000 is above 2^32, so a product kept in 32 bits would give a wrong last entry.
    EXPECT_EQ(map.back(), 70000U);
    EXPECT_EQ(inverse.back(), 65536U);
}

TEST(Resolution, AReadersHeaderRoundsToPixelsPerMeterAsTheImageDoes) {
    const auto converted = [](uint32_t value, int32_t unit) {
        return DIB_init_resolution(1, 1, 8, 0, {value, 0, 1, 1, unit}).x_resolution;
    };
    // 72 per inch is 2834.6 per meter and becomes 2835. The denominator of 0 counts as 1, and a
    // value in the unknown unit 9 passes unchanged.
    EXPECT_EQ((codes{converted(300, QM_UNIT_INCH), converted(100, QM_UNIT_INCH), converted(72, QM_UNIT_INCH),
                     converted(5, 9)}),
              (codes{11811, 3937, 2835, 5}));
    QM_DIB_resolution_units_set(QM_UNIT_INCH);
    // The setting applies to later headers. 11811 per meter rounds to 300 per inch, but 2999 per
    // 10 inches, which is 299.9, becomes 299.
    EXPECT_EQ((codes{converted(11811, QM_UNIT_METER), converted(2999, QM_UNIT_10_INCHES)}), (codes{300, 299}));
    QM_DIB_resolution_units_set(4);
    EXPECT_EQ(converted(300, QM_UNIT_INCH), 0);
    EXPECT_EQ(errors(), codes{QM_ERR_RESOLUTION_MODE});
}

TEST(DefaultTables, PalettesHaveTheirKnownColours) {
    EXPECT_EQ(default_palette_16[6], (palette_entry{0, 128, 128, 0}));
    EXPECT_EQ(default_palette_16[9], (palette_entry{255, 0, 0, 0}));
    // The index holds fields of 3, 3 and 2 bits, and the entry lists them from the lowest up: 1 *
    // 255 / 3 = 85, 5 * 255 / 7 = 182 and 3 * 255 / 7 = 109.
    EXPECT_EQ(default_palette_256[0b011'101'01], (palette_entry{85, 182, 109, 0}));
}

}  // namespace
}  // namespace qm::test
