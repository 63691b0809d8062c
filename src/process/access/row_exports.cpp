// The callers' access to single pixels, row segments and whole rows.
#include "process/access/checks.hpp"
#include "process/access/segments.hpp"
#include "quillmark/module/process.h"
#include "quillmark/pixels.h"

namespace qm {
namespace {

// The bounds are tested before the pointer, so a bad position is the error reported when both are
// wrong. The target receives unpacked_pixel_size() bytes, which is 3 for 24 bits.
Status iQM_DIB_pixel_get(const bitmap& pixels, int32_t x, int32_t y, void* pixel) {
    QM_TRY(require_inside(pixels, x, 1, y, y));
    QM_TRY(require(pixel));
    pixel_value_store(DIB_pixel_get(pixels, x, y), pixels.bits(), static_cast<uint8_t*>(pixel));
    return {};
}

Status iQM_DIB_pixel_set(const image_record& image, int32_t x, int32_t y, const void* pixel) {
    QM_TRY(require_packed_rows(image));
    QM_TRY(require_inside(image.pixels, x, 1, y, y));
    QM_TRY(require(pixel));
    DIB_pixel_set(image.pixels, x, y, pixel_value_of(static_cast<const uint8_t*>(pixel), image.pixels.bits()));
    return {};
}

/// The segment that a caller means, with a count of 0 when there is nothing to move. An unknown mode is refused with
/// `mode_in_error` as the record's first integer.
Result<row_segment> checked_segment(const bitmap& pixels, row_segment segment, const void* buffer, int32_t mode,
                                    int32_t mode_in_error) {
    // From 8 bits up an unknown mode gets through and the segment then moves as unpacked; both
    // layouts hold the same bytes there.
    if (pixels.bits() < 8 && mode != QM_PIXELS_PACKED && mode != QM_PIXELS_UNPACKED) {
        // A 1-bit bitmap answers the run mode with QM_ERR_NOT_DONE, and other depths below 8
        // answer it with the limits error.
        if (pixels.bits() == 1 && mode == QM_PIXELS_RUNS) return fail(QM_ERR_NOT_DONE);
        return fail(QM_ERR_OUT_OF_LIMITS, mode_in_error);
    }
    // The caller's count is ignored for a whole row, so this has to come before the test for an
    // empty segment.
    if (segment.column == QM_WHOLE_ROW) segment = {segment.row, 0, pixels.width()};
    // An empty segment succeeds without a look at its position or buffer, so a null buffer is
    // accepted here.
    if (segment.count < 1) return row_segment{};
    QM_TRY(require_inside(pixels, segment.column, segment.count, segment.row, segment.row));
    QM_TRY(require(buffer));
    return segment;
}

Status iQM_DIB_row_get(const bitmap& pixels, const row_segment& asked, void* target, int32_t mode) {
    // The error record holds the refused mode for packed rows and 0 for run lists.
    const row_segment segment = QM_TRY(checked_segment(pixels, asked, target, mode, pixels.has_runs() ? 0 : mode));
    if (segment.count > 0) segment_to_buffer(pixels, segment, target, mode);
    return {};
}

Status iQM_DIB_row_set(const image_record& image, const row_segment& asked, const void* source, int32_t mode) {
    QM_TRY(require_packed_rows(image));
    const row_segment segment = QM_TRY(checked_segment(image.pixels, asked, source, mode, 0));
    if (segment.count > 0) segment_from_buffer(image.pixels, segment, source, mode);
    return {};
}

Status check_raster(const bitmap& pixels, int32_t y, const void* buffer, int32_t mode) {
    // A raster refuses an unknown mode at every depth, unlike a row segment, which does so only
    // below 8 bits.
    QM_TRY(require_buffer_mode(mode));
    QM_TRY(require_inside(pixels, 0, pixels.width(), y, y));
    return require(buffer);
}

Status iQM_DIB_raster_get(const bitmap& pixels, int32_t y, void* target, int32_t mode) {
    QM_TRY(check_raster(pixels, y, target, mode));
    if (mode == QM_PIXELS_UNPACKED) {
        segment_to_buffer(pixels, {y, 0, pixels.width()}, target, mode);
    } else if (pixels.has_runs()) {
        // The run list is expanded to the packed bits of a full row, so the target needs room for
        // stride() bytes.
        runs_row_to_bits(pixels.runs(y), bytes(static_cast<uint8_t*>(target), pixels.stride()));
    } else {
        std::ranges::copy(pixels.row(y), static_cast<uint8_t*>(target));
    }
    return {};
}

Status store_run_raster(bitmap& pixels, int32_t y, const uint8_t* source, int32_t mode) {
    // The new row is built apart from the bitmap, so a failure before store_row leaves the old row
    // as it was.
    runs_builder builder = QM_TRY(runs_builder::create(pixels.width()));
    if (mode == QM_PIXELS_PACKED) {
        builder.assign_bits(const_bytes(source, pixels.stride()));
    } else {
        // Run lists hold 1-bit pixels, which take one byte each when unpacked, so width() bytes
        // are read from the source.
        runs_row_from_bytes(const_bytes(source, pixels.width()), builder);
    }
    // Rows above the last are stored without compacting, so a caller that writes an image from top
    // to bottom compacts once, at the end.
    if (y != pixels.height() - 1) return pixels.store_row(y, builder.changes());

    // The last row also gives the spare memory back, which may fail once the row is stored.
    bitmap previous = QM_TRY(pixels.copy());
    QM_TRY(pixels.store_row(y, builder.changes()));
    const Status compacted = pixels.compact_runs();
    // The copy was taken before store_row and still holds the old row. Moving it back undoes the
    // store, so a failed compaction does not leave the new row behind.
    if (compacted.failed()) pixels = std::move(previous);
    return compacted;
}

// The bitmap is mutable here because a run row is stored by changing its lists. Run lists are
// accepted, while iQM_DIB_row_set refuses them.
Status iQM_DIB_raster_set(bitmap& pixels, int32_t y, const void* source, int32_t mode) {
    QM_TRY(check_raster(pixels, y, source, mode));
    if (pixels.has_runs()) return store_run_raster(pixels, y, static_cast<const uint8_t*>(source), mode);
    if (mode == QM_PIXELS_UNPACKED) {
        segment_from_buffer(pixels, {y, 0, pixels.width()}, source, mode);
    } else {
        // stride() bytes are read, so the source must hold the full stored row and not only its
        // pixels.
        std::copy_n(static_cast<const uint8_t*>(source), pixels.stride(), pixels.row(y).begin());
    }
    return {};
}

/// Nothing is written for a mode that has no rows.
Status write_row_size(const bitmap_view& pixels, int32_t mode, uint32_t* size) {
    const auto stride = buffer_stride(pixels.width(), pixels.bits(), mode);
    // An unknown mode counts as success, and the size pointer is then not looked at.
    return stride ? write_required(size, *stride) : Status();
}

/// The module services move a segment that the caller describes, always unpacked.
Status unpacked_row_get(const bitmap& pixels, const QM_row_segment* segment, void* target) {
    QM_TRY(require(segment));
    return iQM_DIB_row_get(pixels, *segment, target, QM_PIXELS_UNPACKED);
}

Status unpacked_row_set(const image_record& image, const QM_row_segment* segment, const void* source) {
    QM_TRY(require(segment));
    return iQM_DIB_row_set(image, *segment, source, QM_PIXELS_UNPACKED);
}

}  // namespace

QM_API int32_t QM_CALL QM_DIB_pixel_get(HQUIL image, uint32_t x, uint32_t y, void* pixel) {
    return framed(image, [&](const image_record& record) {
        // A coordinate above INT32_MAX turns negative in the cast, 0xFFFFFFFF into -1 for example,
        // and require_inside then refuses it.
        return iQM_DIB_pixel_get(record.pixels, static_cast<int32_t>(x), static_cast<int32_t>(y), pixel);
    });
}

QM_API int32_t QM_CALL QM_DIB_pixel_set(HQUIL image, uint32_t x, uint32_t y, const void* pixel) {
    return framed(image, [&](const image_record& record) {
        return iQM_DIB_pixel_set(record, static_cast<int32_t>(x), static_cast<int32_t>(y), pixel);
    });
}

QM_API int32_t QM_CALL QM_DIB_raster_size_get(HQUIL image, int32_t mode, uint32_t* size) {
    return framed(image, [&](const image_record& record) { return write_row_size(record.pixels, mode, size); });
}

QM_API int32_t QM_CALL QM_DIB_raster_get(HQUIL image, int32_t y, void* pixels, int32_t mode) {
    return framed(image,
                  [&](const image_record& record) { return iQM_DIB_raster_get(record.pixels, y, pixels, mode); });
}

QM_API int32_t QM_CALL QM_DIB_raster_set(HQUIL image, int32_t y, const void* pixels, int32_t mode) {
    return framed(image, [&](image_record& record) { return iQM_DIB_raster_set(record.pixels, y, pixels, mode); });
}

QM_API int32_t QM_CALL QM_DIB_row_get(HQUIL image, int32_t x, int32_t y, int32_t count, void* pixels, int32_t mode) {
    // The segment is ordered row, column, count, so y goes before x. An x of QM_WHOLE_ROW takes
    // the full row and ignores count.
    return framed(
        image, [&](const image_record& record) { return iQM_DIB_row_get(record.pixels, {y, x, count}, pixels, mode); });
}

QM_API int32_t QM_CALL QM_DIB_row_set(HQUIL image, int32_t x, int32_t y, int32_t count, const void* pixels,
                                      int32_t mode) {
    return framed(image,
                  [&](const image_record& record) { return iQM_DIB_row_set(record, {y, x, count}, pixels, mode); });
}

QM_API int32_t QM_CALL QPb_row_get(HQUIL image, const QM_row_segment* segment, void* pixels) {
    return unframed(image,
                    [&](const image_record& record) { return unpacked_row_get(record.pixels, segment, pixels); });
}

// Run-list images are refused here through iQM_DIB_row_set, while QPb_row_get can read them.
QM_API int32_t QM_CALL QPb_row_set(HQUIL image, const QM_row_segment* segment, const void* pixels) {
    return unframed(image, [&](const image_record& record) { return unpacked_row_set(record, segment, pixels); });
}

}  // namespace qm
