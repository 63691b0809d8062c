/*
 * Turns the visible part of a placed image into strips that a sink can copy to a device, either
 * cut and scaled to their size there or as one unscaled strip. Both routes build a masked_scaler,
 * which works in the image's unturned frame: it scales rows, marks transparent pixels in a 1-bit
 * mask, and only then turns both to the device's frame. A mask image joins that mask before or
 * after the turn, depending on the frame it is placed in, or travels as an overlay when the strip
 * is unscaled. A sink must finish with a strip before it returns, because the scaler replaces its
 * mask for the next one.
 */
#include "display/strips.hpp"

#include "display/bands.hpp"
#include "display/scalers/band_scaler.hpp"
#include "display/scalers/registry.hpp"

namespace qm {
namespace {

// The sums are made in 64 bits and then clamped, so a far offset ends at the edge of the 32-bit
// range instead of wrapping to the other side. Only the corner is clamped; the size stays as it
// was.
rect_xywh moved(const rect_xywh& area, int64_t x, int64_t y) {
    return {saturated<int32_t>(area.x + x), saturated<int32_t>(area.y + y), area.width, area.height};
}

rect_xywh relative_to(const rect_xywh& outer, const rect_xywh& area) {
    // The corner is widened before it is negated, since the lowest 32-bit value has no positive
    // counterpart.
    return moved(area, -int64_t{outer.x}, -int64_t{outer.y});
}

scaling unscaled(const rect_xywh& source) { return {source, source.width, source.height}; }
rect_xywh all_of(const scaling& scale) { return {0, 0, scale.width, scale.height}; }

/// A group's mask image, whose black pixels hide the image.
struct mask_overlay {
    image_record* image;
    rect_xywh source;
    rect_xywh placement;
    bool is_on_image;  ///< the placement is in the unturned frame, not in the device's

    // Goes the same way as the transparent colour in masked_scaler: the default colour is the key,
    // and pixels that match it come out as hidden. `part` counts from the corner of the scaled
    // mask image, not from the device.
    Result<band_scaler> scaler(const scaling& scale, const rect_xywh& part) const {
        return band_scaler::create(*image, FM_mask_prepare(image->pixels, color{}), scale, part);
    }

