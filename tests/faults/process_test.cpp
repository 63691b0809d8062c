// Each family of processing operations, run on every depth it takes while each allocation in turn is refused, or the
// progress callback stops it at each call in turn.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/random.hpp"
#include "faults/sweep.hpp"

namespace qm::test {
namespace {

// Every picture here has this size, and the rectangles, rows, columns and buffers below are chosen
// to fit it. A smaller size would put coordinates such as column 38 or row 27 outside the picture.
constexpr int32_t width = 40, height = 30;

// One entry of the sweep: `run` makes a single library call and returns its result, where 0 means
// success. The flags tell sweep_operation how much of the image must survive a failure. Trailing
// fields may be left out of an entry, which then has no preparation and is compared in full.
struct operation {
    std::string name;
    /// An operation that builds its result beside the image leaves it whole when stopped; the others keep the rows
    /// they finished.
    bool is_whole_when_stopped = false;
    // Called many times on different pictures, so it must keep no state between calls and must
    // capture only what outlives the function that built the list.
    std::function<int32_t(HQUIL image, HQUIL second)> run;  ///< second: another picture of the same form
    /// Readies each picture before a run, for operations that need more than pixels, such as an alpha image.
    std::function<void(HQUIL picture)> prepare = nullptr;
    /// A failure may leave the image promoted to more bits, with the colours that it had.
    bool keeps_colours_only = false;
};

// Lets the traces and failure messages of the sweep show an operation by its name.
std::ostream& operator<<(std::ostream& out, const operation& shown) { return out << shown.name; }

/// What a failed operation must leave as it was: pixels, palette and the alpha image's.
struct image_state {
    pixel_grid pixels;
    std::optional<pixel_grid> alpha;
    // Compares both members, so a picture that gains or loses its alpha image differs from its
    // former state even when its pixels are equal.
    bool operator==(const image_state&) const = default;
};

std::ostream& operator<<(std::ostream& out, const image_state& shown) {
    out << shown.pixels;
    if (shown.alpha) out << " with the alpha " << *shown.alpha;
    return out;
}

// The handle starts as null, so a picture without an alpha image yields an empty optional instead
// of a grid. The grids are separate values that can be compared after the picture has been changed
// or replaced.
image_state state_of(HQUIL source) {
    HQUIL alpha = nullptr;
    EXPECT_OK(QM_image_alpha_get(source, &alpha));
    return {pixels_of(source), alpha ? std::optional(pixels_of(alpha)) : std::nullopt};
}

/// The images that the last successful run handed out. The test makes no allocation of its own while a run is armed.
std::array<image, 4> handed_out;

// Null slots are skipped, so the list keeps the order of the slots but not their numbers: images
// in slots 0 and 2 give a list of two.
std::vector<pixel_grid> pixels_handed_out() {
    std::vector<pixel_grid> shown;
    for (const image& each : handed_out) {
        if (each != nullptr) shown.push_back(pixels_of(each));
    }
    return shown;
}

/// New images that the operation hands out, up to four, must all be null after a failure; after a success they are
/// kept in `handed_out`.
int32_t handing_out(const std::function<int32_t(std::span<image> made)>& call) {
    // The call writes to local slots, not to `handed_out`, so that a failure can be checked for
    // stray images before anything is kept. The slots are a fixed array because a vector would
    // allocate while the run is armed.
    std::array<image, handed_out.size()> made;
    const int32_t result = call(made);
    for (size_t i = 0; i < made.size(); ++i) {
        if (result != 0) {
            EXPECT_EQ(made[i], nullptr) << "a failed operation handed out an image";
        } else {
            // All four slots are moved, the null ones too, so nothing from an earlier run stays in
            // a slot that this call did not fill.
            handed_out[i] = std::move(made[i]);
        }
    }
    return result;
}

// Leaves a margin on each side of the 40 by 30 picture, so operations confined to it have pixels
// both to change and to leave alone.
const QM_rect inner{3, 2, 31, 25};
const QM_color gray{0x80, 0x80, 0x80};

// The colours are passed by address. They live at namespace scope, so lambdas can use them without
// a capture and the pointers stay valid whenever an operation runs.
constexpr uint32_t black = 0;
const QM_color black_color{0, 0, 0};
// The nine weights add up to 0, so an even area gives 0 and only a change from left to right gives
// a larger sum.
constexpr int32_t ridge[9] = {-1, 0, 1, -2, 0, 2, -1, 0, 1};

/// Gives a picture an alpha image of its size and of this depth.
std::function<void(HQUIL)> with_alpha(int32_t bits) {
    // The depth is captured by value because the function has returned by the time the lambda
    // runs. release() gives up ownership here, so the handle passes to the picture. The seed is
    // fixed, so every picture prepared this way gets the same alpha image.
    return [bits](HQUIL picture) {
        EXPECT_OK(QM_image_alpha_set(picture, noise_image(width, height, bits, 5).release()));
    };
}

/// Half of the second picture, above the middle value.
const std::array<uint8_t, QM_LUT_SIZE> halves = [] {
    // With 256 entries, indexes 0 to 127 stay 0 and indexes 128 to 255 become 50.
    std::array<uint8_t, QM_LUT_SIZE> table{};
    for (size_t i = table.size() / 2; i < table.size(); ++i) table[i] = 50;
    return table;
}();

const std::array<uint8_t, QM_LUT_SIZE> reversed = [] {
    std::array<uint8_t, QM_LUT_SIZE> table{};
    // With 256 entries, index 0 gives 255, index 100 gives 155 and index 255 gives 0. The values
    // fit a byte only while the table has no more than 256 entries.
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(table.size() - 1 - i);
    return table;
}();

// Entries that only measure, such as the rotated size and the deskew angle, are marked whole when
// stopped, since they have no rows to leave half done. A form that an entry refuses is passed over
// by sweep_operation, so the list need not say which forms each one takes.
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
             // The thumbnail goes into the first slot, while the source has to stay as it was. The
             // sweep compares the source through its state and the thumbnail through
             // pixels_handed_out.
             return handing_out([i](std::span<image> made) {
                 return QM_IP_thumbnail_create(i, made[0].out(), 12, 9, QM_RESIZE_AREA_AVERAGE);
             });
         }},
        {"frame", false, [](HQUIL i, HQUIL) { return QM_IP_draw_frame(i, 3, QM_FRAME_AROUND, &black); }},
        {"threshold resize", true,
         [](HQUIL i, HQUIL) { return QM_IP_resize_ex(i, 17, 11, QM_RESIZE_THRESHOLD_BLACK, 0, 30); }},
        {"resize on a background with a threshold", true,
         [](HQUIL i, HQUIL) { return QM_IP_resize_bkgrnd_ex(i, 13, 44, QM_RESIZE_THRESHOLD_WHITE, &black, 0, 70); }},
        {"grey thumbnail", true,
         [](HQUIL i, HQUIL) {
             return handing_out([i](std::span<image> made) {
                 return QM_IP_thumbnail_create_ex(i, made[0].out(), 16, 12, QM_RESIZE_TO_GRAY, 0, 40);
             });
         }},
        {"rotated size", true,
         [](HQUIL i, HQUIL) {
             // The sizes are dropped after the call. What the sweep checks is the result code and
             // that measuring leaves the picture alone.
             int32_t rotated_width = 0, rotated_height = 0;
             return QM_IP_rotate_compute_size(i, 33.0, QM_ROTATE_GROW, &rotated_width, &rotated_height);
         }},
        {"deskew angle", true,
         [](HQUIL i, HQUIL) {
             double angle = 0;
             return QM_IP_deskew_angle_find(i, &angle);
         }},
        {"packed rows", true, [](HQUIL i, HQUIL) { return QM_IP_convert_runs_to_DIB(i); }},
        {"run lists", true, [](HQUIL i, HQUIL) { return QM_IP_convert_DIB_to_runs(i); }},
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
        {"separation", true,
         [](HQUIL i, HQUIL) {
             // The four channel images are handed out together: if the call fails at a later one,
             // the earlier ones must be null again too, which handing_out checks slot by slot.
             return handing_out([i](std::span<image> made) {
                 return QM_IP_color_separate(i, made[0].out(), made[1].out(), made[2].out(), made[3].out(),
                                             QM_COLOR_SPACE_RGB);
             });
         }},
        {"bayer", true, [](HQUIL i, HQUIL) { return QM_IP_color_reduce_bayer(i, 4, nullptr); }},
        {"diffusion", true, [](HQUIL i, HQUIL) { return QM_IP_color_reduce_diffuse(i, 1, 128, nullptr); }},
        {"median cut", true, [](HQUIL i, HQUIL) { return QM_IP_color_reduce_median_cut(i, 0, 16); }},
        {"popularity", true, [](HQUIL i, HQUIL) { return QM_IP_color_reduce_popularity(i, 0, 16); }},
        {"octree", true, [](HQUIL i, HQUIL) { return QM_IP_color_reduce_octree(i, 0, 16, 0, nullptr); }},
        {"bitonal", true,
         [](HQUIL i, HQUIL) { return QM_IP_color_reduce_to_bitonal(i, QM_THRESHOLD_LUMINANCE, 128, 0, 0, 0); }},
        {"blend", false, [](HQUIL i, HQUIL s) { return QM_IP_blend_percent(i, s, 40.0, QM_CHANNEL_RGB, &inner); }},
        {"merge", false, [](HQUIL i, HQUIL s) { return QM_IP_merge(i, s, nullptr, 5, 4, QM_ARITH_XOR); }},
    };
}

