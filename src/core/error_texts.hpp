#pragma once

#include <cstdint>

namespace qm {

/// The text of a code at a level, or null when it has none.
const char* iQM_err_message_lookup(int32_t code, int32_t level);

}  // namespace qm