    /// `mask` covers `area`, which is in the placement's frame.
    Status add_to(const bitmap_view& mask, const rect_xywh& area) const {
        // Only the overlap is scaled. `mask` and the placement have different corners, so the
        // overlap is expressed twice: relative to the placement to find the rows to scale, and
        // relative to `area` to find where they land in `mask`.
        const rect_xywh shared = rect_intersect(area, placement);
        if (rect_is_empty(shared)) return {};
        const rect_xywh part = relative_to(placement, shared);
        band_scaler hiding = QM_TRY(scaler({source, placement.width, placement.height}, part));
        const bitmap_view hidden = QM_TRY(hiding.scale_rows(part.y, part.height));
        // The marks are added with OR, so a pixel that the transparent colour has already hidden
        // stays hidden.
        return dspl_mask_or_at(mask, hidden, {shared.x - area.x, shared.y - area.y});
    }
};

// Scales position and size by the ratio of the shown image to its source rectangle. The product is
// formed in 64 bits before the division, which keeps the fraction until the end and then drops it.
// Neither side of `source` may be zero.
rect_xywh zoomed(const rect_xywh& area, const rect_xywh& source, const rect_xywh& placement) {
    const auto across = [&](int64_t length) { return saturated<int32_t>(length * placement.width / source.width); };
    const auto down = [&](int64_t length) { return saturated<int32_t>(length * placement.height / source.height); };
    return {across(area.x), down(area.y), across(area.width), down(area.height)};
}

/// Nothing when there is no mask image, or none of it is visible.
std::optional<mask_overlay> overlay_of(const display_geometry& geometry) {
    const transparency_settings& transparency = geometry.prepared.transparency;
    image_record* image = transparency.flags & QM_TRANSPARENT_MASK ? find_image(transparency.mask_image) : nullptr;
    if (!image) return std::nullopt;

    // The mask image may have shrunk since it was set.
    const rect_xywh source = rect_intersect(transparency.mask_rect, whole_rect(image->pixels));
    // The size comes from the clipped source, so the mask image lies one to one on its frame
    // unless it is zoomed below.
    mask_overlay overlay{
        image, source, {transparency.mask_offset.x, transparency.mask_offset.y, source.width, source.height}, false};
    rect_xywh& placement = overlay.placement;
    switch (transparency.flags & QM_MASK_PLACEMENT) {
        case QM_MASK_ON_DEVICE: break;
        case QM_MASK_ON_DRAWING:
            placement = moved(placement, geometry.prepared.drawing_rect.x, geometry.prepared.drawing_rect.y);
            break;
        default:
            const rect_xywh& shown = geometry.placement.unturned;
            // The zoom comes before the move, because the offset is counted in image pixels and
            // the image's corner in shown ones. With 200 image pixels shown over 400 from x = 30,
            // an offset of 10 and a width of 50 become 20 and 100, and the mask image then starts
            // at x = 50.
            if (transparency.flags & QM_MASK_ZOOMED) placement = zoomed(placement, geometry.prepared.image_rect, shown);
            placement = moved(placement, shown.x, shown.y);
            overlay.is_on_image = true;
    }
    // The visible part must be taken in the same frame as the placement; under a turn the two
    // frames give different rectangles.
    const rect_xywh& visible = overlay.is_on_image ? geometry.visible.unturned : geometry.visible.device;
    return rect_is_empty(rect_intersect(placement, visible)) ? std::nullopt : std::optional(overlay);
}

/// Scales rows of the image, and marks those of their pixels that have the transparent colour.
class masked_scaler {
public:
    static Result<masked_scaler> create(const strip_job& job, const scaling& scale, const rect_xywh& part) {
        masked_scaler result(job, QM_TRY(band_scaler::create(job.image, job.prep, scale, part)));
        // Only the scaler of the pixels reports. The one for the key goes over the same rows and
        // would count them a second time.
        if (job.reports_progress) result.pixels_.report_progress();

        // An antialiased pixel has no single source, so it is judged by the colour that it is drawn in. A dithered one
        // has lost that colour.
        const bool judges_band = job.prep.antialiasing.is_on() && !job.prep.dithers_to;
        // A scaler for the key is made when there is no antialiasing, or when the output is
        // dithered. It gets the same scale and part as the pixels, so that the rows of both match
        // pixel for pixel. Without it, scale() falls back to mask_from_band().
        if ((result.transparency_.flags & QM_TRANSPARENT_COLOR) && !judges_band) {
            const FM_display_prep prep = FM_mask_prepare(job.image.pixels, result.transparency_.key);
            result.key_ = QM_TRY(band_scaler::create(job.image, prep, scale, part));
        }
        return result;
    }

    /// The pixels and the mask, still unturned.
    Result<display_strip> scale(int32_t top, int32_t rows) {
        display_strip strip{.pixels = QM_TRY(pixels_.scale_rows(top, rows))};
        if (key_) {
            strip.mask = QM_TRY(key_->scale_rows(top, rows));
        } else if (transparency_.is_on()) {
            // This also runs when transparency is on without a transparent colour. No pixel is
            // marked then, but the mask has to exist, because a mask image is merged into it
            // later.
            strip.mask = QM_TRY(mask_from_band(strip.pixels));
        }
        return strip;
    }

    // Pixels and mask get the same turn, so that each mark stays on its pixel. A strip without
    // transparency has no mask to turn.
    Status turn(display_strip& strip) {
        strip.pixels = QM_TRY(pixel_turner_.turned(strip.pixels));
        if (strip.mask) strip.mask = QM_TRY(mask_turner_.turned(strip.mask));
        return {};
    }

private:
    masked_scaler(const strip_job& job, band_scaler pixels)
        : transparency_(job.geometry.prepared.transparency),
          pixels_(std::move(pixels)),
          pixel_turner_(job.geometry.turn),
          mask_turner_(job.geometry.turn) {}

    Result<bitmap_view> mask_from_band(const bitmap_view& band) {
        // The mask is kept in a member because the returned view refers to it. The next call
        // replaces it, so the view of an earlier strip must no longer be in use by then.
        mask_ = QM_TRY(bitmap::create(DIB_init(band.width(), band.height(), 1), black_and_white));
        if (transparency_.flags & QM_TRANSPARENT_COLOR) {
            for (int32_t y = 0; y < band.height(); ++y) {
                mark_row({band.row(y), static_cast<size_t>(band.width()), band.bits(), band.palette()},
                         transparency_.key, mask_.row(y));
            }
        }
        return bitmap_view(mask_);
    }

