/*
 * Cuts a rectangle out of a bitmap into a new one that then replaces the image's own. Both
 * exported entries lead to the internal iQM_IP_crop, which maps the caller's rectangle with
 * working_rect and passes it to cropped_copy. Run-coded and packed sources take separate paths
 * there, and both go through the area segment by segment.
 */
#include "process/geometry/crop.hpp"

#include "process/access/segments.hpp"
#include "process/geometry/reshape.hpp"
#include "quillmark/geometry.h"
#include "quillmark/module/process.h"

namespace qm {
namespace {

Status crop_runs(const bitmap& source, const rect& area, bitmap& result) {
    runs_builder builder = QM_TRY(runs_builder::create(result.width()));
    QM_TRY(for_each_segment(area, [&](const row_segment& segment) {
        // One builder serves all rows, so the runs of the row before must be cleared first.
        builder.clear();
        for_each_run_in(source, segment, [&](int32_t first, int32_t, bool bit) { builder.set_from(first, bit); });
        return result.store_row(segment.row - area.top, builder.changes());
    }));
    return result.compact_runs();
}

Status crop_packed(const bitmap& source, const rect& area, const bitmap_view& result) {
    return for_each_segment(area, [&](const row_segment& segment) {
        DIB_row_segment_get_packed(source, segment, result.row(segment.row - area.top));
    });
}

}  // namespace

Result<bitmap> cropped_copy(const bitmap& source, const rect& area) {
    bitmap result = QM_TRY(reshaped_bitmap(source, rect_width(area), rect_height(area)));
    QM_TRY(source.has_runs() ? crop_runs(source, area, result) : crop_packed(source, area, result));
    return result;
}

Status iQM_IP_crop(image_record& image, const rect* area) {
    image.notify(QM_CHANGE_WILL_CROP, reinterpret_cast<intptr_t>(area));
    // With a null area the bitmap stays as it is, yet both notices go out. If the copy fails, the
    // old bitmap is still in place and the second notice is not sent.
    if (area) {
        QM_TRY(image.require_unlocked());
        image.replace_bitmap(QM_TRY(cropped_copy(image.pixels, working_rect(image.pixels, area))));
    }
    image.notify(QM_CHANGE_CROPPED, reinterpret_cast<intptr_t>(area));
    return {};
}

QM_API int32_t QM_CALL QM_IP_crop(HQUIL image, const QM_rect* area) {
    return framed(image, [&](image_record& record) { return iQM_IP_crop(record, area); });
}

namespace {

/// No handle and a handle that names no image fail with different codes.
Status crop_by_handle(HQUIL image, const QM_rect* area) {
    image_record* record = find_image(image);
    return record ? iQM_IP_crop(*record, area) : fail(image ? QM_ERR_HEADER_INVALID : QM_ERR_HANDLE, image);
}

}  // namespace

QM_API int32_t QM_CALL iQM_IP_crop(HQUIL image, const QM_rect* area) {
    return unframed([&] { return crop_by_handle(image, area); });
}

}  // namespace qm
