// The images that blends and effects take.
#pragma once

#include <source_location>

#include "image/bitmap.hpp"

namespace qm {

inline Status require_8_or_24_bits(const bitmap_view& pixels,
                                   std::source_location where = std::source_location::current()) {
    const int32_t bits = pixels.bits();
    if (bits == 8 || bits == 24) return {};
    // 32 bits get a code of their own; depths such as 1, 4 or 16 give the unsupported one.
    return fail(bits == 32 ? QM_ERR_BIT_COUNT : QM_ERR_BIT_COUNT_UNSUPPORTED, bits, 0, nullptr, where);
}

inline Status require_gray_or_color(const bitmap_view& pixels,
                                    std::source_location where = std::source_location::current()) {
    // Tested before the depth, which would accept 8 bits with any palette. Other depths skip the
    // palette test.
    if (pixels.bits() == 8 && !is_gray_scale(pixels.palette())) return fail(QM_ERR_NOT_GRAY, 8, 0, nullptr, where);
    return require_8_or_24_bits(pixels, where);
}

}  // namespace qm