/// Tables, palettes and channels.
std::vector<operation> tone_and_channels() {
    // A pointer to the table at namespace scope. The lambda copies the pointer and not the table,
    // and it stays valid after this function returns.
    const auto* const table = reversed.data();
    return {
        {"adjust", false,
         [](HQUIL i, HQUIL) { return QM_IP_contrast_adjust(i, &inner, QM_CONTRAST_PIXELS, -1.3, 20.0); }},
        {"adjust the palette", false,
         [](HQUIL i, HQUIL) { return QM_IP_contrast_adjust(i, nullptr, QM_CONTRAST_PALETTE, 0.5, 9.0); }},
        {"invert the palette", false,
         [](HQUIL i, HQUIL) { return QM_IP_contrast_invert(i, nullptr, QM_CONTRAST_PALETTE); }},
        {"pseudocolour limits", false,
         [](HQUIL i, HQUIL) { return QM_IP_pseudocolor_limits(i, &gray, &black_color, 40, 200); }},
        {"table", false,
         [table](HQUIL i, HQUIL) {
             return QM_IP_transform_with_LUT(i, &inner, table, table, nullptr, QM_CHANNEL_RGB);
         }},
        {"setting the palette", false,
         [](HQUIL i, HQUIL) {
             std::array<QM_palette_entry, QM_PALETTE_MAX_ENTRIES> entries{};
             // Only red is filled, falling from 255 at index 0 to 0 at index 255. Green, blue and
             // the reserved byte stay zero.
             for (size_t k = 0; k < entries.size(); ++k) entries[k].red = reversed[k];
             return QM_palette_set(i, entries.data());
         }},
        {"red and blue", false, [](HQUIL i, HQUIL) { return QM_IP_swap_red_blue(i); }},
        {"histogram", true,
         [](HQUIL i, HQUIL) {
             std::array<uint32_t, 256> counts{};
             return QM_IP_histo_tabulate(i, counts.data(), counts.size(), &inner, 2, QM_CHANNEL_INTENSITY);
         }},
        {"halftone", true, [](HQUIL i, HQUIL) { return QM_IP_color_reduce_halftone(i, 0); }},
        {"separation into CMYK", false,
         [](HQUIL i, HQUIL) {
             return handing_out([i](std::span<image> made) {
                 return QM_IP_color_separate(i, made[0].out(), made[1].out(), made[2].out(), made[3].out(),
                                             QM_COLOR_SPACE_CMYK);
             });
         }},
        {"combination", true,
         [](HQUIL i, HQUIL s) {
             // Captures both handles by value. The first picture is then passed as two of the
             // sources, so the call reads one image twice and must still leave it unchanged.
             return handing_out([=](std::span<image> made) {
                 return QM_IP_color_combine(made[0].out(), i, s, i, nullptr, QM_COLOR_SPACE_HLS);
             });
         }},
        {"combination into CMYK", true,
         [](HQUIL i, HQUIL s) {
             return handing_out([=](std::span<image> made) {
                 return QM_IP_color_combine_ex(made[0].out(), s, i, s, i, QM_COLOR_SPACE_CMYK, QM_COLOR_SPACE_CMYK);
             });
         }},
        {"CMYK and back", true,
         [](HQUIL i, HQUIL) {
             // The target depends on the depth of the picture, so this one entry covers both
             // directions: a picture of 24 bits is sent to CMYK, and one of any other depth to
             // RGB. A depth that the library refuses is skipped.
             return QM_IP_color_convert(i, QPb_bits_per_pixel_get(i) == 24 ? QM_COLOR_SPACE_CMYK : QM_COLOR_SPACE_RGB);
         }},
    };
}

