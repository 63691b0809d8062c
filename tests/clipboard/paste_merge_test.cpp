/*
 * Checks what merging the clipboard into an existing image does to that image. The expected result
 * is worked out on duplicates, by converting the paste with the library's own color functions and
 * then merging or laying it over, and is compared with one call of the paste. Further tests cover
 * the meaning of 1-bit pixels, refused calls and failing allocations, after which the target must
 * be unchanged.
 */
#include "clipboard/system_clipboard.hpp"
#include "support/checks.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

class PasteMerge : public testing::Test {
protected:
    void SetUp() override { clipboard_clear(); }
};

image duplicate_of(HQUIL source) {
    image copy;
    // EXPECT is used because the ASSERT macros return without a value and so can't stand in a
    // function that returns an image.
    EXPECT_OK(QM_image_duplicate(source, copy.out()));
    return copy;
}

using preparation = std::function<void(HQUIL made, HQUIL target)>;

/// What the target should become: `pasted`, made ready by `prepare`, merged by the operation or, for 0, its indices
/// laid over the target's.
pixel_grid merged(HQUIL target, HQUIL pasted, int32_t x, int32_t y, int32_t operation, const preparation& prepare) {
    // Both images are duplicated because the real paste runs on the target afterwards and must
    // find it untouched.
    const image into = duplicate_of(target);
    const image from = duplicate_of(pasted);
    // Gets the original target to look at, as one conversion needs its palette; the duplicate of
    // the paste is what it changes.
    prepare(from, target);
    if (operation != 0) {
        EXPECT_OK(QM_IP_merge(into, from, nullptr, x, y, operation));
        return pixels_of(into);
    }
    pixel_grid expected = pixels_of(into);
    const pixel_grid laid = pixels_of(from);
    // Stops at the bottom and right edges. A 9 x 8 paste at (5, 5) in a 12 x 10 target lays down 7
    // columns and 5 rows. Negative positions aren't handled here.
    for (int32_t row = 0; row < laid.height && y + row < expected.height; ++row) {
        for (int32_t column = 0; column < laid.width && x + column < expected.width; ++column) {
            expected.values[(y + row) * expected.width + x + column] = laid.at(column, row);
        }
    }
    return expected;
}

TEST_F(PasteMerge, ThePasteIsBroughtToTheTargetsDepthAndCutToFit) {
    const preparation diffuse_to_1 = [](HQUIL made, HQUIL) {
        EXPECT_OK(QM_IP_color_reduce_diffuse(made, 1, 128, nullptr));
    };
    const preparation no_change = [](HQUIL, HQUIL) {};
    const struct {
        form pasted;
        form target;
        int32_t operation;
        preparation prepare;
    } cases[] = {
        {24, 1, 0, diffuse_to_1},
        {24, run_lists, 0, diffuse_to_1},
        {8, 4, 0,
         [](HQUIL made, HQUIL target) {
             // Reducing to the target's own palette makes the indices mean the same colors in both
             // images, so they can be laid over directly.
             EXPECT_OK(QM_IP_color_reduce_diffuse(made, 4, 128, QPb_palette_pointer_get(target)));
         }},
        {1, 4, 0, [](HQUIL made, HQUIL) { EXPECT_OK(QM_IP_color_promote(made, QM_PROMOTE_TO_4)); }},
        {4, 24, 0, [](HQUIL made, HQUIL) { EXPECT_OK(QM_IP_color_promote(made, QM_PROMOTE_TO_24)); }},
        {4, 8, 0, [](HQUIL made, HQUIL) { EXPECT_OK(QM_IP_color_promote(made, QM_PROMOTE_TO_8)); }},
        {24, 24, QM_ARITH_SUBTRACT, no_change},
        {8, 8, QM_ARITH_ADD, no_change},
    };
    for (const auto& each : cases) {
        const image target = noise_image(12, 10, each.target, 3);
        const image pasted = noise_image(9, 8, each.pasted, 4);
        ASSERT_OK(QM_clipboard_copy(pasted, nullptr));
        ASSERT_OK(QM_clipboard_paste_op_set(target, each.operation));
        // Has to come before the paste, which overwrites the target this is computed from.
        const pixel_grid expected = merged(target, pasted, 5, 5, each.operation, each.prepare);
        ASSERT_OK(QM_clipboard_paste_merge(target, 5, 5));
        EXPECT_EQ(pixels_of(target), expected) << each.pasted << " into " << each.target;
        EXPECT_EQ(target.storage(), each.target.storage);
    }
}

