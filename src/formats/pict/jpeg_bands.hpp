// QuickTime cuts a large picture into bands, and compresses each by itself.
#pragma once

#include "formats/pict/records.hpp"

namespace qm::pict {

/// The bands are sorted from the top. Unless each goes on where the one before it ends, the first is the image.
Result<page_info> describe_JPEG_bands(IO_descriptor& io, std::span<const PCT_image_record> bands);
Status read_JPEG_bands(IO_descriptor& io, std::span<const PCT_image_record> bands);

}  // namespace qm::pict