std::vector<operation> filters_and_effects() {
    // Colour pictures also take a grey watermark or texture, which changes each of their channels alike.
    const std::shared_ptr<const image> grey = std::make_shared<image>(noise_image(width, height, 8, 11));
    // The two lambdas that use the grey picture share its ownership, so it lives as long as any
    // copy of them. std::function needs a callable that can be copied, which a shared pointer
    // allows without copying the picture.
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
             // The random operations can be compared with a plain call only because
             // sweep_operation seeds the generator before each run.
             return QM_FX_noise(i, nullptr, QM_NOISE_BELL, 40.0, 50, 2.0, QM_NOISE_RED | QM_NOISE_BLUE);
         }},
        {"twist", false, [](HQUIL i, HQUIL) { return QM_FX_twist(i, nullptr, QM_TWIST_RANDOM, 5); }},
        {"diffuse", false, [](HQUIL i, HQUIL) { return QM_FX_diffuse(i, nullptr, 4); }},
        {"texture", false, [](HQUIL i, HQUIL s) { return QM_FX_texture(i, &inner, s); }},
        {"encryption", true, [](HQUIL i, HQUIL) { return QM_IP_encrypt(i, &inner, QM_ENCRYPT_SHUFFLE, "sweep"); }},
        {"stitch", false, [](HQUIL i, HQUIL) { return QM_FX_stitch(i, &inner, QM_DIRECTION_FROM_ABOVE, 1.5); }},
        {"watermark", false, [](HQUIL i, HQUIL s) { return QM_FX_watermark(i, &inner, s); }},
        {"grey watermark", false, [grey](HQUIL i, HQUIL) { return QM_FX_watermark(i, nullptr, *grey); }},
        {"grey texture", false, [grey](HQUIL i, HQUIL) { return QM_FX_texture(i, &inner, *grey); }},
        {"chroma key", false, [](HQUIL i, HQUIL s) { return QM_FX_chroma_key(i, nullptr, s, 100, 60, 3, 20); }},
        {"decryption", true, [](HQUIL i, HQUIL) { return QM_IP_decrypt(i, &inner, QM_ENCRYPT_SHUFFLE, "sweep"); }},
    };
}