TEST_F(PasteMerge, CopiesIndicesWithTheirMeaningForOneBit) {
    // A 1-bit target whose palette runs from white to black takes a paste without turning it into its negative.
    const image target = make_image(8, 2, 1, [](int32_t, int32_t) { return 0; });
    // Index 0 is now white and 1 black, so copying the indices unchanged would show the paste
    // inverted.
    set_palette(target, {0xFFFFFF, 0x000000});
    const image pasted = make_image(4, 1, 1, {0, 1, 1, 0});
    ASSERT_OK(QM_clipboard_copy(pasted, nullptr));
    ASSERT_OK(QM_clipboard_paste_merge(target, 2, 1));
    const pixel_grid shown = colors_of(target);
    // Compares colors, not indices, since the indices may differ while the picture is right.
    EXPECT_EQ(part_of(shown, 2, 1, 4, 1).values, colors_of(pasted).values);
    EXPECT_EQ(shown.at(1, 1), 0xFFFFFFu);

    // Into 8 bits, the 1-pixels become 255.
    const image eight = make_image(6, 1, 8, [](int32_t, int32_t) { return 7; });
    // The clipboard still holds the four 1-bit pixels. At column 1 they cover columns 1 to 4, so
    // the 7 at both ends stays.
    ASSERT_OK(QM_clipboard_paste_merge(eight, 1, 0));
    EXPECT_EQ(pixels_of(eight).values, (std::vector<uint32_t>{7, 0, 255, 255, 0, 7}));
}

TEST_F(PasteMerge, RefusalsChangeNothing) {
    const image colors = noise_image(4, 4, 24);
    const image plain16 = noise_image(6, 6, 16);
    const image eight = noise_image(6, 6, 8);
    const image deep = noise_image(6, 6, 24);
    // A 24-bit paste into 8 bits is refused at (0, 0) for its depth but at (-1, 0) for its
    // position, so the position is judged first. In the 6 x 6 image of equal depth, column 6 is
    // the first one outside.
    const struct {
        HQUIL target;
        int32_t x, y;
        int32_t code;
    } cases[] = {
        {plain16, 0, 0, QM_ERR_BIT_COUNT_UNSUPPORTED},
        {eight, 0, 0, QM_ERR_BIT_COUNT_UNSUPPORTED},
        {eight, -1, 0, QM_ERR_OUT_OF_LIMITS},
        {eight, 0, -3, QM_ERR_OUT_OF_LIMITS},
        {deep, 6, 0, QM_ERR_OUT_OF_LIMITS},
    };
    ASSERT_OK(QM_clipboard_copy(colors, nullptr));
    for (const auto& each : cases) {
        const pixel_grid before = pixels_of(each.target);
        EXPECT_ERROR(QM_clipboard_paste_merge(each.target, each.x, each.y), each.code);
        EXPECT_EQ(pixels_of(each.target), before);
    }
}

TEST_F(PasteMerge, MemoryRunningOutChangesNothing) {
    const image pasted = noise_image(300, 200, 24);
    ASSERT_OK(QM_clipboard_copy(pasted, nullptr));
    // Merging 24-bit pixels into run lists involves a change of depth and of storage, so a failure
    // partway could leave the target half converted.
    const image target = noise_image(320, 240, run_lists);
    const pixel_grid before = pixels_of(target);
    for_each_allocation_failure([&] { return QM_clipboard_paste_merge(target, 10, 20); },
                                [&] { EXPECT_EQ(pixels_of(target), before); });
    EXPECT_EQ(target.storage(), uint32_t{QM_STORAGE_RUNS});

    const image cut = noise_image(320, 240, run_lists, 2);
    const pixel_grid uncut = pixels_of(cut);
    // Lies wholly inside the image and covers 296 x 196 pixels, so a fill that had begun before
    // the failure would show in the comparison.
    const QM_rect area{5, 5, 300, 200};
    for_each_allocation_failure([&] { return QM_clipboard_cut(cut, &area, 1); },
                                [&] { EXPECT_EQ(pixels_of(cut), uncut); });
    EXPECT_EQ(cut.storage(), uint32_t{QM_STORAGE_RUNS});
}

}  // namespace
}  // namespace qm::test
