#include "scan/palette.hpp"

#include <algorithm>
#include <utility>

#include "quillmark/module/image.h"

namespace qm {

void standard_gray_palette_set(image_record& image) {
    const int32_t bits = image.pixels.bits();
    if (bits != 1 && bits != 4 && bits != 8) return;
    const palette_table ramp = gray_ramp(bits);
    const palette_span palette = image.pixels.palette();
    std::copy_n(ramp.begin(), std::min(palette.size(), ramp.size()), palette.begin());
}

Status bitonal_dark_first(image_record& image) {
    if (!image.pixels || image.pixels.bits() != 1) return {};
    const palette_span palette = image.pixels.palette();
    if (palette.size() != 2 || palette[0].red == 0) return {};
    QM_TRY(with_packed_rows(image, [&]() -> Status {
        for (uint8_t& byte : image.pixels.rows()) byte = static_cast<uint8_t>(~byte);
        return {};
    }));
    std::swap(image.pixels.palette()[0], image.pixels.palette()[1]);
    return {};
}

QM_API int32_t QM_CALL QPr_TW_standard_gray_palette_setup(HQUIL image) {
    return unframed(image, standard_gray_palette_set);
}

}  // namespace qm