std::vector<operation> combination() {
    const std::pair<const char*, int32_t> operators[] = {
        {"add", QM_ARITH_ADD},           {"subtract", QM_ARITH_SUBTRACT},
        {"multiply", QM_ARITH_MULTIPLY}, {"divide", QM_ARITH_DIVIDE},
        {"and", QM_ARITH_AND},           {"or", QM_ARITH_OR},
        {"xor", QM_ARITH_XOR},           {"biased add", QM_ARITH_ADD_BIASED},
        {"copy", QM_ARITH_COPY},
    };
    std::vector<operation> operations;
    for (const auto& [name, code] : operators) {
        // The operator code is captured by value, since the list it comes from is gone when the
        // operation runs. The prefix sets these names apart in a trace from others such as "blend
        // by tables".
        operations.push_back({std::string("arithmetic: ") + name, false,
                              [code](HQUIL i, HQUIL s) { return QM_IP_arithmetic(i, s, code); }});
    }
    const auto* const table = halves.data();
    // The last two fields of the alpha blends give the picture an alpha image and allow it to be
    // left promoted after a failure, in which case its colours are compared and not its pixels.
    // The two entries that create an alpha image set only the preparation, so they are compared in
    // full.
    operations.insert(
        operations.end(),
        {
            {"arithmetic in a rectangle", false,
             [](HQUIL i, HQUIL s) { return QM_IP_arithmetic_rect(i, s, &inner, QM_ARITH_SUBTRACT); }},
            {"blend by tables", false,
             [table](HQUIL i, HQUIL s) { return QM_IP_blend_with_LUT(i, s, table, nullptr, table, &inner); }},
            {"alpha blend", false,
             [](HQUIL i, HQUIL s) { return QM_IP_blend_with_alpha(i, s, nullptr, &inner, QM_ALPHA_IMAGE_OVER); },
             with_alpha(8), true},
            {"alpha blend on a background", false,
             [](HQUIL i, HQUIL s) { return QM_IP_blend_with_alpha(i, nullptr, s, nullptr, QM_ALPHA_MIX); },
             with_alpha(8), true},
            {"bitonal alpha blend", false,
             [](HQUIL i, HQUIL s) { return QM_IP_blend_with_alpha(i, s, s, nullptr, QM_ALPHA_SECOND_OVER); },
             with_alpha(1), true},
            {"alpha blend through colour alphas", false,
             [](HQUIL i, HQUIL s) { return QM_IP_blend_with_alpha(i, s, nullptr, nullptr, QM_ALPHA_IMAGE_WITHIN); },
             with_alpha(24), true},
            {"grey alpha", true, [](HQUIL i, HQUIL s) { return QM_image_create_alpha(i, s, QM_ALPHA_GRAY); },
             with_alpha(1)},
            {"bitonal alpha", true, [](HQUIL i, HQUIL) { return QM_image_create_alpha(i, nullptr, QM_ALPHA_BITONAL); },
             with_alpha(8)},
        });
    return operations;
}

