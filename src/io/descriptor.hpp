// The one record through which a filter reaches its bytes (stream.hpp), its image (rows.hpp) and its tags (tags.hpp).
#pragma once

#include <cstddef>

#include "quillmark/module/io.h"

namespace qm {

/// A plain record that owns nothing, so a filter that needs a second stream works on a copy.
using IO_descriptor = QM_IO_descriptor;

inline constexpr bool has_32_bit_pointers = sizeof(void*) == 4;
static_assert(!has_32_bit_pointers || (sizeof(IO_descriptor) == 1336 && offsetof(IO_descriptor, stream) == 1140 &&
                                       offsetof(IO_descriptor, DIB_create) == 1264));

/// Every load, save and query starts from this: no stream, the registered callbacks, and else the default ones.
IO_descriptor IO_template_copy();

/// Forgets what was registered.
void IO_template_init();

}  // namespace qm
