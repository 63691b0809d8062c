// Finding the image data of a page, and what is said about it on the way.
#pragma once

#include <optional>

#include "formats/frame/filter.hpp"
#include "formats/ioca/structured_fields.hpp"

namespace qm::ioca {

/// In place of a compression_id, for a tile that has no data: all its bytes are 255, or 0. A tile whose coding is none
/// of those nor coded data gets an id that no reader takes.
inline constexpr uint8_t full_tile = 100;
inline constexpr uint8_t empty_tile = 101;
inline constexpr uint8_t unknown_tile = 102;

struct image_parameters {
    resolution dots;
    uint16_t width = 0;  ///< of the tile, if one was found
    uint16_t height = 0;
    uint16_t bits = 1;
    uint8_t compression = uncompressed;
    uint8_t bit_order = 0;
    tile_counts tiles{1, 1};

    uint32_t data_size = 0;              ///< of the first field with data
    std::optional<uint32_t> field_left;  ///< in MO:DCA, the rest of the structured field that it starts in

    int32_t fill_order() const { return bit_order != 0 ? QM_FILL_LOW_BIT_FIRST : QM_FILL_HIGH_BIT_FIRST; }
};

/// Reads up to the data of the frame's page and tile, and reports the tags. Fails with QM_ERR_PAGE_MISSING, or with
/// QM_ERR_HEADER_READ when there is no such data.
Result<image_parameters> parse_page(filter_frame& frame);

Result<int32_t> ioca_page_count_get(filter_frame& frame);

}  // namespace qm::ioca
