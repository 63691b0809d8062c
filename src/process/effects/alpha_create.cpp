// An alpha image from the difference between an image and its background.
#include "image/attributes.hpp"
#include "process/access/segments.hpp"
#include "process/effects/channel_reader.hpp"
#include "quillmark/combine.h"

namespace qm {
namespace {

// Builds an alpha image that is high where an image differs from its background, and attaches it
// to that image. Both are read as rows of three-byte colours, a missing background as black. The
// relative differences of a pixel's three channels are averaged into one alpha value, stored as
// 8-bit grey or as a single bit.
constexpr int32_t channels = sizeof(color);

/// A 1-bit pixel counts as the grey of its entry's blue value.
Result<channel_reader> color_reader(const bitmap& pixels, const rect& area) {
    const const_palette_span own = pixels.palette();
    if (pixels.bits() != 1) return channel_reader::create(pixels, own, area, channels);
    return channel_reader::create(pixels, std::array{gray_entry(own[0].blue), gray_entry(own[1].blue)}, area, channels);
}

/// As a share of the larger value: in 255ths, or rounded to 0 or 1.
int32_t relative_difference(int32_t a, int32_t b, int32_t kind) {
    const int32_t larger = std::max(a, b);
    const int32_t difference = std::abs(a - b);
    // Two zeros do not differ, and the division below needs a value above 0.
    if (larger == 0) return 0;
    // For 200 and 50 the grey kind gives 150 * 255 / 200 = 191, and the bitonal kind (150 + 100) /
    // 200 = 1. A difference of exactly half the larger value still rounds up to 1.
    return (kind == QM_ALPHA_GRAY ? difference * UINT8_MAX : difference + larger / 2) / larger;
}

void compare_row(const_bytes own, const_bytes background, int32_t kind, bytes alphas) {
    for (size_t x = 0; x < alphas.size(); ++x) {
        int32_t sum = 0;
        for (size_t i = x * channels; i < (x + 1) * channels; ++i)
            sum += relative_difference(own[i], background[i], kind);
        // The average is truncated, so a bitonal pixel is set just when all three channels gave 1;
        // two of them make 2 / 3 = 0.
        alphas[x] = static_cast<uint8_t>(sum / channels);
    }
}

Status iQM_image_create_alpha(image_record& image, HQUIL background_handle, int32_t kind) {
    const int32_t width = image.pixels.width();
    const int32_t height = image.pixels.height();
    const image_record* background = background_handle ? QM_TRY(require_image(background_handle)) : nullptr;
    // A larger background is accepted, and what lies beyond the image's bounds is not compared.
    if (background && (background->pixels.width() < width || background->pixels.height() < height)) {
        return fail(QM_ERR_INCOMPATIBLE, image.handle(), background_handle);
    }
    if (kind != QM_ALPHA_BITONAL && kind != QM_ALPHA_GRAY) return fail(QM_ERR_OPTION, kind);

    const rect area = bounds_of(image.pixels);
    auto own = QM_TRY(color_reader(image.pixels, area));
    auto behind =
        QM_TRY(background ? color_reader(background->pixels, area) : channel_reader::constant(0, area, channels));
    auto alphas = QM_TRY(buffer<uint8_t>::create(width));
    const int32_t bits = kind == QM_ALPHA_GRAY ? 8 : 1;
    owned_image alpha = QM_TRY(make_image(QM_TRY(bitmap::create(DIB_init(width, height, bits), gray_ramp(bits)))));

    const progress_meter progress(height);
    for (int32_t y = 0; y < height; ++y) {
        QM_TRY(progress.report(y));
        compare_row(own.row(y), behind.row(y), kind, alphas);
        DIB_row_segment_set(alpha->pixels, segment_of(area, y), alphas);
    }

    // The new image is released only once it is attached, so if attaching fails its owner still
    // frees it.
    QM_TRY(iQM_image_alpha_set(image, alpha->handle()));
    std::ignore = alpha.release();
    return {};
}

}  // namespace

QM_API int32_t QM_CALL QM_image_create_alpha(HQUIL image, HQUIL background, int32_t kind) {
    return framed_if_valid(image,
                           [&](image_record& record) { return iQM_image_create_alpha(record, background, kind); });
}

}  // namespace qm
