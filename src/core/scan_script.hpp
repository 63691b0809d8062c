// The scripts of progressive JPEG files. They live here because the image controls check a script when it is set.
#pragma once

#include <cstddef>
#include <span>

#include "os/option_blocks.hpp"
#include "quillmark/controls.h"

namespace qm {

using JPG_scan_spec = QM_JPG_scan_spec;

static_assert(sizeof(JPG_scan_spec) == 20);

/// A script has fewer scans than this.
inline constexpr int32_t scan_script_room = 100;

/// Whether every scan is well formed and continues its coefficients right below the bits already coded.
bool JPG_scan_script_validate(std::span<const JPG_scan_spec> script);

}  // namespace qm
