// The resolutions of a Photo CD image pack. The three lower ones are stored as luma and chroma; the two higher ones are
// interpolated from the one called Base, and corrected by residuals.
#pragma once

#include "formats/frame/filter.hpp"

namespace qm::pcd {

inline constexpr int64_t sector_size = 2048;

enum page_number : int32_t { base = 1, quarter_base, sixteenth_base, four_base, sixteen_base };

struct page_layout {
    int32_t width, height;
    int64_t sector;  ///< of its samples, or of those that it is made from
};

constexpr page_layout layout_of(int32_t page) {
    constexpr page_layout layouts[] = {
        {768, 512, 96}, {384, 256, 23}, {192, 128, 4}, {1536, 1024, 96}, {3072, 2048, 96}};
    return layouts[page - base];
}

/// Delivers the rows of the frame's page. The data of 16Base are found from `extension_sector`.
Status PCD_raster_read(filter_frame& frame, int64_t extension_sector);

}  // namespace qm::pcd
