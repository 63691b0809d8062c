/*
 * Copies a rectangle row by row into a new bitmap with packed rows.
 */
#include "process/region/packed_rows.hpp"

#include "process/access/segments.hpp"
#include "process/geometry/reshape.hpp"

namespace qm {

Result<bitmap> packed_copy_of(const bitmap& pixels, const rect& area) {
    const int32_t width = rect_width(area);
    const int32_t height = rect_height(area);
    // Run lists have no packed rows to write into, so their copy is plain; other storage kinds are
    // kept.
    const uint32_t storage = pixels.has_runs() ? uint32_t{QM_STORAGE_PLAIN} : pixels.storage();
    bitmap copy = QM_TRY(reshaped_bitmap(pixels, width, height, storage));

    for (int32_t y = 0; y < height; ++y) DIB_row_segment_get_packed(pixels, segment_of(area, y), copy.row(y));
    return copy;
}

}  // namespace qm
