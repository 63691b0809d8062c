/*
 * Builds the reduced bitmap row by row from palette indices, and swaps it into the image once it
 * is complete. An early return on failure therefore leaves the image's old pixels in place.
 */
#include "process/reduce/reduction.hpp"

#include "core/progress.hpp"

namespace qm {
namespace {

/// `scratch` has room for a packed row.
Status store_indices(bitmap& target, int32_t y, const_bytes indices, bytes scratch) {
    switch (target.bits()) {
        // The 1-bit target stores runs, so the row is packed aside and handed to store_row()
        // instead of being written in place.
        case 1: pack_indices<1>(indices, scratch, 0); return target.store_row(y, const_bytes(scratch));
        case 4: pack_indices<4>(indices, target.row(y), 0); return {};
        default: std::ranges::copy(indices, target.row(y).begin()); return {};
    }
}

}  // namespace

Status reduce_image(image_record& image, int32_t bits, const_palette_span palette, const index_row_maker& make_row) {
    const uint32_t storage = bits == 1 ? QM_STORAGE_RUNS : QM_STORAGE_PLAIN;
    bitmap result = QM_TRY(image.new_bitmap(image.pixels.header_for_depth(bits, storage), palette));
    // Reused for all rows, so `make_row` must set every index or values of the row before remain.
    auto indices = QM_TRY(buffer<uint8_t>::create(result.width()));
    auto scratch = QM_TRY(buffer<uint8_t>::create(result.stride()));

    const progress_meter progress(result.height());
    for (int32_t y = result.height() - 1; y >= 0; --y) {
        // Stored rows count the other way: with a height of 3, y = 2, 1, 0 asks for rows 0, 1, 2.
        make_row(result.height() - 1 - y, indices);
        QM_TRY(store_indices(result, y, indices, scratch));
        QM_TRY(progress.report(y));
    }

    QM_TRY(result.compact_runs());
    image.replace_bitmap(std::move(result));
    image.notify(QM_CHANGE_REDUCED, bits);
    return {};
}

}  // namespace qm
