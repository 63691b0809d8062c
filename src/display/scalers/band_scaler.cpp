/*
 * Produces a scaled image band by band. Creation checks the source rectangle and prepares the
 * column map and the sampler; after that each scaled row is traced to its source rows, sampled,
 * and then dithered, masked or left as it is. Scaled rows that share a source row are sampled
 * once. One band is kept between calls and overwritten by the next.
 */
#include "display/scalers/band_scaler.hpp"

#include "core/progress.hpp"
#include "display/scalers/registry.hpp"

namespace qm {
namespace {

bool is_band_depth(int32_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == true_color_bits; }

void pass_through(const dspl_LUT_record& tables, bytes row, size_t count) {
    for (color& pixel : std::span(reinterpret_cast<color*>(row.data()), count)) {
        pixel = {tables.blue[pixel.blue], tables.green[pixel.green], tables.red[pixel.red]};
    }
}

}  // namespace

// With a stride of 300 bytes a budget of 1000 gives 3 rows. A budget of 100 still gives one,
// although it does not fit.
int32_t frmt_strip_rows_get(int32_t width, int32_t height, int32_t bits, uint64_t budget) {
    return static_cast<int32_t>(std::clamp<uint64_t>(budget / row_stride(width, bits), 1, height));
}

Result<band_scaler> band_scaler::create(image_record& image, const FM_display_prep& prep, const scaling& scale,
                                        const rect_xywh& part) {
    // A hook or a window procedure may have changed the image since it was laid out.
    if (rect_intersect(scale.source, whole_rect(image.pixels)) != scale.source) return fail(QM_ERR_DIMENSIONS);

    band_scaler scaler(prep, scale, part);
    column_map columns = QM_TRY(column_map::create(scale.source, scale.width, part.x, part.width));
    scaler.sampler_ = QM_TRY(fm_sampler_create({image, prep, std::move(columns), scale.source.height / scale.height}));
    if (!is_band_depth(prep.out_bits)) return fail(QM_ERR_DISPLAY_DEPTH, prep.out_bits);
    // Only dithering and masking need the samples apart from the band. Otherwise the buffer stays
    // empty, which tells scale_rows to sample straight into the band.
    if (prep.dithers_to || prep.mask_key) {
        QM_TRY(scaler.samples_.resize(static_cast<int64_t>(row_stride(part.width, prep.sample_bits))));
    }
    return scaler;
}

/// Scaled rows and source rows both count from the bottom here.
source_rows band_scaler::source_of(int32_t y) const {
    // Neighbouring rows share an edge, so no source row is lost or counted twice: 10 rows shown as
    // 4 have the edges 0, 2, 5, 7 and 10. When enlarging, a count can be 0.
    const auto edge = [&](int64_t row) { return static_cast<int32_t>(row * scale_.source.height / scale_.height); };
    const int32_t first = edge(y);
    return {scale_.source.y + scale_.source.height - 1 - first, edge(y + 1) - first};
}

void band_scaler::fetch(source_rows rows, bytes samples) {
    sampler_->fetch(rows, samples);
    if (prep_.sample_bits == true_color_bits && prep_.tables) pass_through(*prep_.tables, samples, part_.width);
}

Result<bitmap_view> band_scaler::scale_rows(int32_t top, int32_t rows) {
    if (band_.height() != rows) {
        // The old band is released first, so that two never exist at once.
        band_ = {};
        band_ = QM_TRY(bitmap::create(DIB_init(part_.width, rows, prep_.out_bits), prep_.palette()));
    }
    const progress_meter progress(reports_progress_ ? settings.progress_callback : nullptr, settings.progress_user,
                                  scale_.height);
    const sample_row samples{samples_.span(), static_cast<size_t>(part_.width), prep_.sample_bits, prep_.sample_colors};
    // `top` counts downwards but y upwards: for a height of 100, the 10 rows from top 0 start at y
    // 90.
    const int32_t first_y = scale_.height - top - rows;

    std::optional<int32_t> fetched;
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t y = first_y + i;
        const source_rows source = source_of(y);
        const bytes row = band_.stored_row(i);
        // `fetched` starts empty in each call, so the first row is never a repeat and the row
        // before it is never asked for.
        const bool is_repeated = std::exchange(fetched, source.bottom) == source.bottom;
        if (!is_repeated) fetch(source, samples_.empty() ? row : samples_.span());

        // This comes before the test for a repeat because the dither also depends on y.
        if (prep_.dithers_to) {
            dither_row(samples, *prep_.dithers_to, part_.x, y, row);
        } else if (is_repeated) {
            std::ranges::copy(band_.stored_row(i - 1), row.begin());
        } else if (prep_.mask_key) {
            mark_row(samples, *prep_.mask_key, row);
        }
        // Callers have always seen antialiased rows counted from 1.
        QM_TRY(progress.report(prep_.antialiasing.is_on() ? y + 1 : y));
    }
    return bitmap_view(band_);
}

}  // namespace qm
