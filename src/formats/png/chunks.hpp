// The walk over the chunks of a PNG file, which finds all but the pixels.
#pragma once

#include <optional>

#include "formats/png/layout.hpp"
#include "io/buffered.hpp"
#include "io/rows.hpp"

namespace qm::png {

struct PNG_header {
    uint32_t width = 0;
    uint32_t height = 0;
    pixel_format format;
    bool is_interlaced = false;
    QM_resolution resolution{0, 1, 0, 1, QM_UNIT_NONE};
    palette_table palette{};
    bool has_palette_chunk = false;
    std::optional<int64_t> first_IDAT;  ///< where its length field begins
};

struct chunk_head {
    uint32_t length;
    chunk_type type;
};

/// Nothing, with nothing consumed, at the end of the file.
std::optional<chunk_head> read_chunk_head(buffered_reader& input);

/// Reads from the signature to IEND. It goes on after a bad chunk, so that each is reported, and then fails. A header
/// that it returns is valid and has image data.
Result<PNG_header> PNG_chunks_read(buffered_reader& input);

}  // namespace qm::png
