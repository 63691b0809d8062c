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

/// Calls `edit(y, row)`, which returns a Status, with each whole packed row that `area` touches, from the top. A
/// failure of the edit keeps the rows edited so far, the failing one included. Run lists are unpacked and stored one
/// row at a time into a copy, which replaces them once it is whole: running out of memory leaves them as they were.
template <std::invocable<int32_t, bytes> Edit>
Status edit_packed_rows(bitmap& pixels, const rect& area, Edit&& edit) {
    if (!pixels.has_runs()) {
        for (int32_t y = area.top; y <= area.bottom; ++y) QM_TRY(edit(y, pixels.row(y)));
        return {};
    }
    bitmap edited = QM_TRY(pixels.copy());
    auto scratch = QM_TRY(row_scratch_for(pixels));
    Status result;
    for (int32_t y = area.top; y <= area.bottom && result.ok(); ++y) {
        runs_row_to_bits(edited.runs(y), scratch);
        result = edit(y, scratch.span());
        QM_TRY(edited.store_row(y, const_bytes(scratch)));
    }
    QM_TRY(edited.compact_runs());
    pixels.swap(edited);
    return result;
}

}  // namespace qm
