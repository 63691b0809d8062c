/*
 * Checks how display settings are stored per image and group: what a new group starts with, how
 * input is clipped or refused, and what is read back. Most tests set a value through one function
 * and read it through its counterpart, so that a wrong store and a wrong result code are both
 * noticed. A group is filled at its first use, even if that use only reads, so the order of calls
 * within a test matters. Errors pile up on a common stack, and a setter's result counts earlier
 * records too, which is why expected failures empty the stack again.
 */
#include <cmath>
#include <tuple>

#include "display/pictures.hpp"

namespace qm::test {
namespace {

class DisplaySettings : public DisplayTest {
protected:
    image shown = noise_image(100, 50, 8);

    int32_t orientation_of(uint32_t group) {
        // Starts at 0, which is no valid orientation, so a read that wrote nothing would be
        // noticed.
        int32_t orientation = 0;
        QM_dspl_orientation_get(shown, group, &orientation);
        return orientation;
    }
};

TEST_F(DisplaySettings, GroupTakesTheImagesAttributesAtItsFirstUse) {
    const QM_color key{1, 2, 3};
    QM_image_orientation_set(shown, 6);
    QM_display_transparent_set(shown, &key, 1);
    uint32_t flags = 0;
    QM_color color{};
    // This read is the first use of group 7. It copies all attributes at once, including the
    // orientation that is checked further down.
    EXPECT_OK(QM_dspl_transparency_get(shown, 7, &flags, &color, nullptr, nullptr, nullptr));
    EXPECT_EQ(flags, QM_TRANSPARENT_COLOR);
    // The third member of QM_color is red, so the key {1, 2, 3} has red 3.
    EXPECT_EQ(color.red, 3);

    QM_image_orientation_set(shown, 2);
    // The group keeps its copy when the image changes. Only the reset makes it take the image's
    // attributes afresh.
    EXPECT_EQ(orientation_of(7), 6);
    EXPECT_OK(QM_dspl_grp_reset(shown, 7));
    EXPECT_EQ(orientation_of(7), 2);
}

TEST_F(DisplaySettings, SpecialGroups) {
    // Starting at 9 shows that the 0 read back was really written.
    uint32_t antialiasing = 9, background = 9, free_group = 0;
    int32_t threshold = 0;
    QM_color fill{};
    QM_dspl_antialias_get(shown, 4, &antialiasing, &threshold);
    QM_dspl_background_get(shown, 4, &background, &fill, nullptr);
    EXPECT_EQ(std::tuple(antialiasing, threshold, background), std::tuple(0U, 50, 3U)) << "an ordinary group";
    EXPECT_EQ(std::tuple(fill.red, fill.green, fill.blue), std::tuple(127, 127, 127));

    QM_dspl_antialias_get(shown, QM_GROUP_ANTIALIASED, &antialiasing, nullptr);
    QM_dspl_background_get(shown, QM_GROUP_ANTIALIASED, &background, nullptr, nullptr);
    EXPECT_EQ(antialiasing, QM_ANTIALIAS_GRAY);
    EXPECT_EQ(background, QM_BACKGROUND_NONE);

    // The defaults go to group 0 and the change to group 1.
    EXPECT_OK(QM_dspl_orientation_set(shown, QM_GROUP_THREAD, 3));
    EXPECT_OK(QM_dspl_free_grp_id_get(shown, 0, &free_group));
    // Groups 0 and 1 are now in use, so 2 is the lowest free number, although group 4 has been
    // used as well.
    EXPECT_EQ(free_group, 2U);
    EXPECT_EQ(orientation_of(1), 3);
    EXPECT_EQ(orientation_of(QM_GROUP_THREAD), 1);
}

TEST_F(DisplaySettings, InvalidImageIsReportedOnTopOfEarlierErrors) {
    QM_dspl_grp_reset(nullptr, 0);
    QM_dspl_ROP_get(nullptr, 0, nullptr);
    QM_dspl_palette_set(nullptr, 0, 0, nullptr);
    // Four calls receive a null image, yet the stack ends with three records. The last call
    // returns that number.
    EXPECT_EQ(QM_dspl_zoom_set(nullptr, 0, 0, 1, 1), 3);
    std::vector<int32_t> tags;
    for (const stack_record& record : stack_records()) tags.push_back(record.second);
    EXPECT_EQ(errors(), codes(3, QM_ERR_DISPLAY_IMAGE));
    EXPECT_EQ(tags, (std::vector{1000, 33, 14}));
}

TEST_F(DisplaySettings, LayoutTakesEachValidPart) {
    const QM_rect_xywh overhanging{90, -5, 20, 20}, outside{100, 0, 5, 5};
    QM_rect_xywh source{};
    uint32_t fit = 9, alignment = 0;
    double aspect = 0;
    // One invalid part does not hold up the others: fit 5 is refused and the old fit stays, while
    // rectangle, alignment and aspect are taken.
    EXPECT_DISPLAY_ERROR(QM_dspl_layout_set(shown, 0, 0x99, &overhanging, nullptr, nullptr, 5, 0x22, 0, 0.66666),
                         QM_ERR_OPTION);
    // All four parts are invalid, and each adds its own error. The rectangle starts at column 100,
    // just past the last one.
    EXPECT_EQ(QM_dspl_layout_set(shown, 0, 0xB1, &outside, nullptr, nullptr, 0, 0x13, 2, NAN), 4);
    QM_dspl_layout_get(shown, 0, &source, nullptr, nullptr, &fit, &alignment, nullptr, &aspect);
    // Clipped to the 100 x 50 image: columns 90 to 109 end at 99, and rows -5 to 14 begin at 0.
    EXPECT_EQ(box_of(source), (box{90, 0, 10, 15}));
    EXPECT_EQ(fit, QM_FIT_WHOLE);
    EXPECT_EQ(alignment, 0x22U);
    // Cut after four decimals, not rounded, which would give 0.6667.
    EXPECT_EQ(aspect, 0.6666);

    // A null rectangle whose flag is set selects the whole image again.
    QM_dspl_layout_set(shown, 0, QM_LAYOUT_IMAGE_RECT, nullptr, nullptr, nullptr, 0, 0, 0, 0);
    QM_dspl_layout_get(shown, 0, &source, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(box_of(source), (box{0, 0, 100, 50}));
}

TEST_F(DisplaySettings, RefusedValuesChangeNothing) {
    // Unknown bits are dropped without an error: 0x701 is read back as 0x301, and 0x302 in the
    // next call as 0x102.
    EXPECT_OK(QM_dspl_dithering_set(shown, 0, 0x701));
    EXPECT_OK(QM_dspl_antialias_set(shown, 0, 0x302, 30));
    EXPECT_DISPLAY_ERROR(QM_dspl_dithering_set(shown, 0, 5), QM_ERR_DISPLAY_SETTING);
    // The threshold of 60 would be valid by itself, but the refused mode keeps it out as well, so
    // 30 remains.
    EXPECT_DISPLAY_ERROR(QM_dspl_antialias_set(shown, 0, 4, 60), QM_ERR_DISPLAY_SETTING);
    EXPECT_DISPLAY_ERROR(QM_dspl_antialias_set(shown, 0, 1, 101), QM_ERR_DISPLAY_SETTING);
    EXPECT_DISPLAY_ERROR(QM_dspl_palette_set(shown, 0, 3, nullptr), QM_ERR_DISPLAY_SETTING);
    EXPECT_DISPLAY_ERROR(QM_dspl_orientation_set(shown, 0, 9), QM_ERR_DISPLAY_ORIENTATION);
    EXPECT_DISPLAY_ERROR(QM_dspl_zoom_set(shown, 0, 2, 1, 1), QM_ERR_OPTION);

    uint32_t dithering = 0, antialiasing = 0;
    int32_t threshold = 0;
    QM_dspl_dithering_get(shown, 0, &dithering);
    QM_dspl_antialias_get(shown, 0, &antialiasing, &threshold);
    EXPECT_EQ(dithering, 0x301U);
    EXPECT_EQ(antialiasing, 0x102U);
    EXPECT_EQ(threshold, 30);
    EXPECT_EQ(orientation_of(0), 1);
}

TEST_F(DisplaySettings, MaskNeedsAnImageAndPixelsOfIt) {
    const image mask = noise_image(20, 10, 1);
    const QM_rect_xywh overhanging{15, 5, 20, 20}, outside{20, 0, 5, 5};
    uint32_t flags = 0;
    QM_rect_xywh used{};
    QM_dspl_transparency_set(shown, 0, 0x31, nullptr, mask, &overhanging, nullptr);
    QM_dspl_transparency_get(shown, 0, &flags, nullptr, nullptr, &used, nullptr);
    EXPECT_EQ(flags, 0x31U);
    // First a real mask with an area just outside its 20 columns, then no mask at all. Both clear
    // the bit 0x10 and keep the area of the earlier mask, which was clipped from 20 x 20 to 5 x 5.
    for (HQUIL unusable : {HQUIL{mask}, HQUIL{}}) {
        QM_dspl_transparency_set(shown, 0, 0x31, nullptr, unusable, &outside, nullptr);
        QM_dspl_transparency_get(shown, 0, &flags, nullptr, nullptr, &used, nullptr);
        EXPECT_EQ(flags, 0x21U);
        EXPECT_EQ(box_of(used), (box{15, 5, 5, 5}));
    }
}

TEST_F(DisplaySettings, GammaTables) {
    const struct {
        double slope, offset, gamma;
        int32_t index, value;
    } cases[] = {{1, 0, 1, 77, 77},   {-1, 0, 1, 77, 178},   {1, 0, 0.5, 64, 127},
                 {2, 0, 1, 200, 255}, {1, -100, 0.5, 10, 0}, {1, -100, 2, 0, 39}};
    uint8_t red[256], green[256];
    for (const auto& c : cases) {
        EXPECT_OK(QM_dspl_gamma_correction_LUT_build(c.slope, c.offset, c.gamma, red));
        EXPECT_EQ(red[c.index], c.value) << c.slope << ' ' << c.offset << ' ' << c.gamma;
    }
    EXPECT_DISPLAY_ERROR(QM_dspl_gamma_correction_set(shown, 0, 7, 1, 0, -1), QM_ERR_OUT_OF_LIMITS);

    set_negative(shown);
    // A null table restores the identity for green alone, so red stays negative with 255 - 5 =
    // 250.
    EXPECT_OK(QM_dspl_LUT_set(shown, 0, QM_DISPLAY_LUT_GREEN, nullptr, nullptr, nullptr));
    EXPECT_OK(QM_dspl_LUT_get(shown, 0, red, green, nullptr));
    EXPECT_EQ(red[5], 250);
    EXPECT_EQ(green[5], 5);
}

}  // namespace
}  // namespace qm::test
