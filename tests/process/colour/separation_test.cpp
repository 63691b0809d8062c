/*
 * Splits colour images into one grey image per channel, joins the channels again and compares the
 * outcome with expected levels, with the source or with a conversion in place. A channel_set holds
 * up to four channel images and passes them to both directions in the same order, so what
 * separate() fills, combine() can use at once. Later tests cover who owns the output handles, and
 * which errors leave images and outputs as they were.
 */
#include <array>

#include "support/checks.hpp"
#include "support/images.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

// Slots that a colour space does not need stay empty, as the fourth does after a fresh RGB
// separation.
struct channel_set {
    int32_t separate(HQUIL source, uint32_t space) {
        return QM_IP_color_separate(source, images[0].out(), images[1].out(), images[2].out(), images[3].out(), space);
    }

    int32_t combine(image& result, uint32_t space, uint32_t result_space = QM_COLOR_SPACE_RGB) const {
        return QM_IP_color_combine_ex(result.out(), images[0], images[1], images[2], images[3], space, result_space);
    }

    // Empty slots are skipped, so the length of the result also tells how many channels were made,
    // and a failed separation gives an empty list.
    values first_pixels() const {
        values found;
        for (const image& channel : images) {
            if (channel) found.push_back(pixels_of(channel).at(0, 0));
        }
        return found;
    }

    std::array<image, 4> images;
};

TEST(Separation, GivesTheChannelsOfEachSpaceInOrderAndCombinesThemAgain) {
    // The source has red 100, green 120 and blue 200. CMY is 255 minus each. CMYK first takes out
    // black, 255 - 200 = 55, then scales the rest: cyan (155 - 55) * 255 / 200 = 127.5, stored as
    // 128. HSI starts with the mean, 420 / 3 = 140. The tolerance is the largest channel error
    // allowed after the round trip, as whole levels lose fractions in most of these spaces.
    const struct {
        uint32_t space;
        values channels;
        int32_t tolerance;
    } cases[] = {
        {QM_COLOR_SPACE_RGB, {100, 120, 200}, 0},    {QM_COLOR_SPACE_HSI, {140, 252, 73}, 20},
        {QM_COLOR_SPACE_HLS, {161, 150, 121}, 3},    {QM_COLOR_SPACE_LAB, {190, 129, 112}, 4},
        {QM_COLOR_SPACE_YIQ, {122, 96, 146}, 12},    {QM_COLOR_SPACE_CMY, {155, 135, 55}, 0},
        {QM_COLOR_SPACE_CMYK, {128, 102, 0, 55}, 1}, {QM_COLOR_SPACE_YCRCB, {123, 112, 171}, 3},
        {QM_COLOR_SPACE_YCBCR, {122, 171, 113}, 3},
    };
    const image source = make_image(1, 1, 24, values{0x6478C8});
    for (const auto& [space, expected, tolerance] : cases) {
        channel_set channels;
        ASSERT_OK(channels.separate(source, space));
        EXPECT_EQ(channels.first_pixels(), expected) << space;
        image combined;
        ASSERT_OK(channels.combine(combined, space));
        EXPECT_LE(largest_difference(pixels_of(combined), pixels_of(source)), tolerance) << space;
    }

    // A grey takes black ink alone, and all of it once almost no light is left.
    const std::pair<uint32_t, values> greys[] = {
        {0x030303, {0, 0, 0, 252}}, {0x020202, {0, 0, 0, 255}}, {0, {0, 0, 0, 255}}, {0xFFFFFF, {0, 0, 0, 0}}};
    for (const auto& [gray, inks] : greys) {
        channel_set channels;
        ASSERT_OK(channels.separate(make_image(1, 1, 24, values{gray}), QM_COLOR_SPACE_CMYK));
        EXPECT_EQ(channels.first_pixels(), inks) << gray;
    }

    channel_set without_hue;
    ASSERT_OK(without_hue.separate(make_image(1, 1, 24, values{0x646464}), QM_COLOR_SPACE_HSI));
    // Equal channels have no hue or saturation, and both must come out as 0.
    EXPECT_EQ(without_hue.first_pixels(), (values{100, 0, 0}));

    image gray;
    image copy;
    // Luminance is a single channel, so the other outputs may be null. Its level, 0x7A = 122,
    // equals the first YIQ channel above.
    ASSERT_OK(QM_IP_color_separate(source, gray.out(), nullptr, nullptr, nullptr, QM_COLOR_SPACE_LUMINANCE));
    EXPECT_EQ(colors_of(gray).values, values{0x7A7A7A});
    ASSERT_OK(QM_IP_color_combine(copy.out(), gray, nullptr, nullptr, nullptr, QM_COLOR_SPACE_LUMINANCE));
    EXPECT_EQ(pixels_of(copy), pixels_of(gray));
}

