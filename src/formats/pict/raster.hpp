#pragma once

#include "formats/pict/records.hpp"

namespace qm::pict {

/// Whether the first of four components is delivered as alpha.
constexpr bool has_alpha(const pixel_map& map) { return map.pixel_size == 32 && map.component_count == 4; }

/// Stacks bands of one depth, sorted from the top, into the image that the loader has been told of, each where its
/// destination lies within `frame`, the picture's rectangle. What no band covers is 0.
Status PCT_raster_read(IO_descriptor& io, const bitmap_header& header, std::span<const PCT_image_record> bands,
                       const edges& frame);

}  // namespace qm::pict
