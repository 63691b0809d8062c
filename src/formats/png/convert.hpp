// From the samples of a PNG row to the pixels of a bitmap row.
#pragma once

#include "formats/png/layout.hpp"

namespace qm::png {

/// `samples` is a reconstructed row of a valid format, and `pixels` a padded bitmap row of at least as many pixels.
void convert_row(pixel_format format, const_bytes samples, bytes pixels);

}  // namespace qm::png
