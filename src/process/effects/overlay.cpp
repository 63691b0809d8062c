// Texture and watermark: another image added as a relief, in which middle grey changes nothing.
#include "process/access/depths.hpp"
#include "process/access/segments.hpp"
#include "process/effects/channel_reader.hpp"
#include "process/effects/operations.hpp"
#include "process/region/masked_copy.hpp"
#include "quillmark/combine.h"
#include "quillmark/effects.h"

namespace qm {
namespace {

// Each byte becomes target + relief - 127, clipped to 0 to 255, so a relief of 137 raises a level
// by 10. The combiner is called without a null test because this operation is one that
// combiner_for knows.
void add_relief(bytes target, const_bytes relief) {
    sample_combiner_for(QM_ARITH_ADD_BIASED, sample_type::byte)(target, relief);
}

/// An 8-bit relief counts by its indices, in all three channels.
Result<channel_reader> relief_reader(const image_record& image, const bitmap& relief, const rect& area) {
    // The reader delivers sizeof(color) bytes for each pixel and add_relief works byte by byte, so
    // the target has to be laid out as 24-bit colour too.
    if (image.pixels.bits() != 24 || (relief.bits() != 8 && relief.bits() != 24)) {
        return fail(QM_ERR_INCOMPATIBLE, image.pixels.bits(), relief.bits());
    }
    return channel_reader::create(relief, gray_ramp(), area, sizeof(color));
}

/// Adds what lies of a tile within `area`.
void add_tile(const bitmap& pixels, const rect& area, const rect& tile, channel_reader& texture) {
    const auto shown = rect_overlap(area, tile);
    if (!shown) return;
    for (int32_t y = shown->top; y <= shown->bottom; ++y) {
        const bytes target = segment_bytes(pixels, {y, shown->left, rect_width(*shown)});
        // Taking off the tile's corner turns image coordinates into texture coordinates. If the
        // tile starts at column 100 and the overlap at 130, reading starts at texture column 30.
        add_relief(target, texture.row(y - tile.top).subspan((shown->left - tile.left) * sizeof(color), target.size()));
    }
}

Status iQM_FX_texture(image_record& image, const rect* area, HQUIL texture_handle) {
    QM_TRY(require_gray_or_color(image.pixels));
    const bitmap& texture = QM_TRY(require_image(texture_handle))->pixels;
    // This has to come before the tile counts, which divide by the texture's width and height.
    if (texture.is_empty()) return fail(QM_ERR_DIMENSIONS, texture.width(), texture.height());
    auto reader = QM_TRY(relief_reader(image, texture, bounds_of(texture)));

    const rect textured = working_rect(image.pixels, area);
    // Tiles are laid out from the corner of the bitmap, not of the area, so the choice of area
    // does not shift the pattern. A width of 250 takes 3 tiles of 100.
    const int32_t across = divide_rounding_up(image.pixels.width(), texture.width());
    const int32_t count = across * divide_rounding_up(image.pixels.height(), texture.height());
    const progress_meter progress(count);
    for (int32_t i = 0; i < count; ++i) {
        // Tiles run row by row: with 3 across, tile 4 is the second one in the second row.
        const int32_t left = i % across * texture.width();
        const int32_t top = i / across * texture.height();
        // The last tile in a row can reach past the bitmap, so its right edge is worked out in 64
        // bits and limited.
        const rect tile{left, top, saturated<int32_t>(int64_t{left} + texture.width() - 1), top + texture.height() - 1};
        add_tile(image.pixels, textured, tile, reader);
        // If a report fails, the loop ends with the earlier tiles already added to this bitmap.
        if (count > 1) QM_TRY(progress.report(i));
    }
    return {};
}

Status iQM_FX_watermark(image_record& image, const rect* area, HQUIL watermark_handle) {
    QM_TRY(require_gray_or_color(image.pixels));
    const bitmap& watermark = QM_TRY(require_image(watermark_handle))->pixels;
    if (bounds_of(watermark) != bounds_of(image.pixels)) {
        return fail(QM_ERR_INCOMPATIBLE, image.handle(), watermark_handle);
    }

    // An image that is its own watermark would be read where it has already changed.
    const bitmap unchanged = &watermark == &image.pixels ? QM_TRY(watermark.copy()) : bitmap();
    const rect marked = working_rect(image.pixels, area);
    // The reader starts at column 0 of the watermark, and rows are counted from the top of the
    // area. The watermark's top left corner thus falls on that of the area: for an area starting
    // at (20, 10), that pixel receives watermark pixel (0, 0).
    auto reader = QM_TRY(relief_reader(image, unchanged ? unchanged : watermark, {0, 0, rect_width(marked) - 1, 0}));
    return for_each_segment(marked, [&](const row_segment& segment) {
        add_relief(segment_bytes(image.pixels, segment), reader.row(segment.row - marked.top));
    });
}

}  // namespace

QM_API int32_t QM_CALL QM_FX_texture(HQUIL image, const QM_rect* area, HQUIL texture) {
    return framed(image,
                  [&](image_record& record) { return through_masked_copy(record, area, iQM_FX_texture, texture); });
}

// The worker compares the watermark's bounds with those of the record it is given, so that record
// has to be as large as the whole image.
QM_API int32_t QM_CALL QM_FX_watermark(HQUIL image, const QM_rect* area, HQUIL watermark) {
    return framed(image,
                  [&](image_record& record) { return through_whole_copy(record, area, iQM_FX_watermark, watermark); });
}

}  // namespace qm
