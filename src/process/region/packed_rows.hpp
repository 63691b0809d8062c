// Working on packed rows whichever way a bitmap is held.
#pragma once

#include "image/rect.hpp"

namespace qm {

/// A rectangle that lies within the bitmap, as a bitmap of packed rows.
Result<bitmap> packed_copy_of(const bitmap& pixels, const rect& area);

/// Room for bitmap::packed_row(), which needs none for packed rows.
inline Result<buffer<uint8_t>> row_scratch_for(const bitmap_view& pixels) {
    if (!pixels.has_runs()) return buffer<uint8_t>();
    return buffer<uint8_t>::create(pixels.stride());
}

/// Calls `edit(y, row)`, which returns a Status, with each whole packed row that `area` touches, from the top. Run
/// lists are unpacked and stored one row at a time. A failure keeps the rows edited so far, the failing one included.
template <std::invocable<int32_t, bytes> Edit>
Status edit_packed_rows(bitmap& pixels, const rect& area, Edit&& edit) {
    auto scratch = QM_TRY(row_scratch_for(pixels));
    for (int32_t y = area.top; y <= area.bottom; ++y) {
        if (pixels.has_runs()) {
            runs_row_to_bits(pixels.runs(y), scratch);
            const Status edited = edit(y, scratch.span());
            QM_TRY(pixels.store_row(y, const_bytes(scratch)));
            QM_TRY(edited);
        } else {
            QM_TRY(edit(y, pixels.row(y)));
        }
    }
    return pixels.compact_runs();
}

}  // namespace qm