TEST(Separation, KeepsStoredInksAndAgreesWithTheConversionInPlace) {
    const image source = noise_image(7, 5, cmyk);
    channel_set channels;
    image combined;
    ASSERT_OK(channels.separate(source, QM_COLOR_SPACE_CMYK));
    ASSERT_OK(channels.combine(combined, QM_COLOR_SPACE_CMYK, QM_COLOR_SPACE_CMYK));
    // Equality is exact because the inks are passed on as stored, without a detour through RGB.
    EXPECT_EQ(pixels_of(combined), pixels_of(source));

    ASSERT_OK(channels.separate(source, QM_COLOR_SPACE_RGB));
    // RGB has to come first. It turns the source into RGB, so the second round derives new inks
    // from RGB on both sides instead of comparing with the inks the source began with.
    for (const uint32_t space : {QM_COLOR_SPACE_RGB, QM_COLOR_SPACE_CMYK}) {
        ASSERT_OK(channels.combine(combined, QM_COLOR_SPACE_RGB, space));
        ASSERT_OK(QM_IP_color_convert(source, space));
        EXPECT_EQ(pixels_of(combined), pixels_of(source));
    }
    EXPECT_EQ(source.storage(), QM_STORAGE_CMYK);
}

TEST(Separation, DeletesWhatTheOutputsHeldEvenTheSource) {
    const pixel_grid expected = pixels_of(noise_image(7, 5, 24));
    // The first two handles are released and so belong to this test. The third comes from a
    // temporary image that ends with this statement, so it is a stale handle lying in an output.
    std::array<HQUIL, 3> handles{noise_image(7, 5, 24).release(), noise_image(1, 1, 8).release(),
                                 HQUIL(noise_image(1, 1, 8))};
    const std::array<HQUIL, 3> before = handles;
    // RGB needs three outputs. The missing one must be noticed before any handle is replaced or
    // deleted.
    EXPECT_ERROR(QM_IP_color_separate(handles[0], &handles[0], &handles[1], nullptr, nullptr, 0), QM_ERR_POINTER);
    EXPECT_EQ(handles, before);

    // The source is also the first output, so it may be deleted only after its pixels have been
    // read.
    ASSERT_OK(QM_IP_color_separate(handles[0], &handles[0], &handles[1], &handles[2], nullptr, QM_COLOR_SPACE_RGB));
    EXPECT_FALSE(QM_image_is_valid(before[0]) || QM_image_is_valid(before[1]));
    // Wraps the new handles in image objects, which take over their ownership.
    const channel_set channels{{image(handles[0]), image(handles[1]), image(handles[2])}};
    image combined;
    ASSERT_OK(channels.combine(combined, QM_COLOR_SPACE_RGB));
    EXPECT_EQ(pixels_of(combined), expected);
}

TEST(Separation, Refusals) {
    channel_set channels;
    const image source = noise_image(40, 30, 24);
    EXPECT_ERROR(channels.separate(source, 10), QM_ERR_COLOR_SPACE);
    EXPECT_ERROR(channels.separate(nullptr, 0), QM_ERR_HEADER_INVALID);
    EXPECT_ERROR(channels.separate(noise_image(1, 1, 8), 0), QM_ERR_BIT_COUNT_UNSUPPORTED);
    // After each failed allocation no half-finished set of channels may remain. The tests below go
    // on with the three channels of the run that succeeds.
    for_each_allocation_failure([&] { return channels.separate(source, QM_COLOR_SPACE_RGB); },
                                [&] { EXPECT_EQ(channels.first_pixels(), values{}); });

    image result;
    // Only three slots are filled, and CMYK needs the fourth.
    EXPECT_ERROR(channels.combine(result, QM_COLOR_SPACE_CMYK), QM_ERR_POINTER);
    EXPECT_EQ(channels.combine(result, 0, QM_COLOR_SPACE_HLS), QM_ERR_OPTION);
    ASSERT_OK(QM_color_space_level_set(QM_COLOR_SPACE_CMYK, QM_COLOR_LEVEL_CONVERTED));
    EXPECT_EQ(channels.combine(result, 0, QM_COLOR_SPACE_CMYK), QM_ERR_PLATFORM);
    // The level is a library-wide setting, so it has to be put back: the conversion to CMYK at the
    // end of this test depends on it.
    ASSERT_OK(QM_color_space_level_set(QM_COLOR_SPACE_CMYK, QM_COLOR_LEVEL_STORED));
    channels.images[2] = noise_image(40, 31, 8);
    EXPECT_ERROR(channels.combine(result, 0), QM_ERR_SIZES_DIFFER);
    // The third channel still has the wrong height, yet the wrong bit depth is the error reported.
    channels.images[1] = noise_image(40, 30, 24);
    EXPECT_ERROR(channels.combine(result, 0), QM_ERR_BIT_COUNT);

    EXPECT_EQ(QM_IP_color_convert(nullptr, 0), QM_ERR_POINTER);
    // The conversion returns the error code itself, not a count of errors, so it is compared
    // directly.
    EXPECT_EQ(QM_IP_color_convert(channels.images[0], 0), QM_ERR_BIT_COUNT);
    EXPECT_EQ(QM_IP_color_convert(source, QM_COLOR_SPACE_RGB), QM_ERR_PLATFORM);
    const progress_log progress(30);
    EXPECT_EQ(QM_IP_color_convert(source, QM_COLOR_SPACE_CMYK), QM_ERR_INTERRUPTED);
    // An interrupted conversion must leave the image as it was, still at 24 bits.
    EXPECT_EQ(source.bits(), 24);
}

}  // namespace
}  // namespace qm::test
