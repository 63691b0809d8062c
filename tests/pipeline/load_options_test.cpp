/*
 * Sets the load options for rectangle, size and colour reduction, then saves images in a sample
 * module's format and loads them back to see what the options did. The options are set through
 * global calls rather than passed along, so each holds for the loads that follow it until it is
 * set again. Expected pixels are worked out from the source image, and some tests also require all
 * forms of loading to agree.
 */
#include "support/formats.hpp"
#include "support/modules.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

/// The module's format keeps every depth and alpha, and delivers the top row first.
class LoadOptions : public testing::Test {
protected:
    static image reloaded(HQUIL source) { return load_bytes(save_bytes(source, sample_format)); }

    // Supplies the sample format for as long as the fixture lives, since saving and loading both
    // depend on it.
    loaded_module module_{{.features = {sample_feature()}}};
};

TEST_F(LoadOptions, CutAndScaleEveryDepthAndTheAlpha) {
    // The arguments are left, top, width and height. The rectangle sticks out of the 17 by 9 image
    // and is moved inside at full size: left becomes 17 - 6 = 11 and top becomes 0.
    QM_load_rect_set(15, -2, 6, 4);
    QM_load_size_set(3, 8);
    for (const form& stored : every_form) {
        const image source = noise_image(17, 9, stored);
        HQUIL alpha = noise_image(17, 9, 8, 2).release();
        QM_image_alpha_set(source, alpha);
        const auto expected = [](HQUIL whole, const form& kind) {
            const pixel_grid all = pixels_of(whole);
            // Six columns shrink to three, so columns 11, 13 and 15 are kept; four rows grow to
            // eight, so each appears twice.
            return pixels_of(make_image(3, 8, kind, [&](int32_t x, int32_t y) { return all.at(11 + 2 * x, y / 2); }));
        };

        const image picture = reloaded(source);
        HQUIL loaded_alpha = nullptr;
        QM_image_alpha_get(picture, &loaded_alpha);
        EXPECT_EQ(pixels_of(picture), expected(source, stored)) << stored;
        EXPECT_EQ(pixels_of(loaded_alpha), expected(alpha, 8));
        expect_every_load_form_agrees(save_bytes(source, sample_format));
    }
}

TEST_F(LoadOptions, FillEveryTargetRow) {
    const image source = make_image(1, 10, 8, [](int32_t, int32_t y) { return y + 1; });
    // Shrinking 10 rows to 5 keeps every second one; growing to 11 repeats the last, so no target
    // row is left unfilled.
    const std::pair<int32_t, values> examples[] = {
        {1, {1}}, {5, {1, 3, 5, 7, 9}}, {11, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10}}};
    for (const auto& [height, expected] : examples) {
        QM_load_size_set(1, height);
        EXPECT_EQ(pixels_of(reloaded(source)).values, expected);
    }

    const byte_vector file = save_bytes(source, sample_format);
    QM_load_size_set(1, 5);
    const progress_log stopping(3);
    EXPECT_EQ(load_errors(file), codes{QM_ERR_INTERRUPTED});
    // The total is the 5 target rows and not the 10 source rows, and the same count may be
    // reported twice. The third call stops the load.
    EXPECT_EQ(stopping.calls, (std::vector<progress_log::call>{{4, 5}, {4, 5}, {3, 5}}));
}

TEST_F(LoadOptions, HalfASizeOrRectangleIsNone) {
    // One zero or negative extent is enough to switch off the whole size or rectangle.
    QM_load_size_set(0, 3);
    QM_load_rect_set(1, 1, 2, -1);
    const image source = noise_image(5, 4, 4);
    EXPECT_EQ(pixels_of(reloaded(source)), pixels_of(source));
}

TEST_F(LoadOptions, ReduceByTheThresholdsOfTheRow) {
    // The thresholds of this row begin 4, 128, 32, 160, and for 256 colours 0, 16, 4, 20. The grey of the colour is 99.
    constexpr uint32_t color = 0xC43F1E;
    struct example {
        int32_t mode, bits;
        values expected;
    };
    // In 16 colours red 196 passes all four thresholds, green 63 the first and third, and blue 30
    // the first, which sets the bits 4, 2 and 1. The 256-colour values fit three bits of red,
    // three of green and two of blue after subtracting the threshold: red 196 gives 6 and 0xC4,
    // while 196 - 16 = 180 gives 5 and 0xA4.
    const example examples[] = {{QM_LOAD_COLORS_2, 1, {1, 1, 1, 0}},
                                {QM_LOAD_COLORS_16, 4, {15, 4, 14, 4}},
                                {QM_LOAD_COLORS_256, 8, {0xC4, 0xA4, 0xC4, 0xA4}},
                                {QM_LOAD_COLORS_GRAY, 8, values(4, 99)}};
    const image indexed = make_image(4, 1, 8, values(4, 0));
    set_palette(indexed, {color});
    const image direct = make_image(4, 1, 24, values(4, color));
    // These inks give the same colour: from the low byte up they are 49, 182, 215 and black 10,
    // and 255 - 49 - 10 = 196, 255 - 182 - 10 = 63, 255 - 215 - 10 = 30.
    const image inks = make_image(4, 1, cmyk, values(4, 0x0AD7B631));

    for (const auto& [mode, bits, expected] : examples) {
        QM_load_color_reduction_set(mode);
        for (const image* source : {&indexed, &direct, &inks}) {
            const pixel_grid result = pixels_of(reloaded(*source));
            // An image with 8-bit indexes already fits 256 colours, so its index 0 is kept and not
            // dithered.
            const bool stays = source == &indexed && mode == QM_LOAD_COLORS_256;
            EXPECT_EQ(result.bits, bits);
            EXPECT_EQ(result.values, stays ? values(4, 0) : expected) << "mode " << mode << " from " << source->bits();
            expect_every_load_form_agrees(save_bytes(*source, sample_format));
        }
    }
    // The grey reduction from the last example is still set here.
    EXPECT_EQ(load_bytes(save_bytes(inks, QM_FORMAT_BMP)).storage(), uint32_t{QM_STORAGE_PLAIN});
}

TEST_F(LoadOptions, SixteenBitsBecomeGreyOrStay) {
    const image source = make_image(1, 1, gray16, values{0x1234});
    QM_load_color_reduction_set(QM_LOAD_COLORS_16);
    EXPECT_EQ(pixels_of(reloaded(source)), pixels_of(source));
    QM_load_color_reduction_set(QM_LOAD_COLORS_GRAY);
    // Grey keeps the high byte: 0x1234 becomes 0x12 in each channel.
    EXPECT_EQ(colors_of(reloaded(source)).values, values{0x121212});
}

}  // namespace
}  // namespace qm::test
