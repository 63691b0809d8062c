// Blending two images through their alpha images, over a third.
#include "process/access/depths.hpp"
#include "process/access/segments.hpp"
#include "process/colour/promote.hpp"
#include "process/effects/channel_reader.hpp"
#include "process/region/packed_rows.hpp"
#include "process/region/placed_region.hpp"
#include "quillmark/combine.h"

namespace qm {
namespace {

// Blends an image in place with an optional second image and background, each weighted by the
// alpha images of the first two. The layers are gathered and checked first, then the image is
// promoted to 24-bit if its pixel values cannot be blended directly. After that, rows of all
// layers are brought to the same byte layout and mixed byte by byte with the formula of the chosen
// mode. When a region is on, its surrounding area is blended and the pixels outside the region are
// restored from a copy.
constexpr int32_t opaque = 255;

/// What goes into a blend. All but the image may be null.
struct layers {
    const bitmap* image;
    const bitmap* second;
    const bitmap* background;
    const bitmap* alpha;
    const bitmap* second_alpha;

    auto pictures() const { return std::array{image, second, background}; }
    auto alphas() const { return std::array{alpha, second_alpha}; }
};

/// One row of each, with the same number of bytes.
struct layer_rows {
    const_bytes image, second, background, alpha, second_alpha;
};

/// Each share is truncated on its own.
template <int32_t Mode>
constexpr int32_t blended(int32_t own, int32_t other, int32_t behind, int32_t alpha, int32_t other_alpha) {
    constexpr int32_t square = opaque * opaque;
    const int32_t gap = opaque - alpha;
    const int32_t other_gap = opaque - other_alpha;
    const int32_t showing = behind * gap * other_gap;
    switch (Mode) {
        // The weights of the three shares add up to 255 * 255. Own 200 at alpha 128 over other 100
        // at alpha 255 gives 100 + 49 + 0 = 149, where the exact sum is 150.2.
        case QM_ALPHA_IMAGE_OVER: return own * alpha / opaque + other * other_alpha * gap / square + showing / square;
        case QM_ALPHA_IMAGE_WITHIN:
            return own * alpha * other_alpha / square + other * other_alpha * gap / square + showing / square;
        case QM_ALPHA_SECOND_OVER:
            return other * other_alpha / opaque + own * alpha * other_gap / square + showing / square;
        // The divisor is the sum of the three weights: the gaps multiply out so that just alpha *
        // other_alpha stays on top of the square. Two opaque pixels therefore give their average,
        // and the divisor cannot be 0.
        default: return (opaque * (own * alpha + other * other_alpha) + showing) / (alpha * other_alpha + square);
    }
}

template <int32_t Mode>
void blend_row(layer_rows rows, bytes result) {
    for (size_t i = 0; i < result.size(); ++i) {
        // In each mode the weights total at most the divisor, so the result fits a byte and the
        // cast cuts nothing off.
        result[i] = static_cast<uint8_t>(
            blended<Mode>(rows.image[i], rows.second[i], rows.background[i], rows.alpha[i], rows.second_alpha[i]));
    }
}

// Indexed by the mode, so the order must follow the values of the QM_ALPHA_ constants.
constexpr std::array row_blenders{blend_row<QM_ALPHA_IMAGE_OVER>, blend_row<QM_ALPHA_IMAGE_WITHIN>,
                                  blend_row<QM_ALPHA_SECOND_OVER>, blend_row<QM_ALPHA_MIX>};

bool are_bitonal(std::span<const bitmap* const> bitmaps) {
    // A layer that is absent does not stand in the way, here and in are_gray.
    return std::ranges::all_of(bitmaps, [](const bitmap* pixels) { return !pixels || pixels->bits() == 1; });
}

bool are_gray(std::span<const bitmap* const> bitmaps) {
    return std::ranges::all_of(bitmaps,
                               [](const bitmap* pixels) { return !pixels || is_gray_scale(pixels->palette()); });
}

/// Whether the pixel values can be blended as they are, without looking their colours up.
bool blends_by_value(const layers& all) {
    // One-bit alphas are read as black and white whatever their palette, so it need not be grey.
    // Deeper alphas must have a grey palette, as their values serve directly as weights.
    if (are_bitonal(all.alphas())) return are_bitonal(all.pictures()) || are_gray(all.pictures());
    return are_gray(all.alphas()) && are_gray(all.pictures());
}

Status require_size_of(const bitmap& image, const bitmap* other) {
    if (!other || bounds_of(*other) == bounds_of(image)) return {};
    return fail(QM_ERR_SIZES_DIFFER, other->width(), other->height());
}

Result<layers> checked_layers(const image_record& image, HQUIL second_handle, HQUIL background_handle) {
    const image_record* second = second_handle ? QM_TRY(require_image(second_handle)) : nullptr;
    const image_record* background = background_handle ? QM_TRY(require_image(background_handle)) : nullptr;
    const auto pixels_of = [](const image_record* record) { return record ? &record->pixels : nullptr; };
    const layers all{&image.pixels, pixels_of(second), pixels_of(background), pixels_of(find_image(image.alpha)),
                     second ? pixels_of(find_image(second->alpha)) : nullptr};

    // Held back so that the background is checked as well; if neither fits, the background's
    // failure is the one returned.
    const Status second_fits = require_size_of(image.pixels, all.second);
    QM_TRY(require_size_of(image.pixels, all.background));
    QM_TRY(second_fits);
    // One alpha image is enough, as blend_area fills in for the other.
    if (!all.alpha && !all.second_alpha) return fail(QM_ERR_NO_ALPHA);

    // An alpha image keeps its size when its owner is resized or cropped.
    for (const bitmap* alpha : all.alphas()) QM_TRY(require_size_of(image.pixels, alpha));
    for (const bitmap* other : {all.second, all.background, all.alpha, all.second_alpha}) {
        if (other) QM_TRY(require_depth(*other, {1, 4, 8, 24}));
    }
    return all;
}

/// The target is the image of the layers: 24-bit, or else blended by value.
Status blend_area(bitmap& target, const layers& all, const rect& area, int32_t mode) {
    static constexpr palette_table values = gray_ramp();
    const int32_t channels = unpacked_pixel_size(target.bits());
    const auto picture = [&](const bitmap* pixels) {
        if (!pixels) return channel_reader::constant(0, area, channels);
        // With one channel the ramp takes the place of the real palette, so the reader yields the
        // stored pixel values. A 1-bit picture then gives 0 or 1, which can be written back as a
        // pixel.
        return channel_reader::create(*pixels, channels == 1 ? const_palette_span(values) : pixels->palette(), area,
                                      channels);
    };
    const auto alpha = [&](const bitmap* pixels, uint8_t missing) {
        if (!pixels) return channel_reader::constant(missing, area, channels);
        return are_bitonal(all.alphas()) ? channel_reader::create(*pixels, black_and_white, area, channels)
                                         : picture(pixels);
    };

    auto own = QM_TRY(picture(all.image));
    auto second = QM_TRY(picture(all.second));
    auto background = QM_TRY(picture(all.background));
    // Without an alpha image the first image counts as fully opaque and the second as fully clear,
    // so a second image without alpha adds nothing.
    auto own_alpha = QM_TRY(alpha(all.alpha, opaque));
    auto second_alpha = QM_TRY(alpha(all.second_alpha, 0));
    auto result = QM_TRY(buffer<uint8_t>::create(int64_t{rect_width(area)} * channels));

    const progress_meter progress(rect_height(area));
    for (int32_t y = area.top; y <= area.bottom; ++y) {
        QM_TRY(progress.report(y));
        row_blenders[mode]({own.row(y), second.row(y), background.row(y), own_alpha.row(y), second_alpha.row(y)},
                           result);
        // The target is also the first layer, so a row may be written only after it has been read.
        // Rows are read by their position in the image, but the segment counts from the top of the
        // area.
        DIB_row_segment_set(target, segment_of(area, y - area.top), result);
    }
    return {};
}

/// A duplicate would lack the alpha images, so the image itself is blended and the outside is put back.
Status blend_region(bitmap& target, const layers& all, const placed_region& region, int32_t mode) {
    const bitmap before = QM_TRY(packed_copy_of(target, region.area()));
    // The status is kept rather than returned at once, so that the outside is put back even if the
    // blend stopped halfway.
    const Status blended = blend_area(target, all, region.area(), mode);
    QM_TRY(region.copy(region_side::outside, before, target));
    return blended;
}

Status iQM_IP_blend_with_alpha(image_record& image, HQUIL second, HQUIL background, const rect* area, int32_t mode) {
    std::optional<placed_region> region;
    if (image.is_region_on) {
        region = QM_TRY(placed_region::of(image));
        // A region that leaves nothing to work on is a success, and the other arguments are then
        // not checked.
        if (!region) return {};
    }
    if (mode < 0 || mode >= std::ssize(row_blenders)) return fail(QM_ERR_OPTION, mode);
    const layers all = QM_TRY(checked_layers(image, second, background));
    // Comes after the checks, so a refused call does not change the depth. The layers point at the
    // record's own bitmap member and so see the promoted pixels.
    if (image.pixels.bits() != 24 && !blends_by_value(all)) QM_TRY(iQM_IP_color_promote(image, QM_PROMOTE_TO_24));

    return with_packed_rows(image, [&] {
        return region ? blend_region(image.pixels, all, *region, mode)
                      : blend_area(image.pixels, all, working_rect(image.pixels, area), mode);
    });
}

}  // namespace

QM_API int32_t QM_CALL QM_IP_blend_with_alpha(HQUIL image, HQUIL second, HQUIL background, const QM_rect* area,
                                              int32_t mode) {
    return framed_if_valid(
        image, [&](image_record& record) { return iQM_IP_blend_with_alpha(record, second, background, area, mode); });
}

}  // namespace qm