    transparency_settings transparency_;
    band_scaler pixels_;
    std::optional<band_scaler> key_;
    bitmap mask_;
    band_turner pixel_turner_;
    band_turner mask_turner_;
};

}  // namespace

Result<FM_display_prep> dspl_display_prepare(const display_view& view, const display_geometry& geometry,
                                             int32_t device_bits) {
    // The size passed is that of the unturned placement, since scaling comes before turning.
    return FM_display_prepare(view.image.pixels, {geometry.prepared, dspl_LUT_load(view.image, view.group), device_bits,
                                                  geometry.placement.unturned});
}

// Walks over the visible rows in the unturned frame, in an order that makes the strips appear on
// the device from the top or from the left. Each strip goes to the sink before the next is scaled,
// and QM_TRY leaves at the first failure, so strips that were already delivered stay delivered.
Status dspl_strips_scale(const strip_job& job, uint64_t budget, const strip_sink& sink) {
    const auto& [prepared, turn, paint_area, placement, visible] = job.geometry;
    const rect_xywh part = relative_to(placement.unturned, visible.unturned);
    const scaling scale{prepared.image_rect, placement.unturned.width, placement.unturned.height};
    masked_scaler scaler = QM_TRY(masked_scaler::create(job, scale, part));
    const std::optional<mask_overlay> overlay = overlay_of(job.geometry);

    const int32_t most_rows = frmt_strip_rows_get(part.width, part.height, job.prep.out_bits, budget);
    // With exchanged axes a band of rows becomes a band of columns, so mirroring from left to
    // right decides which end comes first. Otherwise mirroring from top to bottom does.
    const bool starts_at_bottom = turn.exchanges_axes ? turn.mirrors_x : turn.mirrors_y;
    for (int32_t done = 0; done < part.height;) {
        const int32_t count = std::min(most_rows, part.height - done);
        // Counts from the top of the visible part. For 100 rows in strips of at most 40, starting
        // at the bottom, the tops are 60, 20 and 0, and the last strip has 20 rows.
        const rect_xywh rows{0, starts_at_bottom ? part.height - done - count : done, part.width, count};
        done += count;

        // The scaler counts rows from the top of the whole placement, hence the added part.y.
        display_strip strip = QM_TRY(scaler.scale(part.y + rows.y, count));
        strip.area = moved(turn.part(rows, part.width, part.height), visible.device.x, visible.device.y);
        if (overlay && overlay->is_on_image) {
            // This must come before the turn, while the mask still lies in the same unturned frame
            // as the placement.
            QM_TRY(overlay->add_to(strip.mask, moved(rows, visible.unturned.x, visible.unturned.y)));
        }
        QM_TRY(scaler.turn(strip));
        // From here the mask lies as on the device, as do strip.area and the placement.
        if (overlay && !overlay->is_on_image) QM_TRY(overlay->add_to(strip.mask, strip.area));
        QM_TRY(sink(strip));
    }
    return {};
}

Status dspl_whole_scale(const strip_job& job, const strip_sink& sink) {
    const display_geometry& geometry = job.geometry;
    const scaling scale = unscaled(geometry.prepared.image_rect);
    masked_scaler scaler = QM_TRY(masked_scaler::create(job, scale, all_of(scale)));
    display_strip strip = QM_TRY(scaler.scale(0, scale.height));
    QM_TRY(scaler.turn(strip));
    // The strip holds the whole image rectangle, so its area is the whole placement and may reach
    // beyond the visible part.
    strip.area = geometry.placement.device;

    const std::optional<mask_overlay> overlay = overlay_of(geometry);
    if (!overlay) return sink(strip);

    // The mask image has its own ratio of source to placement. As the strip is unscaled, it cannot
    // be merged into strip.mask pixel by pixel, and gets its own bitmap and area.
    const scaling overlay_scale = unscaled(overlay->source);
    // A mask image placed in the device's frame already lies as it is shown, so it keeps the
    // default turn. One on the image has to follow the image, in its bitmap as well as in its
    // area.
    const frame_turn turn = overlay->is_on_image ? geometry.turn : frame_turn{};
    band_scaler hiding = QM_TRY(overlay->scaler(overlay_scale, all_of(overlay_scale)));
    band_turner turner(turn);
    const bitmap_view hidden = QM_TRY(hiding.scale_rows(0, overlay_scale.height));
    strip.overlay = QM_TRY(turner.turned(hidden));
    strip.overlay_area = turn.rect(overlay->placement, geometry.prepared.device_rect);
    return sink(strip);
}

}  // namespace qm
