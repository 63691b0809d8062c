// Pixels and row segments of a bitmap. Nothing here is checked: coordinates lie inside the bitmap and buffers are large
// enough. What takes a `bitmap` also reads run lists; what takes a `bitmap_view` needs packed rows.
//
// A pixel's value is that of pixel_row: its index, or its bytes as a little-endian number.
#pragma once

#include <cstdint>

#include "core/progress.hpp"
#include "image/bitmap.hpp"
#include "image/pixel_row.hpp"
#include "image/rect.hpp"

namespace qm {

/// Between a pixel's value and its unpacked_pixel_size() bytes.
uint32_t pixel_value_of(const uint8_t* unpacked, int32_t bits);
void pixel_value_store(uint32_t value, int32_t bits, uint8_t* unpacked);

uint32_t DIB_pixel_get(const bitmap& pixels, int32_t x, int32_t y);
void DIB_pixel_set(const bitmap_view& pixels, int32_t x, int32_t y, uint32_t value);

constexpr size_t unpacked_size(int32_t count, int32_t bits) {
    return static_cast<size_t>(count) * unpacked_pixel_size(bits);
}

/// The stored bytes of a segment, to work on in place. From 8 bits up.
inline bytes segment_bytes(const bitmap_view& pixels, const row_segment& segment) {
    return pixels.row(segment.row)
        .subspan(unpacked_size(segment.column, pixels.bits()), unpacked_size(segment.count, pixels.bits()));
}

/// Move a segment to and from the start of a buffer in unpacked form.
void DIB_row_segment_get(const bitmap& pixels, const row_segment& segment, bytes unpacked);
void DIB_row_segment_set(const bitmap_view& pixels, const row_segment& segment, const_bytes unpacked);

/// The same with the pixels packed as they are stored. The get clears the rest of the last byte.
void DIB_row_segment_get_packed(const bitmap& pixels, const row_segment& segment, bytes packed);
void DIB_row_segment_set_packed(const bitmap_view& pixels, const row_segment& segment, const_bytes packed);

/// Copies `count` pixels between any columns of two packed rows that do not overlap, and changes no other pixel.
void pixels_copy(bytes target, size_t target_first, const_bytes source, size_t source_first, size_t count,
                 int32_t bits);

void DIB_row_segment_fill(const bitmap_view& pixels, const row_segment& segment, uint32_t value);

/// Gives the builder the row of one byte per pixel. A byte above 1 continues the run that it is in.
void runs_row_from_bytes(const_bytes unpacked, runs_builder& builder);

/// Gives a builder of the same width a row of a 1-bit bitmap in either storage.
void runs_row_from_bitmap(const bitmap& pixels, int32_t y, runs_builder& builder);

/// Calls `visit(first, end, bit)` for the runs within a segment of run lists, in columns of the segment.
template <class Visit>
void for_each_run_in(const bitmap& pixels, const row_segment& segment, Visit&& visit) {
    const auto changes = pixels.runs(segment.row).changes();
    auto next = std::ranges::upper_bound(changes, segment.column);
    bool bit = (next - changes.begin()) % 2 == 0;
    for (int32_t first = 0; first < segment.count; bit = !bit) {
        const int32_t end = next == changes.end() ? segment.count : std::min(*next++ - segment.column, segment.count);
        if (first < end) visit(first, end, bit);
        first = end;
    }
}

constexpr row_segment segment_of(const rect& area, int32_t index) {
    return {area.top + index, area.left, rect_width(area)};
}

/// Calls `body(segment)` for each row of a working rectangle from the top, and reports (index, row count) after each.
/// The body returns nothing or a Status.
template <std::invocable<row_segment> Body>
Status for_each_segment(const rect& area, Body&& body) {
    const int32_t row_count = rect_height(area);
    const progress_meter progress(row_count);
    for (int32_t i = 0; i < row_count; ++i) {
        if constexpr (std::is_void_v<std::invoke_result_t<Body, row_segment>>) {
            body(segment_of(area, i));
        } else {
            QM_TRY(body(segment_of(area, i)));
        }
        QM_TRY(progress.report(i));
    }
    return {};
}

/// The same for `body(y)` with y from 0 to `row_count` - 1.
template <std::invocable<int32_t> Body>
Status for_each_row(int32_t row_count, Body&& body) {
    return for_each_segment({0, 0, 0, row_count - 1}, [&](const row_segment& segment) { return body(segment.row); });
}

/// Reports each step of a pass that needs no work of its own.
inline Status report_each_row(int32_t row_count) {
    return for_each_row(row_count, [](int32_t) {});
}

}  // namespace qm