/// Room for every pixel of a picture in any form, and a pattern that each form takes: 0 and 1 for unpacked run lists.
const std::array<uint8_t, width * height * 4> pixel_bytes = [] {
    std::array<uint8_t, width * height * 4> bytes{};
    // Runs of seven zeros and seven ones: indexes 0 to 6 give 0, 7 to 13 give 1 and 14 gives 0
    // again. The whole array holds 40 * 30 * 4 = 4800 bytes.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i / 7 % 2);
    return bytes;
}();

// Every entry here is expected to leave the picture whole when stopped, reads and writes alike.
// The buffers for reading are local arrays of fixed size, so that the calls armed by the sweep
// include no allocation made by the test itself.
std::vector<operation> pixel_access() {
    return {
        {"setting a row", true,
         [](HQUIL i, HQUIL) { return QM_DIB_raster_set(i, 4, pixel_bytes.data(), QM_PIXELS_UNPACKED); }},
        {"setting the last row", true,
         [](HQUIL i, HQUIL) { return QM_DIB_raster_set(i, height - 1, pixel_bytes.data(), QM_PIXELS_PACKED); }},
        {"setting an area", true,
         [](HQUIL i, HQUIL) { return QM_DIB_area_set(i, &inner, pixel_bytes.data(), QM_PIXELS_PACKED); }},
        {"reading an area", true,
         [](HQUIL i, HQUIL) {
             std::array<uint8_t, pixel_bytes.size()> pixels{};
             return QM_DIB_area_get(i, &inner, pixels.data(), QM_PIXELS_UNPACKED);
         }},
        {"the mean of an area", true,
         [](HQUIL i, HQUIL) {
             std::array<uint8_t, 4> mean{};
             return QM_DIB_area_get_info(i, &inner, mean.data(), QM_CHANNEL_RGB, QM_AREA_MEAN);
         }},
        {"setting a line", true,
         [](HQUIL i, HQUIL) { return QM_DIB_line_set(i, 2, 27, 36, 3, pixel_bytes.data(), width); }},
        {"setting a column", true,
         [](HQUIL i, HQUIL) { return QM_DIB_column_set(i, 9, 3, 24, pixel_bytes.data(), QM_PIXELS_UNPACKED); }},
        {"setting a pixel", true, [](HQUIL i, HQUIL) { return QM_DIB_pixel_set(i, 5, 6, pixel_bytes.data()); }},
        {"setting part of a row", true,
         [](HQUIL i, HQUIL) { return QM_DIB_row_set(i, 3, 7, 20, pixel_bytes.data(), QM_PIXELS_UNPACKED); }},
        {"reading a row", true,
         [](HQUIL i, HQUIL) {
             // Four bytes for each of the 40 pixels of a row, 160 in all, which is enough for a
             // picture of 32 bits.
             std::array<uint8_t, width * 4> pixels{};
             return QM_DIB_raster_get(i, 7, pixels.data(), QM_PIXELS_UNPACKED);
         }},
        {"reading part of a row", true,
         [](HQUIL i, HQUIL) {
             std::array<uint8_t, width * 4> pixels{};
             return QM_DIB_row_get(i, 6, 8, 17, pixels.data(), QM_PIXELS_PACKED);
         }},
        {"reading a column", true,
         [](HQUIL i, HQUIL) {
             // A column has as many pixels as the picture has rows, so the room is 30 * 4 = 120
             // bytes.
             std::array<uint8_t, height * 4> pixels{};
             int32_t count = 0;
             return QM_DIB_column_get(i, 11, 2, 28, pixels.data(), QM_PIXELS_UNPACKED, &count);
         }},
        {"reading a line", true,
         [](HQUIL i, HQUIL) {
             std::array<uint8_t, width * 4> pixels{};
             int32_t count = 0;
             return QM_DIB_line_get(i, 38, 1, 4, 26, pixels.data(), pixels.size(), &count);
         }},
        {"region of a shape", true,
         [](HQUIL, HQUIL) {
             // Neither picture is used, so the call is the same for every form and none of them
             // can make it refuse.
             return handing_out([](std::span<image> made) {
                 const int32_t oval[] = {2, 1, 29, 22};
                 // Zeroed first, so that a call that fails before it writes the record leaves a
                 // null mask.
                 QM_NRA_record region{};
                 const int32_t result = QM_IP_NR_ROI_to_HQUIL_mask(QM_SHAPE_ELLIPSE, oval, &region);
                 // The mask is put into its slot before the result is looked at, so handing_out
                 // sees a mask left by a failed call and reports it. After a success the slot owns
                 // the mask.
                 made[0] = image(region.mask);
                 return result;
             });
         }},
    };
}

