/*
 * Mirrors an image left to right, top to bottom, or both at once. flip picks the path by direction
 * and by whether the bitmap holds runs: packed rows are changed in place, while run lists are
 * mirrored into a new bitmap or, for a vertical flip, just reordered. iQM_IP_flip puts notices
 * around this, and turn_half leaves them out. A packed flip that stops halfway leaves the image
 * partly changed; a run mirror that fails leaves the old bitmap.
 */
#include "process/geometry/flip.hpp"

#include <ranges>

#include "image/bits.hpp"
#include "process/access/segments.hpp"
#include "process/geometry/mirrored_row.hpp"
#include "quillmark/module/process.h"

namespace qm {
namespace {

Status mirror_packed(const bitmap_view& pixels) {
    const bool is_bitonal = pixels.bits() == 1;
    mirrored_row mirrored = QM_TRY(
        mirrored_row::create(pixels.width(), pixels.bits(), is_bitonal ? QM_ERR_ALLOC_FAILED : QM_ERR_NO_MEMORY));
    const size_t width = pixels.width();
    return for_each_row(pixels.height(), [&](int32_t i) {
        // The order shows after a stop.
        const bytes row = pixels.bits() == 4 ? pixels.row(i) : pixels.stored_row(i);
        // The whole row is held before any of it is written, so it can be both source and target.
        mirrored.load(row);
        mirrored.store(row);
        // store() leaves the padding alone, so it is cleared here: at a width of 13, from bit 13
        // up to 16.
        if (is_bitonal) bits_fill(row, width, (width + 7) / 8 * 8, false);
    });
}

Status exchange_packed_rows(const bitmap_view& pixels) {
    // With an odd height the middle row is its own partner and needs no exchange.
    return for_each_row(pixels.height() / 2,
                        [&](int32_t i) { std::ranges::swap_ranges(pixels.row(i), pixels.stored_row(i)); });
}

Status turn_packed_half(const bitmap_view& pixels) {
    mirrored_row upper = QM_TRY(mirrored_row::create(pixels.width(), pixels.bits()));
    mirrored_row lower = QM_TRY(mirrored_row::create(pixels.width(), pixels.bits()));
    const auto exchange = [&](int32_t i) {
        upper.load(pixels.row(i));
        lower.load(pixels.stored_row(i));
        upper.store(pixels.stored_row(i));
        lower.store(pixels.row(i));
    };
    QM_TRY(for_each_row(pixels.height() / 2, exchange));
    // The middle row is loaded into both holders and stored twice with the same content, which
    // mirrors it.
    if (pixels.height() % 2 != 0) exchange(pixels.height() / 2);
    return {};
}

/// Mirrors each run list into the same row of a new bitmap, or into the opposite one. Progress counts from
/// `first_step`.
Status mirror_runs(image_record& image, bool is_upside_down, int32_t first_step) {
    const bitmap& source = image.pixels;
    bitmap result = QM_TRY(image.new_bitmap(source.width(), source.height()));
    runs_builder builder = QM_TRY(runs_builder::create(source.width()));

    const progress_meter progress(source.height());
    for (int32_t y = 0; y < source.height(); ++y) {
        const auto changes = source.runs(y).changes();
        builder.clear();
        // The new row starts with the value that the old one ended with, which is 1 after an even
        // number of changes. With changes at 2 and 5 in a width of 10 it starts with 1 and flips
        // at 5 and 8.
        builder.set_from(0, changes.size() % 2 == 0);
        for (const int32_t column : changes | std::views::reverse) builder.flip_from(source.width() - column);
        QM_TRY(result.store_row(is_upside_down ? source.height() - 1 - y : y, builder.changes()));
        QM_TRY(progress.report(first_step + y));
    }
    QM_TRY(result.compact_runs());
    image.replace_bitmap(std::move(result));
    return {};
}

Status flip(image_record& image, int32_t direction) {
    bitmap& pixels = image.pixels;
    if (direction == QM_FLIP_HORIZONTAL)
        return pixels.has_runs() ? mirror_runs(image, false, 1) : mirror_packed(pixels);
    if (direction != QM_FLIP_VERTICAL) return fail(QM_ERR_OUT_OF_LIMITS, direction);
    if (!pixels.has_runs()) return exchange_packed_rows(pixels);
    pixels.reverse_run_rows();
    return {};
}

}  // namespace

Status iQM_IP_flip(image_record& image, int32_t direction) {
    image.notify(QM_CHANGE_WILL_FLIP, direction);
    QM_TRY(flip(image, direction));
    image.notify(QM_CHANGE_FLIPPED, direction);
    return {};
}

Status turn_half(image_record& image) {
    return image.pixels.has_runs() ? mirror_runs(image, true, 0) : turn_packed_half(image.pixels);
}

QM_API int32_t QM_CALL QM_IP_flip(HQUIL image, int32_t direction) {
    return framed(image, [&](image_record& record) { return iQM_IP_flip(record, direction); });
}

QM_API int32_t QM_CALL iQM_IP_flip(HQUIL image, int32_t direction) {
    return unframed(image, [&](image_record& record) { return iQM_IP_flip(record, direction); });
}

}  // namespace qm
