// One image from the source, by the transfer mechanism of the settings: native (a bitmap in global memory), memory
// (strips into the library's buffer, possibly CCITT-coded) or file (the source writes the file itself). Ending the
// transfer with the source is the caller's part.
#pragma once

#include "image/image.hpp"
#include "scan/state.hpp"

namespace qm {

/// Whether the layout callback sees the page's frame first: only pages of QM_scan_pages.
enum class page_layout { shown, skipped };

/// Transfers one image into `output`, which stays null for file transfers and after any failure.
Status TW_transfer_dispatch(TW_state& state, owned_image& output, page_layout layout);

/// Reads the units that the source measures in, for the resolutions of the images to come. A source that cannot tell
/// measures in inches.
void TW_units_read(TW_state& state);

}  // namespace qm
