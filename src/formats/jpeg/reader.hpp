// Reads JPEG streams, in files of their own or inside other formats. Each function starts at the descriptor's position,
// and the first two go back there when they fail.
#pragma once

#include "codecs/jpeg/decoder.hpp"
#include "core/scan_script.hpp"
#include "io/rows.hpp"

namespace qm {

/// Describes the main image, whatever the options say about thumbnails.
Result<bitmap_info> JPG_info_get(IO_descriptor& io, const JPG_option_block& options);

/// Hands the image, or the JFIF thumbnail if the options ask for that, to the loader.
Status JPG_read(IO_descriptor& io, const JPG_option_block& options);

/// @name Images that are made of several streams, as in TIFF. See also jpeg::JPG_bare_scan_read().
/// @{
/// Adds the tables of a stream that holds nothing else to `state`.
Status JPG_tables_read(IO_descriptor& io, jpeg::JPG_state& state);

/// Decodes a stream into rows of an image that the loader has already. The tables in `state` serve unless the stream
/// brings its own. Without `model` the stream's markers decide the colours, and there is no alpha.
Status JPG_rows_read(IO_descriptor& io, jpeg::JPG_state& state, const JPG_option_block& options,
                     const jpeg::row_target& target, const std::optional<jpeg::color_model>& model = {});
/// @}

}  // namespace qm
