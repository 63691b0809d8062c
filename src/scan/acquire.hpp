// What the scanner window asks of the scan functions: the workers behind their exports.
#pragma once

#include "core/status.hpp"
#include "quillmark/handles.h"

namespace qm {

/// One image from the chosen source, through its own dialog when `show_interface`. An image that `image` holds is
/// deleted first; it holds the new one or null.
Status scan_acquire(QM_HWND window, bool show_interface, HQUIL* image);

/// The manager's dialog, in which the user chooses the source of the next acquisitions.
Status scan_source_select(QM_HWND window);

}  // namespace qm