// The name is used only in traces, to tell where an operation comes from.
struct family {
    std::string name;
    std::vector<operation> operations;
};

/// The other modes of operations above that take a path of their own.
std::vector<operation> other_modes() {
    std::vector<operation> operations{
        {"mirror", false, [](HQUIL i, HQUIL) { return QM_IP_flip(i, QM_FLIP_HORIZONTAL); }},
        {"half turn", false, [](HQUIL i, HQUIL) { return QM_IP_rotate_multiple_90(i, QM_TURN_HALF); }},
        {"left turn", true, [](HQUIL i, HQUIL) { return QM_IP_rotate_multiple_90(i, QM_TURN_LEFT); }},
        {"rotation in the same size", true,
         [](HQUIL i, HQUIL) { return QM_IP_rotate_any_angle(i, 101.0, QM_ROTATE_KEEP_SIZE); }},
        {"frame inside", false, [](HQUIL i, HQUIL) { return QM_IP_draw_frame(i, 2, QM_FRAME_INSIDE, &black); }},
        {"bitonal bayer", true, [](HQUIL i, HQUIL) { return QM_IP_color_reduce_bayer(i, 1, nullptr); }},
        {"diffusion to 16 colours", true,
         [](HQUIL i, HQUIL) { return QM_IP_color_reduce_diffuse(i, 4, 128, nullptr); }},
        {"octree to 200 colours", true,
         [](HQUIL i, HQUIL) { return QM_IP_color_reduce_octree(i, 1, 200, 0, nullptr); }},
        {"fast median cut", true, [](HQUIL i, HQUIL) { return QM_IP_color_reduce_median_cut(i, 1, 40); }},
    };
    const std::pair<const char*, uint32_t> resizes[] = {
        {"replicated", QM_RESIZE_REPLICATE}, {"averaged", QM_RESIZE_AVERAGE_4}, {"nearest", QM_RESIZE_NEAREST}};
    // Each method runs in both directions from 40 by 30: 29 by 13 shrinks both sides and 57 by 41
    // enlarges both.
    for (const auto& [name, method] : resizes) {
        operations.push_back({std::string(name) + " resize", true,
                              [method](HQUIL i, HQUIL) { return QM_IP_resize(i, 29, 13, method); }});
        operations.push_back({std::string(name) + " enlargement", true,
                              [method](HQUIL i, HQUIL) { return QM_IP_resize(i, 57, 41, method); }});
    }
    const std::pair<const char*, int32_t> promotions[] = {
        {"to 4 bits", QM_PROMOTE_TO_4}, {"to 8 bits", QM_PROMOTE_TO_8}, {"to CMYK", QM_PROMOTE_TO_32}};
    // The mode is captured by value, as the array ends with this function. Forms that a promotion
    // does not take are skipped by the sweep.
    for (const auto& [name, mode] : promotions) {
        operations.push_back(
            {std::string("promotion ") + name, true, [mode](HQUIL i, HQUIL) { return QM_IP_color_promote(i, mode); }});
    }
    return operations;
}

