/*
 * Inverts an image: a byte becomes 255 minus itself, a 16-bit value is mirrored within the image's
 * range, and a 1-bit pixel is flipped. iQM_IP_contrast_invert() treats 1-bit images itself,
 * because contrast_map() refuses them, and passes other depths on. Unpacked pixels are changed in
 * place, while an image stored as runs is rebuilt in a new bitmap that replaces the old one at the
 * end.
 */
#include "process/colour/invert.hpp"

#include "process/region/layer.hpp"
#include "quillmark/module/process.h"

namespace qm {
namespace {

// The complement is computed as an int and comes out negative, so the cast back to a byte is
// needed: 200 becomes 55.
constexpr auto opposite = [](uint8_t level) { return static_cast<uint8_t>(~level); };

Status CONTRAST_invert_1(const bitmap_view& pixels, const rect& area) {
    const int32_t end = area.right + 1;
    // Splits a row into single pixels at both ends and whole bytes between. For pixels 3 to 20,
    // bytes cover 8 to 15, and 3 to 7 and 16 to 20 are flipped singly. For 2 to 5, both bounds
    // become 6, so the first loop does it all and no pixel is flipped twice. The 64-bit sum keeps
    // the rounding from overflowing.
    const auto whole_first = static_cast<int32_t>(std::min<int64_t>((int64_t{area.left} + 7) / 8 * 8, end));
    const int32_t whole_end = std::max(end / 8 * 8, whole_first);

    for (int32_t y = area.top; y <= area.bottom; ++y) {
        const pixel_row<1> row(pixels.row(y));
        for (int32_t x = area.left; x < whole_first; ++x) row.set(x, ~row.get(x));
        for (int32_t x = whole_end; x < end; ++x) row.set(x, ~row.get(x));
    }

    const progress_meter progress(rect_height(area));
    for (int32_t y = area.top; y <= area.bottom; ++y) {
        for (uint8_t& eight : pixels.row(y).subspan(whole_first / 8, (whole_end - whole_first) / 8)) eight = ~eight;
        QM_TRY(progress.report(y));
    }
    return {};
}

// Inverting a stretch of a row only adds a change at its start and one just past its end. With
// changes at 5 and 12 and an area of 8 to 19, the builder gets 5, 8, 12, 20. Positions are passed
// in ascending order, and a change that falls on an edge is passed twice.
void build_toggled_row(runs_row source, const rect& area, runs_builder& builder) {
    const auto changes = source.changes();
    auto next = changes.begin();
    builder.clear();
    for (const int32_t edge : {area.left, area.right + 1}) {
        for (; next != changes.end() && *next < edge; ++next) builder.flip_from(*next);
        builder.flip_from(edge);
    }
    for (; next != changes.end(); ++next) builder.flip_from(*next);
}

Status CONTRAST_invert_runs(image_record& image, const rect& area) {
    const bitmap& source = image.pixels;
    bitmap result = QM_TRY(image.new_bitmap(source.width(), source.height()));
    runs_builder builder = QM_TRY(runs_builder::create(source.width()));

    const progress_meter progress(area.bottom + 1);
    for (int32_t y = 0; y < source.height(); ++y) {
        if (y < area.top || y > area.bottom) {
            QM_TRY(result.store_row(y, source.runs(y)));
        } else {
            build_toggled_row(source.runs(y), area, builder);
            QM_TRY(result.store_row(y, builder.changes()));
            QM_TRY(progress.report(y));
        }
    }
    QM_TRY(result.compact_runs());
    // Replaced last, since `source` refers to the image's own bitmap and is read until the loop
    // ends. A failure before this line leaves the image as it was.
    image.replace_bitmap(std::move(result));
    return {};
}

}  // namespace

Result<value_range> gray16_range_get(const image_record& image) {
    const auto range_of = hook<QM_gray16_value_range_hook>(QM_HOOK_GRAY16_VALUE_RANGE);
    if (!range_of) return fail(QM_ERR_MODULE_MISSING);
    value_range range;
    range_of(image.handle(), nullptr, &range.lowest, &range.highest, 0);
    return range;
}

Status CONTRAST_invert_16(image_record& image, const rect& area) {
    const value_range range = QM_TRY(gray16_range_get(image));
    // For a range of 100 to 1100 the sum is 1200, so 300 becomes 900 and the ends change places.
    // Signed ranges work too, because the subtraction wraps modulo 65536.
    const auto sum = static_cast<uint16_t>(int64_t{range.lowest} + range.highest);
    return contrast_map_16(image.pixels, area, [sum](uint16_t value) { return static_cast<uint16_t>(sum - value); });
}

Status iQM_IP_contrast_invert(image_record& image, const rect* area, int32_t mode) {
    const bitmap& pixels = image.pixels;
    // Both 1-bit cases must come before contrast_map(). A 1-bit image in an unknown mode still
    // reaches it and fails with QM_ERR_OUT_OF_LIMITS.
    if (pixels.bits() == 1 && mode == QM_CONTRAST_PALETTE) {
        map_palette(pixels.palette(), opposite);
        return {};
    }
    if (pixels.bits() == 1 && mode == QM_CONTRAST_PIXELS) {
        const rect inverted = working_rect(pixels, area);
        return pixels.has_runs() ? CONTRAST_invert_runs(image, inverted) : CONTRAST_invert_1(pixels, inverted);
    }
    return contrast_map(pixels, area, mode, opposite,
                        [&](const rect& inverted) { return CONTRAST_invert_16(image, inverted); });
}

namespace {

Status invert_through_region(image_record& image, const rect* area, int32_t mode) {
    QM_TRY(require_pixel_mode_for_region(image, mode));
    return through_region(image, area, [&](image_record& work, const rect* work_area) {
        return iQM_IP_contrast_invert(work, work_area, mode);
    });
}

}  // namespace

QM_API int32_t QM_CALL QM_IP_contrast_invert(HQUIL image, const QM_rect* area, int32_t mode) {
    return framed(image, [&](image_record& record) { return invert_through_region(record, area, mode); });
}

// Unlike QM_IP_contrast_invert(), this entry does not go through the region layer or its mode
// check, but inverts the given area directly.
QM_API int32_t QM_CALL iQM_IP_contrast_invert(HQUIL image, const QM_rect* area, int32_t mode) {
    return unframed(image, [&](image_record& record) { return iQM_IP_contrast_invert(record, area, mode); });
}

}  // namespace qm
