// Palettes of scanned images.
#pragma once

#include "image/image.hpp"

namespace qm {

/// A grey ramp for 1, 4 and 8 bits; other depths are left alone.
void standard_gray_palette_set(image_record& image);

/// Gives a 1-bit image whose entry 0 has any red the opposite pixels and the entries swapped, so that it looks the
/// same and entry 0 is the dark one, as in the library's other bitonal images. Any other image is left alone.
Status bitonal_dark_first(image_record& image);

}  // namespace qm
