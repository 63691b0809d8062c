// The segments that the writer puts before the frame header.
#pragma once

#include "core/scan_script.hpp"
#include "io/rows.hpp"

namespace qm::jpeg {

/// APP0, with the resolution and the thumbnail. `precision` says how bright 16-bit grey is in the thumbnail.
Status write_jfif_segment(IO_descriptor& io, const JPG_option_block& options, const bitmap_header& header,
                          int precision);

/// The comment that the writer gives every stream, unless the save-tag callback changes it.
inline constexpr char own_comment[] = "Created by Velquist Corp.";

Status write_comment(IO_descriptor& io);

/// APP1 to APP15, from the user-tag callbacks.
Status write_application_segments(IO_descriptor& io);

}  // namespace qm::jpeg
