#pragma once

#include "core/bytes.hpp"

namespace qm {

/// Copies 24-bit pixels with their first and third bytes exchanged: a bitmap's order to a file's, or back. `target` is
/// at least as long as `source` and does not overlap it.
void swap_red_blue(const_bytes source, bytes target);

}  // namespace qm
