/*
 * Cuts, copies and pastes images that carry a region and checks both the blocks that other
 * programs would find on the clipboard and the images that come back. Pixels are read into a grid
 * before a call, and region.contains() then decides for each pixel whether the old or the new
 * value must appear. The clipboard is shared by the whole system and outlives a test, so the
 * fixture empties it before each one. The tests of failing calls also check that the target keeps
 * its pixels.
 */
#include "clipboard/system_clipboard.hpp"
#include "process/regions.hpp"
#include "support/checks.hpp"

namespace qm::test {
namespace {

constexpr char region_format[] = "Quillmark NRA";

class RegionClipboard : public testing::Test {
protected:
    void SetUp() override { clipboard_clear(); }
};

// available starts at -1, which no test here expects, so a call that reports success without
// writing it fails the comparison.
struct kind_of_paste {
    int32_t available = -1;
    int32_t kind = -1;
    bool operator==(const kind_of_paste&) const = default;
};

// A failed call is only noted, because a fatal gtest check cannot be used in a function that
// returns a value. The caller then compares whatever was filled in.
kind_of_paste paste_kind() {
    kind_of_paste found;
    EXPECT_OK(QM_clipboard_paste_available_ex(&found.available, &found.kind));
    return found;
}

std::ostream& operator<<(std::ostream& out, const kind_of_paste& shown) {
    return out << shown.available << ", " << shown.kind;
}

TEST_F(RegionClipboard, CutTakesThePartUnderTheRegionAndPasteGivesItBack) {
    for (const form kind : {form(4), form(8), form(24)}) {
        const image source = noise_image(20, 16, kind, 5);
        const pixel_grid before = pixels_of(source);
        // Columns -3 to 6 and rows 4 to 12 are covered, so 7 by 9 pixels from (0, 4) lie on the
        // image. The cut below receives only the image, so the region has to be attached to source
        // by now.
        const random_region region(source, {-3, 4, 10, 9});  // partly left of the image
        ASSERT_OK(QM_clipboard_cut(source, nullptr, 7));

        const pixel_grid after = pixels_of(source);
        for (int32_t y = 0; y < 16; ++y) {
            for (int32_t x = 0; x < 20; ++x) {
                EXPECT_EQ(after.at(x, y), region.contains(x, y) ? 0 : before.at(x, y)) << kind << x << ", " << y;
            }
        }
        // The clipboard holds the part of the image and of the mask within the image, aligned.
        EXPECT_EQ(grid_of_DIB(clipboard_get(CF_DIB)), part_of(before, 0, 4, 7, 9)) << kind;
        // The first 3 columns of the region lie left of the image and are dropped from the mask,
        // hence the offset 3 in part_of(). Only the values are compared, not the depth or palette.
        const pixel_grid mask = grid_of_DIB(clipboard_get(format_named(region_format)));
        EXPECT_EQ(mask.values, part_of(region.bits, 3, 0, 7, 9).values) << kind;
        EXPECT_EQ(paste_kind(), (kind_of_paste{1, QM_CLIPBOARD_WITH_REGION}));

        image pasted;
        ASSERT_OK(QM_clipboard_paste(pasted.out()));
        EXPECT_EQ(pixels_of(pasted), part_of(before, 0, 4, 7, 9));
        // Each position starts at a value other than the expected one, so an output left unwritten
        // cannot pass.
        intptr_t enabled = 0, x = -1, y = -1, mask_handle = 0;
        ASSERT_OK(QM_IP_NR_ROI_control_get(pasted, QM_REGION_ENABLED, &enabled));
        ASSERT_OK(QM_IP_NR_ROI_control_get(pasted, QM_REGION_X, &x));
        ASSERT_OK(QM_IP_NR_ROI_control_get(pasted, QM_REGION_Y, &y));
        ASSERT_OK(QM_IP_NR_ROI_control_get(pasted, QM_REGION_MASK, &mask_handle));
        EXPECT_EQ(enabled, 1);
        // The pasted image is already the cut rectangle, so its mask starts at the origin and no
        // longer at (-3, 4).
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        const image pasted_mask(reinterpret_cast<HQUIL>(mask_handle));
        EXPECT_EQ(pixels_of(pasted_mask).values, mask.values);
    }
}

TEST_F(RegionClipboard, AMaskThatCannotBeReadGivesNoImage) {
    byte_vector short_mask = DIB_picture(8, 8, 1).bytes();
    // An 8 by 8 mask of 1 bit has rows of 4 bytes, so this removes the last stored row: 28 of 32
    // bytes remain after the header. The query still reports a region; only the paste itself
    // fails.
    short_mask.resize(short_mask.size() - 4);
    clipboard_put({{CF_DIB, DIB_picture(8, 8, 24).bytes()}, {format_named(region_format), short_mask}});
    EXPECT_EQ(paste_kind(), (kind_of_paste{1, QM_CLIPBOARD_WITH_REGION}));
    image pasted;
    EXPECT_ERROR(QM_clipboard_paste(pasted.out()), QM_ERR_CLIPBOARD_OPEN);
    EXPECT_EQ(HQUIL(pasted), nullptr);
    const image target = noise_image(8, 8, 24);
    const pixel_grid before = pixels_of(target);
    EXPECT_ERROR(QM_clipboard_paste_merge_ex(target, 0, 0), QM_ERR_CLIPBOARD_OPEN);
    EXPECT_EQ(pixels_of(target), before);
}

TEST_F(RegionClipboard, WithoutARegionTheRectangleCounts) {
    const image source = noise_image(8, 8, 8);
    const QM_rect area{1, 1, 3, 2};
    ASSERT_OK(QM_clipboard_copy(source, &area));
    EXPECT_EQ(paste_kind(), (kind_of_paste{1, QM_CLIPBOARD_PLAIN}));
    EXPECT_TRUE(clipboard_get(format_named(region_format)).empty());

    // A region that misses the image, or is no region, does nothing.
    const image mask = noise_image(4, 4, run_lists);
    const QM_NRA_record away{50, 50, mask};
    ASSERT_OK(QM_IP_NR_ROI_mask_associate(source, &away, 1));
    // The clipboard still holds the 3 by 2 copy from above. The cut must succeed, yet change
    // neither the image nor that copy, which the width of 3 shows.
    const pixel_grid before = pixels_of(source);
    ASSERT_OK(QM_clipboard_cut(source, nullptr, 9));
    EXPECT_EQ(pixels_of(source), before);
    EXPECT_EQ(grid_of_DIB(clipboard_get(CF_DIB)).width, 3);

    clipboard_clear();
    EXPECT_EQ(paste_kind(), (kind_of_paste{0, QM_CLIPBOARD_NOTHING}));
    int32_t available = 0;
    // Passing only one of the two pointers is an error, while passing neither is accepted.
    EXPECT_ERROR(QM_clipboard_paste_available_ex(&available, nullptr), QM_ERR_POINTER);
    EXPECT_OK(QM_clipboard_paste_available_ex(nullptr, nullptr));
    EXPECT_ERROR(QM_clipboard_paste_merge_ex(source, 0, 0), QM_ERR_CLIPBOARD_EMPTY);
}

TEST_F(RegionClipboard, PasteMergeChangesOnlyWhatLiesUnderTheMask) {
    const struct {
        form pasted;
        form target;
        int32_t operation;
    } cases[] = {
        {8, 8, 0},  // a colour palette: indices are copied
        {4, 4, 0},
        {24, 24, QM_ARITH_ADD},
        {24, 1, 0},  // diffused to 1 bit first
    };
    for (const auto& each : cases) {
        const image source = noise_image(10, 10, each.pasted, 8);
        const random_region region(source, {2, 3, 6, 5});
        ASSERT_OK(QM_clipboard_copy(source, nullptr));

        const image target = noise_image(12, 12, each.target, 9);
        // Three colours of its own let the test see that the paste neither translates indices nor
        // replaces the palette of the target.
        if (each.target.bits == 8) set_palette(target, {0xFF0000, 0x00FF00, 0x0000FF});
        ASSERT_OK(QM_clipboard_paste_op_set(target, each.operation));
        const pixel_grid before = pixels_of(target);

        // What the merge of the whole paste would give, to compare under the mask.
        image whole;
        ASSERT_OK(QM_image_duplicate(target, whole.out()));
        image part;
        // The crop is 7 by 7 and the region 6 by 5. The spare column and rows do no harm, since
        // full is consulted only under the mask.
        const QM_rect area{2, 3, 7, 7};
        ASSERT_OK(QM_image_duplicate(source, part.out()));
        // The reference needs the plain rectangle, so the region of the duplicate is switched off
        // before cropping and merging.
        ASSERT_OK(QM_IP_NR_ROI_control_set(part, QM_REGION_ENABLED, 0));
        ASSERT_OK(QM_IP_crop(part, &area));
        if (each.target.bits == 1) {
            ASSERT_OK(QM_IP_color_reduce_diffuse(part, 1, 128, nullptr));
        }
        if (each.operation != 0) {
            ASSERT_OK(QM_IP_merge(whole, part, nullptr, 4, 1, each.operation));
        } else {
            // Indices are copied as they are, whatever the palettes.
            const pixel_grid laid = pixels_of(part);
            // The part is laid at column 4, row 1 of a grid 12 wide: its pixel (0, 0) goes to
            // index 12 + 4 = 16.
            pixel_grid overlaid = pixels_of(whole);
            for (int32_t y = 0; y < laid.height; ++y) {
                for (int32_t x = 0; x < laid.width; ++x) overlaid.values[(1 + y) * 12 + 4 + x] = laid.at(x, y);
            }
            ASSERT_OK(QM_image_delete(whole.release()));
            whole = make_image(12, 12, each.target, overlaid.values);
        }
        const pixel_grid full = pixels_of(whole);

        ASSERT_OK(QM_clipboard_paste_merge_ex(target, 4, 1)) << each.pasted;
        const pixel_grid after = pixels_of(target);
        for (int32_t y = 0; y < 12; ++y) {
            for (int32_t x = 0; x < 12; ++x) {
                // Maps a target pixel back to the source: the paste lies at (4, 1) and shows the
                // source from (2, 3), so target (4, 1) asks for source (2, 3).
                const bool inside = region.contains(x - 4 + 2, y - 1 + 3);
                EXPECT_EQ(after.at(x, y), inside ? full.at(x, y) : before.at(x, y))
                    << each.pasted << " into " << each.target << " at " << x << ", " << y;
            }
        }
        EXPECT_EQ(after.palette, before.palette);
    }
}

TEST_F(RegionClipboard, AColorPasteWithARegionIsRefusedByAnEightBitTarget) {
    const image source = noise_image(6, 6, 24);
    const random_region region(source, {1, 1, 4, 4});
    ASSERT_OK(QM_clipboard_copy(source, nullptr));
    const image target = noise_image(8, 8, 8);
    const pixel_grid before = pixels_of(target);
    // The reduction refuses the colour, and the merge then the depths that still differ.
    EXPECT_NE(QM_clipboard_paste_merge_ex(target, 1, 1), 0);
    // Both codes must be there in this order, and the target must stay unchanged although two
    // steps were tried.
    EXPECT_EQ(errors(), (codes{QM_ERR_BIT_COUNT_UNSUPPORTED, QM_ERR_INCOMPATIBLE}));
    EXPECT_EQ(pixels_of(target), before);
}

}  // namespace
}  // namespace qm::test