std::vector<family> every_family() {
    return {
        {"geometry", geometry()},           {"colour", colour()},           {"tone and channels", tone_and_channels()},
        {"filters", filters_and_effects()}, {"combination", combination()}, {"pixel access", pixel_access()},
        {"other modes", other_modes()}};
}

/// Sweeps one operation on one form. Gives false for a form that the operation refuses.
bool sweep_operation(fault kind, const operation& each, const form& kind_of_image, const QM_NRA_record* region) {
    // The same seed gives the same picture, which lets a result be compared with that of another
    // run. The preparation comes before the region, so an alpha image is set on a picture that has
    // no region yet.
    const auto fresh = [&](uint32_t seed, const QM_NRA_record* confined) {
        image made = noise_image(width, height, kind_of_image, seed);
        if (each.prepare) each.prepare(made);
        if (confined) {
            EXPECT_OK(QM_IP_NR_ROI_mask_associate(made, confined, 1));
        }
        return made;
    };
    // Noise, twists and shuffles draw on the library's generator, which each run starts from the same seed.
    const auto run = [&](HQUIL target, HQUIL second) {
        // Cleared before the call because a failed run writes nothing to these slots. Images from
        // the run before would otherwise be taken for its own.
        handed_out = {};
        random_seed(1);
        return each.run(target, second);
    };

    // Made from another seed than the target, so the two pictures differ. It gets the same
    // preparation but no region, and it is shared by all runs, which is why its state is checked
    // after each one.
    const image second = fresh(7, nullptr);
    const image_state second_before = state_of(second);
    image plain = fresh(1, region);
    // A plain call with no fault armed decides whether the form is taken. Any error counts as a
    // refusal here, so a broken operation would be skipped in silence without the counts that
    // sweep_operations keeps.
    if (run(plain, second) != 0) return false;
    const image_state expected = state_of(plain);
    // Copied out now, because the next run clears the slots.
    const std::vector<pixel_grid> expected_out = pixels_handed_out();

    image target = fresh(1, region);
    const image_state before = state_of(target);
    // Kept beside the full state for operations that may leave the picture promoted: its depth
    // then differs while its colours have to be the same.
    const pixel_grid colours_before = colors_of(target);
    // A failed allocation must leave any operation's image as it was. A stop by the progress
    // callback asks this only of those marked whole: "crop" is still compared after a stop, while
    // "gamma" is not.
    const bool keeps_the_image = kind != fault::progress || each.is_whole_when_stopped;
    sweep(
        kind, [&] { return run(target, second); },
        [&](const outcome& ran) {
            EXPECT_EQ(state_of(second), second_before) << "the operation changed its second picture";
            if (!ran.has_failed) {
                EXPECT_EQ(state_of(target), expected) << "the run that met no failure differs from a plain call";
                EXPECT_EQ(pixels_handed_out(), expected_out) << "it handed out other images than a plain call";
            } else if (!keeps_the_image) {
                // A stop kept the rows that were done.
            } else if (each.keeps_colours_only) {
                // Compares colours and not pixels, so a picture of 8 bits that was promoted to 24
                // before the failure passes if each colour is the same. The alpha image gets no
                // such allowance.
                EXPECT_EQ(colors_of(target), colours_before) << "the failed operation changed the image";
                EXPECT_EQ(state_of(target).alpha, before.alpha) << "the failed operation changed the alpha image";
            } else {
                EXPECT_EQ(state_of(target), before) << "the failed operation changed the image";
            }
            // Each run needs an untouched picture, as a success or a stop may have changed this
            // one. It is made in the check and not in the run, so that its own allocations are not
            // among those refused.
            target = fresh(1, region);
        });
    // Releases the last images now, so that none are held through the next operation or until the
    // program ends.
    handed_out = {};
    return true;
}

