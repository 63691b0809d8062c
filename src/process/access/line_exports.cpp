// The callers' access to columns and to straight lines.
#include <cstdlib>

#include "process/access/checks.hpp"
#include "process/access/lines.hpp"
#include "process/access/segments.hpp"
#include "quillmark/pixels.h"

namespace qm {
namespace {

/// `count` pixels from (x, y) on along a line that moves by (dx, dy) from end to end.
struct line_walk {
    // dx and dy are signed distances from the first pixel to the last. A count below steps() + 1
    // cuts the line short without changing its slope.
    int32_t x = 0, y = 0;
    int32_t dx = 0, dy = 0;
    int32_t count = 0;

    // The longer axis moves by one pixel per step, so a line with both its ends has steps() + 1
    // pixels.
    int32_t steps() const { return std::max(std::abs(dx), std::abs(dy)); }

    /// Calls `visit(index, x, y)`. The division truncates, so the shorter axis lags towards the start.
    template <class Visit>
    void for_each(Visit&& visit) const {
        // A line of a single pixel has no steps, and the 1 keeps the division valid.
        const int64_t divisor = std::max(steps(), 1);
        for (int64_t i = 0; i < count; ++i) {
            // The product is taken in 64 bits, as i * dx may not fit in 32. With dx = 5 and dy = 2
            // the row offsets are 0, 0, 0, 1, 1, 2.
            visit(static_cast<size_t>(i), static_cast<int32_t>(x + i * dx / divisor),
                  static_cast<int32_t>(y + i * dy / divisor));
        }
    }
};

/// The depth of the pixels in a caller's buffer.
int32_t buffer_depth(const bitmap_view& pixels, int32_t mode) {
    // Unpacked pixels below 8 bits take a byte each, so the buffer is handled as an 8-bit row.
    // Five 4-bit pixels need 5 bytes unpacked and 3 packed.
    return mode == QM_PIXELS_PACKED ? pixels.bits() : std::max(pixels.bits(), 8);
}

Status read_line(const bitmap& pixels, const line_walk& line, void* target, int32_t mode) {
    // An empty line succeeds before the buffer is looked at, so a null target is accepted then,
    // and room.back() below is sure to have a byte.
    if (line.count == 0) return {};
    QM_TRY(require(target));
    const int32_t depth = buffer_depth(pixels, mode);
    const bytes room(static_cast<uint8_t*>(target), static_cast<size_t>(pixel_bytes(line.count, depth)));
    // Setting a pixel leaves the other bits of its byte alone, so the unused end of the last byte
    // is cleared first. Ten packed 1-bit pixels leave 6 such bits.
    room.back() = 0;
    with_depth(depth, [&]<int Bits>() {
        line.for_each(
            [&](size_t i, int32_t x, int32_t y) { pixel_row<Bits>(room).set(i, DIB_pixel_get(pixels, x, y)); });
    });
    return {};
}

Status write_line(const bitmap_view& pixels, const line_walk& line, const void* source, int32_t mode) {
    if (line.count == 0) return {};
    QM_TRY(require(source));
    const int32_t depth = buffer_depth(pixels, mode);
    const const_bytes given(static_cast<const uint8_t*>(source), static_cast<size_t>(pixel_bytes(line.count, depth)));
    with_depth(depth, [&]<int Bits>() {
        line.for_each(
            [&](size_t i, int32_t x, int32_t y) { DIB_pixel_set(pixels, x, y, const_pixel_row<Bits>(given).get(i)); });
    });
    return {};
}

Status require_line_depth(const bitmap_view& pixels) {
    return pixels.bits() == 16 ? fail(QM_ERR_BIT_COUNT, pixels.bits()) : Status();
}

Result<line_walk> checked_column(const bitmap_view& pixels, int32_t x, int32_t y1, int32_t y2, int32_t mode) {
    QM_TRY(require_line_depth(pixels));
    // From 8 bits up both modes give the same buffer layout, so the mode matters only below that.
    if (pixels.bits() < 8) QM_TRY(require_buffer_mode(mode));
    // A reversed range is an empty column and not an error, even where x lies outside the bitmap.
    if (y2 < y1) return line_walk{};
    QM_TRY(require_inside(pixels, x, 1, y1, y2));
    return line_walk{x, y1, 0, y2 - y1, y2 - y1 + 1};
}

Result<line_walk> clamped_line(const bitmap_view& pixels, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               int32_t capacity) {
    // std::clamp needs a lower bound no greater than the upper one, which an empty bitmap would
    // not give.
    if (pixels.is_empty()) return fail(QM_ERR_OUT_OF_LIMITS, x1, y1);
    const auto column = [&](int32_t x) { return std::clamp(x, 0, pixels.width() - 1); };
    const auto row = [&](int32_t y) { return std::clamp(y, 0, pixels.height() - 1); };
    // Each end is clamped by itself, so the slope can change. In a 100 by 100 bitmap, the line
    // from (0, 0) to (199, 99) becomes the diagonal to (99, 99).
    line_walk line{column(x1), row(y1), column(x2) - column(x1), row(y2) - row(y1)};
    line.count = std::clamp(capacity, 0, line.steps() + 1);
    return line;
}

}  // namespace

Result<int32_t> iQM_DIB_line_get(const bitmap& pixels, int32_t x1, int32_t y1, int32_t x2, int32_t y2, void* target,
                                 int32_t size) {
    QM_TRY(require_line_depth(pixels));
    const int32_t capacity = size / unpacked_pixel_size(pixels.bits());
    if (capacity < 1) return fail(QM_ERR_OUT_OF_LIMITS, capacity);

    const line_walk line = QM_TRY(clamped_line(pixels, x1, y1, x2, y2, capacity));
    QM_TRY(read_line(pixels, line, target, QM_PIXELS_UNPACKED));
    return line.count;
}

namespace {

Status iQM_DIB_column_get(const bitmap& pixels, int32_t x, int32_t y1, int32_t y2, void* target, int32_t mode,
                          int32_t* count) {
    // The count is written before the column is checked, so the caller has it even if the read is
    // then refused. The sum is done in 64 bits because y2 - y1 can overflow 32.
    QM_TRY(write_required(count, saturated<int32_t>(int64_t{y2} - y1 + 1)));
    return read_line(pixels, QM_TRY(checked_column(pixels, x, y1, y2, mode)), target, mode);
}

Status iQM_DIB_column_set(const image_record& image, int32_t x, int32_t y1, int32_t y2, const void* source,
                          int32_t mode) {
    QM_TRY(require_packed_rows(image));
    return write_line(image.pixels, QM_TRY(checked_column(image.pixels, x, y1, y2, mode)), source, mode);
}

Status write_line_count(const bitmap& pixels, int32_t x1, int32_t y1, int32_t x2, int32_t y2, void* target,
                        int32_t size, int32_t* count) {
    // The zero stays in place if the read fails, and a failure here returns before count is
    // dereferenced.
    QM_TRY(write_required(count, 0));
    *count = QM_TRY(iQM_DIB_line_get(pixels, x1, y1, x2, y2, target, size));
    return {};
}

Status iQM_DIB_line_set(const image_record& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const void* source,
                        int32_t limit) {
    QM_TRY(require_packed_rows(image));
    QM_TRY(require_line_depth(image.pixels));
    // The limit counts pixels, while the size in iQM_DIB_line_get counts bytes. A limit of 0 or
    // less writes nothing and succeeds.
    const line_walk line = QM_TRY(clamped_line(image.pixels, x1, y1, x2, y2, limit));
    return write_line(image.pixels, line, source, QM_PIXELS_UNPACKED);
}

}  // namespace

QM_API int32_t QM_CALL QM_DIB_column_get(HQUIL image, int32_t x, int32_t y1, int32_t y2, void* pixels, int32_t mode,
                                         int32_t* count) {
    return framed(image, [&](const image_record& record) {
        return iQM_DIB_column_get(record.pixels, x, y1, y2, pixels, mode, count);
    });
}

QM_API int32_t QM_CALL QM_DIB_column_set(HQUIL image, int32_t x, int32_t y1, int32_t y2, const void* pixels,
                                         int32_t mode) {
    return framed(image,
                  [&](const image_record& record) { return iQM_DIB_column_set(record, x, y1, y2, pixels, mode); });
}

QM_API int32_t QM_CALL QM_DIB_line_get(HQUIL image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, void* pixels,
                                       int32_t size, int32_t* count) {
    return framed(image, [&](const image_record& record) {
        return write_line_count(record.pixels, x1, y1, x2, y2, pixels, size, count);
    });
}

QM_API int32_t QM_CALL QM_DIB_line_set(HQUIL image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const void* pixels,
                                       int32_t limit) {
    return framed(image,
                  [&](const image_record& record) { return iQM_DIB_line_set(record, x1, y1, x2, y2, pixels, limit); });
}

}  // namespace qm
