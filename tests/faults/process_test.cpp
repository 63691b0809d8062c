// Each family of processing operations, run on every depth it takes while each allocation in turn is refused, or the
// progress callback stops it at each call in turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "faults/sweep.hpp"

namespace qm::test {
namespace {

constexpr int32_t width = 40, height = 30;

struct operation {
    std::string name;
    /// An operation that builds its result beside the image leaves it whole when stopped; the others keep the rows
    /// they finished.
    bool is_whole_when_stopped = false;
    std::function<int32_t(HQUIL image, HQUIL second)> run;  ///< second: another picture of the same form
};

std::ostream& operator<<(std::ostream& out, const operation& shown) { return out << shown.name; }

/// A new image that the operation hands out must be null after a failure; it is deleted after a success.
int32_t handing_out(const std::function<int32_t(HQUIL*)>& call) {
    image made;
    const int32_t result = call(made.out());
    if (result != 0) {
        EXPECT_EQ(made, nullptr) << "a failed operation handed out an image";
    }
    return result;
}

const QM_rect inner{3, 2, 31, 25};
const QM_color gray{0x80, 0x80, 0x80};

constexpr uint32_t black = 0;
constexpr int32_t ridge[9] = {-1, 0, 1, -2, 0, 2, -1, 0, 1};

std::vector<operation> geometry() {
    return {
        {"crop", true, [](HQUIL i, HQUIL) { return QM_IP_crop(i, &inner); }},
        {"flip", false, [](HQUIL i, HQUIL) { return QM_IP_flip(i, QM_FLIP_VERTICAL); }},
        {"quarter turn", true, [](HQUIL i, HQUIL) { return QM_IP_rotate_multiple_90(i, QM_TURN_RIGHT); }},
        {"rotation", true, [](HQUIL i, HQUIL) { return QM_IP_rotate_any_angle(i, 17.5, QM_ROTATE_GROW); }},
        {"rotation on a background", true,
         [](HQUIL i, HQUIL) { return QM_IP_rotate_any_angle_bkgrnd(i, -8.0, QM_ROTATE_KEEP_SIZE, &black); }},
        {"deskew", true, [](HQUIL i, HQUIL) { return QM_IP_deskew_auto(i, 0.1, QM_ROTATE_GROW); }},
        {"area resize", true, [](HQUIL i, HQUIL) { return QM_IP_resize(i, 23, 51, QM_RESIZE_AREA_AVERAGE); }},
        {"bicubic resize", true, [](HQUIL i, HQUIL) { return QM_IP_resize(i, 61, 17, QM_RESIZE_BICUBIC); }},
        {"resize to grey", true, [](HQUIL i, HQUIL) { return QM_IP_resize_ex(i, 20, 15, QM_RESIZE_TO_GRAY, 0, 50); }},
        {"resize on a background", true,
         [](HQUIL i, HQUIL) { return QM_IP_resize_bkgrnd(i, 50, 40, QM_RESIZE_BACKGROUND, &black); }},
        {"thumbnail", true,
         [](HQUIL i, HQUIL) {
             return handing_out(
                 [i](HQUIL* made) { return QM_IP_thumbnail_create(i, made, 12, 9, QM_RESIZE_AREA_AVERAGE); });
         }},
        {"frame", false, [](HQUIL i, HQUIL) { return QM_IP_draw_frame(i, 3, QM_FRAME_AROUND, &black); }},
    };
}

std::vector<operation> colour() {
    return {
        {"gamma", false, [](HQUIL i, HQUIL) { return QM_IP_contrast_gamma(i, &inner, QM_CONTRAST_PIXELS, 1.8); }},
        {"stretch", false, [](HQUIL i, HQUIL) { return QM_IP_contrast_stretch(i, nullptr, QM_CONTRAST_PIXELS); }},
        {"equalize", false, [](HQUIL i, HQUIL) { return QM_IP_contrast_equalize(i, nullptr, QM_CONTRAST_PIXELS); }},
        {"invert", false, [](HQUIL i, HQUIL) { return QM_IP_contrast_invert(i, &inner, QM_CONTRAST_PIXELS); }},
        {"promote", true, [](HQUIL i, HQUIL) { return QM_IP_color_promote(i, QM_PROMOTE_TO_24); }},
        {"grey", true, [](HQUIL i, HQUIL) { return QM_IP_convert_to_gray(i); }},
        {"pseudocolour", false, [](HQUIL i, HQUIL) { return QM_IP_pseudocolor_small_grads(i, 4); }},
        {"separation", false,
         [](HQUIL i, HQUIL) {
             image channels[4];
             const int32_t result = QM_IP_color_separate(i, channels[0].out(), channels[1].out(), channels[2].out(),
                                                         channels[3].out(), QM_COLOR_SPACE_RGB);
             if (result != 0) {
                 for (const image& channel : channels)
                     EXPECT_EQ(channel, nullptr) << "a failed separation kept a channel";
             }
             return result;
         }},
        {"bayer", false, [](HQUIL i, HQUIL) { return QM_IP_color_reduce_bayer(i, 4, nullptr); }},
        {"diffusion", false, [](HQUIL i, HQUIL) { return QM_IP_color_reduce_diffuse(i, 1, 128, nullptr); }},
        {"median cut", false, [](HQUIL i, HQUIL) { return QM_IP_color_reduce_median_cut(i, 0, 16); }},
        {"popularity", false, [](HQUIL i, HQUIL) { return QM_IP_color_reduce_popularity(i, 0, 16); }},
        {"octree", false, [](HQUIL i, HQUIL) { return QM_IP_color_reduce_octree(i, 0, 16, 0, nullptr); }},
        {"bitonal", false,
         [](HQUIL i, HQUIL) { return QM_IP_color_reduce_to_bitonal(i, QM_THRESHOLD_LUMINANCE, 128, 0, 0, 0); }},
        {"blend", false, [](HQUIL i, HQUIL s) { return QM_IP_blend_percent(i, s, 40.0, QM_CHANNEL_RGB, &inner); }},
        {"merge", false, [](HQUIL i, HQUIL s) { return QM_IP_merge(i, s, nullptr, 5, 4, QM_ARITH_XOR); }},
    };
}

std::vector<operation> filters_and_effects() {
    return {
        {"convolution", false,
         [](HQUIL i, HQUIL) {
             return QM_IP_convolve_matrix(i, &inner, ridge, 3, 3, 1.0, QM_CHANNEL_RGB, QM_CONVOLVE_OFFSET, 0);
         }},
        {"sharpen", false, [](HQUIL i, HQUIL) { return QM_IP_sharpen(i, nullptr, 3); }},
        {"smooth", false, [](HQUIL i, HQUIL) { return QM_IP_smooth(i, &inner, 2); }},
        {"edges", false, [](HQUIL i, HQUIL) { return QM_IP_edge_map(i, nullptr, QM_EDGE_SOBEL); }},
        {"median", false, [](HQUIL i, HQUIL) { return QM_IP_median(i, nullptr, 3, 5); }},
        {"despeckle", false, [](HQUIL i, HQUIL) { return QM_IP_despeckle(i, nullptr); }},
        {"emboss", false, [](HQUIL i, HQUIL) { return QM_FX_emboss(i, nullptr, 1.5, QM_DIRECTION_FROM_UPPER_LEFT); }},
        {"blur", false, [](HQUIL i, HQUIL) { return QM_FX_blur(i, &inner, QM_BLUR_STRONG); }},
        {"motion", false, [](HQUIL i, HQUIL) { return QM_FX_motion(i, nullptr, 5, QM_DIRECTION_FROM_LEFT); }},
        {"posterize", false, [](HQUIL i, HQUIL) { return QM_FX_posterize(i, nullptr, 3, QM_CHANNEL_RGB); }},
        {"pixelate", false,
         [](HQUIL i, HQUIL) { return QM_FX_pixelate(i, nullptr, 4, 3, QM_CELL_MEAN, QM_CELL_DISC, 2, &gray); }},
        {"spotlight", false, [](HQUIL i, HQUIL) { return QM_FX_spotlight(i, nullptr, 20, 15, 10, 4, 60); }},
        {"noise", false,
         [](HQUIL i, HQUIL) {
             return QM_FX_noise(i, nullptr, QM_NOISE_BELL, 40.0, 50, 2.0, QM_NOISE_RED | QM_NOISE_BLUE);
         }},
        {"twist", false, [](HQUIL i, HQUIL) { return QM_FX_twist(i, nullptr, QM_TWIST_RANDOM, 5); }},
        {"diffuse", false, [](HQUIL i, HQUIL) { return QM_FX_diffuse(i, nullptr, 4); }},
        {"texture", false, [](HQUIL i, HQUIL s) { return QM_FX_texture(i, &inner, s); }},
        {"encryption", false, [](HQUIL i, HQUIL) { return QM_IP_encrypt(i, &inner, QM_ENCRYPT_SHUFFLE, "sweep"); }},
    };
}

struct family {
    std::string name;
    std::vector<operation> operations;
};

std::vector<family> every_family() {
    return {{"geometry", geometry()}, {"colour", colour()}, {"filters", filters_and_effects()}};
}

/// Runs each operation on each form it takes; with `region`, on images that have it switched on.
void sweep_operations(fault kind, const QM_NRA_record* region = nullptr) {
    int32_t swept = 0;
    for (const family& each_family : every_family()) {
        for (const operation& each : each_family.operations) {
            for (const form& kind_of_image : swept_forms()) {
                SCOPED_TRACE(testing::Message() << each_family.name << ": " << each << " on " << kind_of_image);
                const auto fresh = [&] {
                    image made = noise_image(width, height, kind_of_image);
                    if (region) {
                        EXPECT_OK(QM_IP_NR_ROI_mask_associate(made, region, 1));
                    }
                    return made;
                };
                const image second = noise_image(width, height, kind_of_image, 7);
                if (each.run(fresh(), second) != 0) continue;
                image target = fresh();
                const pixel_grid before = pixels_of(target);
                sweep(
                    kind, [&] { return each.run(target, second); },
                    [&](const outcome& run) {
                        if (run.has_failed && (kind != fault::progress || each.is_whole_when_stopped)) {
                            EXPECT_EQ(pixels_of(target), before) << "the failed operation changed the image";
                        }
                        target = fresh();
                    });
                ++swept;
                if (testing::Test::HasFatalFailure()) return;
            }
        }
    }
    EXPECT_GT(swept, 60);
}

TEST(processing, a_refused_allocation_leaves_the_image_as_it_was) { sweep_operations(fault::allocation); }

TEST(processing, a_container_out_of_memory_leaves_the_image_as_it_was) { sweep_operations(fault::container); }

TEST(processing, a_stop_leaves_nothing_behind) { sweep_operations(fault::progress); }

TEST(processing, under_a_region_a_refused_allocation_leaves_the_image_as_it_was) {
    const int32_t oval[] = {4, 3, 33, 24};
    QM_NRA_record region{};
    ASSERT_OK(QM_IP_NR_ROI_to_HQUIL_mask(QM_SHAPE_ELLIPSE, oval, &region));
    const image mask(region.mask);
    sweep_operations(fault::allocation, &region);
    sweep_operations(fault::container, &region);
}

}  // namespace
}  // namespace qm::test
