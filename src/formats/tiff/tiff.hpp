// TIFF files, also for the formats that embed one. The data begins at the descriptor's position, and pages count
// from 1. `context` is null, or the page cache that TIF_page_count() made.
#pragma once

#include <optional>

#include "io/rows.hpp"
#include "os/option_blocks.hpp"

namespace qm {

struct TIF_page_summary {
    bitmap_info bitmap;
    std::optional<int32_t> compression;  ///< nothing for a coding that the library has no name for
};

/// Leaves the stream where it was.
Result<TIF_page_summary> TIF_info_get(IO_descriptor& io, const TIF_option_block& options, int32_t page,
                                      void* context = nullptr);

/// Of a tiled page it loads one tile, counted from 1.
Status TIF_page_load(IO_descriptor& io, const TIF_option_block& options, int32_t page, int32_t tile,
                     void* context = nullptr);

/// Adds a page to the TIFF data that is there, or else starts anew. The page gets the given number; 0 appends it.
/// After a failure the pages that were there are still there. The stream is left after the new page.
Status TIF_page_save(IO_descriptor& io, const TIF_option_block& options, int32_t page, int32_t compression,
                     void* context = nullptr);

}  // namespace qm
