#pragma once

#include "formats/tiff/page_builder.hpp"

namespace qm::tiff {

/// The page's image, or its current tile.
struct write_job {
    const stream& data;
    const page_request& request;
    TIF_info& page;
    const bitmap_info& image;

    /// Notes where a strip of a plane was written, from `start` up to `end`: positions of the descriptor.
    Status record_strip(size_t plane, uint32_t strip, int64_t start, int64_t end) const;
};

/// Refuses a page that needs a coder which no module supplies.
Status require_encoder(const TIF_info& page);

/// Writes all strips or tiles at the stream's position and notes where they are. A caller that runs out of rows may
/// shorten the page.
Status TIF_pixels_write(const stream& data, const page_request& request, TIF_info& page);

Status TIF_jpeg_write(const write_job& job);

}  // namespace qm::tiff
