/*
 * Turns bad arguments into recorded errors and moves segments between a bitmap and a caller's raw
 * pointer. The require functions give an empty Status on success; otherwise they record the source
 * location of the code that called them. The two segment functions test nothing themselves, so
 * those tests have to run before them.
 */
#include "process/access/checks.hpp"

#include "process/access/segments.hpp"
#include "quillmark/pixels.h"

namespace qm {
namespace {

/// The second integer of a refused run-list image, beside its handle.
constexpr int32_t run_lists_mark = 1;

size_t segment_size(const row_segment& segment, int32_t bits, int32_t mode) {
    return mode == QM_PIXELS_PACKED ? static_cast<size_t>(pixel_bytes(segment.count, bits))
                                    : unpacked_size(segment.count, bits);
}

}  // namespace

Status require_packed_rows(const image_record& image, std::source_location where) {
    return image.pixels.has_runs() ? fail(QM_ERR_RUN_LISTS, image.handle(), run_lists_mark, nullptr, where) : Status();
}

Status require_inside(const bitmap_view& pixels, int32_t x, int32_t count, int32_t y1, int32_t y2,
                      std::source_location where) {
    // Comparing count with width - x avoids the overflow that x + count could have, and x >= 0 is
    // tested first. In a bitmap 100 wide, x = 98 passes with a count of 2 and fails with 3.
    const bool is_inside = x >= 0 && count <= pixels.width() - x && y1 >= 0 && y2 < pixels.height();
    return is_inside ? Status() : fail(QM_ERR_OUT_OF_LIMITS, x, y1, nullptr, where);
}

Status require_buffer_mode(int32_t mode, std::source_location where) {
    const bool is_known = mode == QM_PIXELS_PACKED || mode == QM_PIXELS_UNPACKED;
    return is_known ? Status() : fail(QM_ERR_OUT_OF_LIMITS, mode, 0, nullptr, where);
}

std::optional<size_t> buffer_stride(int32_t width, int32_t bits, int32_t mode) {
    if (mode == QM_PIXELS_PACKED) return static_cast<size_t>(row_stride(width, bits));
    if (mode == QM_PIXELS_UNPACKED) return unpacked_size(width, bits);
    return std::nullopt;
}

void segment_to_buffer(const bitmap& pixels, const row_segment& segment, void* target, int32_t mode) {
    // The caller's pointer carries no length, so the span's size is worked out from the segment
    // and the mode. Any mode but packed counts as unpacked.
    const bytes room(static_cast<uint8_t*>(target), segment_size(segment, pixels.bits(), mode));
    if (mode == QM_PIXELS_PACKED) return DIB_row_segment_get_packed(pixels, segment, room);
    DIB_row_segment_get(pixels, segment, room);
}

void segment_from_buffer(const bitmap_view& pixels, const row_segment& segment, const void* source, int32_t mode) {
    const const_bytes given(static_cast<const uint8_t*>(source), segment_size(segment, pixels.bits(), mode));
    if (mode == QM_PIXELS_PACKED) return DIB_row_segment_set_packed(pixels, segment, given);
    DIB_row_segment_set(pixels, segment, given);
}

}  // namespace qm