/// Runs each operation on each form it takes; with `region`, on images that have it switched on.
void sweep_operations(fault kind, const QM_NRA_record* region = nullptr) {
    int32_t swept = 0;
    // The lists are built once for each call, before any fault is armed, and live until the loop
    // ends.
    for (const family& each_family : every_family()) {
        for (const operation& each : each_family.operations) {
            int32_t forms = 0;
            for (const form& kind_of_image : swept_forms()) {
                SCOPED_TRACE(testing::Message() << each_family.name << ": " << each << " on " << kind_of_image);
                // Adds 1 for a form that was swept and 0 for one that was refused.
                forms += sweep_operation(kind, each, kind_of_image, region);
                // A fatal failure inside a called function ends only that function, so the loops
                // have to ask for it and stop here.
                if (testing::Test::HasFatalFailure()) return;
            }
            if (!region) {
                // Catches an operation that fails every plain call and so would never be swept.
                // With a region this is not asked, since an operation may refuse all images that
                // have one.
                EXPECT_GT(forms, 0) << each << " refused every form of image";
            }
            swept += forms;
        }
    }
    // A floor for the whole sweep. With a region it is the only guard against a run in which
    // nearly everything was refused and nothing was tested.
    EXPECT_GT(swept, 60);
}

TEST(Processing, ARefusedAllocationLeavesTheImageAsItWas) { sweep_operations(fault::allocation); }

TEST(Processing, AContainerOutOfMemoryLeavesTheImageAsItWas) { sweep_operations(fault::container); }

// Operations that work row by row may keep their finished rows, so for them this checks that the
// second picture is unchanged, that no new image is handed out and that the run without a stop
// matches a plain call.
TEST(Processing, AStopLeavesNothingBehind) { sweep_operations(fault::progress); }

TEST(Processing, UnderARegionARefusedAllocationLeavesTheImageAsItWas) {
    const int32_t oval[] = {4, 3, 33, 24};
    QM_NRA_record region{};
    ASSERT_OK(QM_IP_NR_ROI_to_HQUIL_mask(QM_SHAPE_ELLIPSE, oval, &region));
    // Owns the mask until the test ends. The region refers to it through both sweeps, where it is
    // associated with each new target, so it must not be released before they are done.
    const image mask(region.mask);
    sweep_operations(fault::allocation, &region);
    // Uses the same region again, so the first sweep must have left its mask usable.
    sweep_operations(fault::container, &region);
}

}  // namespace
}  // namespace qm::test
