// Writes JPEG streams, as files of their own or inside other formats.
#pragma once

#include "codecs/jpeg/encoder.hpp"

namespace qm {

/// Saves the image that the descriptor presents, and goes back to where it began if that fails. Of the compressions
/// only QM_COMPRESSION_PROGRESSIVE_JPEG has an effect: it changes the mode in `options`.
Status JPG_write(IO_descriptor& io, JPG_option_block& options, int32_t compression);

/// Writes a whole stream at the descriptor's position, and leaves the descriptor big-endian. With a layout, its factors
/// replace the sampling option and the caller's application segments are left out. A quality out of range becomes 100
/// in `options`.
Status JPG_write_stream(IO_descriptor& io, JPG_option_block& options, const bitmap_info& image,
                        JPG_stream_layout* layout = nullptr);

}  // namespace qm
