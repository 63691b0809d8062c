// Image arithmetic: a rectangle of one image combined into any place of another.
#include "process/effects/merge.hpp"

#include "image/bits.hpp"
#include "process/access/segments.hpp"
#include "process/effects/operations.hpp"
#include "process/region/layer.hpp"
#include "process/region/packed_rows.hpp"

namespace qm {
namespace {

/// A rectangle of the target, and the source pixel that meets its top left one.
struct placement {
    rect area;
    int32_t source_left = 0;
    int32_t source_top = 0;

    // With the area's top at 10 and `source_top` at 3, target row 12 reads source row 5. The width
    // is the area's, so both sides of a merge have equally many pixels.
    row_segment source_segment(int32_t target_row) const {
        return {target_row - area.top + source_top, source_left, rect_width(area)};
    }
};

Result<placement> place(const bitmap& target, const bitmap& source, const rect* source_area, int32_t x, int32_t y) {
    // A position outside the target is refused, not clipped, so at least one column and one row of
    // the target remain for the sizes below.
    if (x < 0 || x >= target.width()) return fail(QM_ERR_OUT_OF_LIMITS, x);
    if (y < 0 || y >= target.height()) return fail(QM_ERR_OUT_OF_LIMITS, y);
    const rect taken = working_rect(source, source_area);
    // Clips at the target's right and bottom edges: 30 columns placed at x = 90 in a target 100
    // wide leave 10, columns 90 to 99. Rectangles include their last column and row, hence the -1
    // below.
    const int32_t width = std::min(rect_width(taken), target.width() - x);
    const int32_t height = std::min(rect_height(taken), target.height() - y);
    return placement{{x, y, x + width - 1, y + height - 1}, taken.left, taken.top};
}

/// Runs `merge(source, where)`. A bitmap is merged into itself from a copy, as rows would be read after they changed.
Status from_unchanging_source(const bitmap& target, const bitmap& source, const placement& where, auto merge) {
    // The same image is recognised by the address of its bitmap.
    if (&source != &target) return merge(source, where);
    const rect taken{where.source_left, where.source_top, where.source_left + rect_width(where.area) - 1,
                     where.source_top + rect_height(where.area) - 1};
    // The copy holds just the taken rectangle, so its first pixel is at 0, 0 and the placement
    // uses the default source offsets.
    return merge(QM_TRY(packed_copy_of(source, taken)), placement{where.area});
}

// Looks at the blue of entry 0 only. Two bitonal images can store the same colour as opposite
// bits, so the combiner is told about each side.
bool is_inverted(const bitmap_view& pixels) { return pixels.palette()[0].blue != 0; }

Status merge_bits(bitmap& target, const bitmap& source, const placement& where, int32_t operation) {
    const bit_combiner combine(operation, is_inverted(target), is_inverted(source));
    const size_t left = where.area.left;
    const size_t width = rect_width(where.area);
    auto scratch = QM_TRY(row_scratch_for(source));
    // As long as a target row, so that `aligned` and `row` share byte offsets.
    auto results = QM_TRY(buffer<uint8_t>::create(target.stride()));

    // The source is first shifted into line with the target, so that whole bytes can be combined.
    return edit_packed_rows(target, where.area, [&, aligned = results.span()](int32_t y, bytes row) {
        const row_segment from = where.source_segment(y);
        bits_copy(aligned, left, source.packed_row(from.row, scratch), from.column, width);
        // The range covers every byte that the pixels touch: left 5 and width 10 are bits 5 to 14,
        // which gives bytes 0 and 1.
        const size_t first = left / 8;
        const size_t end = divide_rounding_up(left + width, 8);
        // The result overwrites `aligned`, and the row itself stays unchanged until the copy
        // below.
        std::transform(row.begin() + first, row.begin() + end, aligned.begin() + first, aligned.begin() + first,
                       combine);
        // The first and last bytes may hold pixels outside the area, whose combined bits mean
        // nothing. Copying back only `width` bits keeps those neighbours: bits 0 to 4 and 15 in
        // the example above.
        bits_copy(row, left, aligned, left, width);
        return Status();
    });
}

Status merge_samples(const bitmap& target, const bitmap& source, const placement& where, sample_combiner combine) {
    return for_each_segment(where.area, [&](const row_segment& segment) {
        combine(segment_bytes(target, segment), segment_bytes(source, where.source_segment(segment.row)));
    });
}

// Moves stored values as they are; at palette depths these are indices, and neither palette is
// consulted.
Status copy_pixels(const bitmap& target, const bitmap& source, const placement& where) {
    return for_each_segment(where.area, [&](const row_segment& segment) {
        const row_segment from = where.source_segment(segment.row);
        pixels_copy(target.row(segment.row), segment.column, source.row(from.row), from.column, from.count,
                    target.bits());
    });
}

bool has_plain_values(const bitmap_view& pixels) {
    // `merge_samples` calculates with the stored bytes, which at 8 bits are levels only under a
    // gray palette.
    if (pixels.bits() == 8) return is_gray_scale(pixels.palette());
    return pixels.bits() == 1 || pixels.bits() == 24 || pixels.storage() == QM_STORAGE_GRAY16;
}

Result<sample_type> shared_sample_type(const image_record& target, const image_record& source) {
    const int32_t bits = target.pixels.bits();
    if (source.pixels.bits() != bits || !has_plain_values(target.pixels) || !has_plain_values(source.pixels)) {
        return fail(QM_ERR_BIT_COUNT_UNSUPPORTED, bits, source.pixels.bits());
    }
    if (bits != 16) return sample_type::byte;
    // The negations compare the flags as truth values. Mixed signedness is refused, because one
    // combiner handles both operands as the same type.
    if (!target.is_signed != !source.is_signed) return fail(QM_ERR_INCOMPATIBLE, target.handle(), source.handle());
    return target.is_signed ? sample_type::signed_16 : sample_type::unsigned_16;
}

Status iQM_IP_arithmetic_rect(image_record& target, const image_record& source, const rect* area, int32_t operation) {
    // The whole images must agree in size, even when the area is small.
    if (bounds_of(target.pixels) != bounds_of(source.pixels)) return fail(QM_ERR_SIZES_DIFFER);
    const rect shared = working_rect(target.pixels, area);
    // The same rectangle serves as the source area and, by its corner, as the target position, so
    // each pixel meets its counterpart.
    return iQM_IP_arithmetic_merge(target, source, &shared, shared.left, shared.top, operation);
}

}  // namespace

Status iQM_IP_arithmetic_merge(image_record& target, const image_record& source, const rect* source_area, int32_t x,
                               int32_t y, int32_t operation) {
    const sample_type type = QM_TRY(shared_sample_type(target, source));
    const placement placed = QM_TRY(place(target.pixels, source.pixels, source_area, x, y));
    // Looked up for bitonal images too, although `merge_bits` works from the operation number: the
    // null test is what rejects an unknown operation at every depth, before any pixel changes.
    const sample_combiner combine = sample_combiner_for(operation, type);
    if (!combine) return fail(QM_ERR_OUT_OF_LIMITS, operation);

    return from_unchanging_source(target.pixels, source.pixels, placed,
                                  [&](const bitmap& from, const placement& where) {
                                      return from.bits() == 1 ? merge_bits(target.pixels, from, where, operation)
                                                              : merge_samples(target.pixels, from, where, combine);
                                  });
}

Status ARITH_copy(image_record& target, const image_record& source, const rect* source_area, int32_t x, int32_t y) {
    const int32_t bits = target.pixels.bits();
    // Equal depth is enough here, unlike in `iQM_IP_arithmetic_merge`: colour palettes pass, since
    // nothing is calculated.
    if (source.pixels.bits() != bits) return fail(QM_ERR_BIT_COUNT_UNSUPPORTED, bits, source.pixels.bits());
    const placement placed = QM_TRY(place(target.pixels, source.pixels, source_area, x, y));

    return from_unchanging_source(target.pixels, source.pixels, placed,
                                  [&](const bitmap& from, const placement& where) {
                                      // Single bits do not start on byte boundaries and may differ
                                      // in polarity, so they take the route of the merge with the
                                      // copy operation.
                                      return bits == 1 ? merge_bits(target.pixels, from, where, QM_ARITH_COPY)
                                                       : copy_pixels(target.pixels, from, where);
                                  });
}

QM_API int32_t QM_CALL QM_IP_merge(HQUIL target, HQUIL source, const QM_rect* source_area, int32_t x, int32_t y,
                                   int32_t operation) {
    return framed(target, source, [&](image_record& into, const image_record& from) {
        return through_source_region(into, from, source_area, x, y,
                                     [&](image_record& work, const rect* area, int32_t left, int32_t top) {
                                         // Uses the area and position handed to the lambda, not
                                         // the caller's, as they belong to `work`.
                                         return iQM_IP_arithmetic_merge(work, from, area, left, top, operation);
                                     });
    });
}

QM_API int32_t QM_CALL QM_IP_arithmetic(HQUIL target, HQUIL source, int32_t operation) {
    return framed(target, source, [&](image_record& into, const image_record& from) {
        // Calls the arithmetic directly with no area, without the `through_shared_region` step
        // that the next function takes.
        return iQM_IP_arithmetic_rect(into, from, nullptr, operation);
    });
}

QM_API int32_t QM_CALL QM_IP_arithmetic_rect(HQUIL target, HQUIL source, const QM_rect* area, int32_t operation) {
    return framed(target, source, [&](image_record& into, const image_record& from) {
        return through_shared_region(into, from, area, iQM_IP_arithmetic_rect, operation);
    });
}

}  // namespace qm
