// False colours for an 8-bit grey image, in its palette alone.
#include "image/image.hpp"
#include "quillmark/tone.h"

namespace qm {
namespace {

// Recolours an 8-bit grey image by rewriting its palette, so the pixel bytes stay as they are and
// serve as indexes into the new colours. Both exports first fetch the palette through one check,
// which refuses an unknown handle, another depth or a palette that is not grey, and then write
// into it in place.
Result<palette_span> gray_palette_of(HQUIL handle) {
    const image_record* image = find_image(handle);
    const int32_t bits = image ? image->pixels.bits() : 0;
    if (bits != 8 || !is_gray_scale(image->pixels.palette())) return fail(QM_ERR_GRAY8_ONLY, bits);
    return image->pixels.palette();
}

void paint(palette_span entries, color shown) {
    for (palette_entry& entry : entries) entry = {shown.blue, shown.green, shown.red, entry.reserved};
}

void lay_gradients(palette_span palette, uint32_t count) {
    for (size_t level = 0; level < palette.size(); ++level) {
        palette[level].red = static_cast<uint8_t>(level);
        // The product keeps its low 8 bits: with a count of 4, level 63 gives 252 and level 64
        // starts again at 0.
        palette[level].green = static_cast<uint8_t>(level * count);
    }
    if (count == 0) return;

    // The blue bands are laid from the bright end, so the darkest entries may be left over.
    const size_t band_size = palette.size() / count;
    // With 256 entries and a count of 3, bands are 85 long and entry 0 keeps its blue. A count
    // above the palette size makes this span empty, so the loop never divides by a zero band size.
    const palette_span bands = palette.last(band_size * count);
    for (size_t i = 0; i < bands.size(); ++i) bands[i].blue = static_cast<uint8_t>(i % band_size * count);
}

Status iQM_IP_pseudocolor_limits(HQUIL image, const color* low_color, const color* high_color, uint32_t low_limit,
                                 uint32_t high_limit) {
    const palette_span palette = QM_TRY(gray_palette_of(image));
    QM_TRY(require(low_color));
    QM_TRY(require(high_color));
    // Both limits are inclusive and keep their low 8 bits. Where the ranges overlap, the high
    // colour wins, being painted last.
    paint(palette.first(static_cast<uint8_t>(low_limit) + 1), *low_color);
    paint(palette.subspan(static_cast<uint8_t>(high_limit)), *high_color);
    return {};
}

Status iQM_IP_pseudocolor_small_grads(HQUIL image, uint32_t gradient_count) {
    lay_gradients(QM_TRY(gray_palette_of(image)), gradient_count);
    return {};
}

}  // namespace

QM_API int32_t QM_CALL QM_IP_pseudocolor_limits(HQUIL image, const QM_color* low_color, const QM_color* high_color,
                                                uint32_t low_limit, uint32_t high_limit) {
    return framed([&] { return iQM_IP_pseudocolor_limits(image, low_color, high_color, low_limit, high_limit); });
}

QM_API int32_t QM_CALL QM_IP_pseudocolor_small_grads(HQUIL image, uint32_t gradient_count) {
    return framed([&] { return iQM_IP_pseudocolor_small_grads(image, gradient_count); });
}

}  // namespace qm
