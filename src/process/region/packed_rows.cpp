#include "process/region/packed_rows.hpp"

#include "process/access/segments.hpp"

namespace qm {

Result<bitmap> packed_copy_of(const bitmap& pixels, const rect& area) {
    const int32_t width = rect_width(area);
    const int32_t height = rect_height(area);
    bitmap_header header = pixels.header_for_size(width, height);
    if (pixels.has_runs()) header.storage = QM_STORAGE_PLAIN;
    bitmap copy = QM_TRY(bitmap::create(header, pixels.palette()));
    std::ranges::copy(pixels.masks(), copy.masks().begin());

    for (int32_t y = 0; y < height; ++y) DIB_row_segment_get_packed(pixels, segment_of(area, y), copy.row(y));
    return copy;
}

}  // namespace qm
