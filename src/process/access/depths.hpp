// The depths that an operation takes. Each refusal is recorded with the line of its caller.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <source_location>

#include "image/bitmap.hpp"

namespace qm {

/// Fails with QM_ERR_BIT_COUNT_UNSUPPORTED for any other depth.
inline Status require_depth(const bitmap_view& pixels, std::initializer_list<int32_t> depths,
                            std::source_location where = std::source_location::current()) {
    if (std::ranges::find(depths, pixels.bits()) != depths.end()) return {};
    return fail(QM_ERR_BIT_COUNT_UNSUPPORTED, pixels.bits(), 0, nullptr, where);
}

/// The same for filters, blends and effects, which have QM_ERR_BIT_COUNT for 32 bits.
inline Status require_filter_depth(const bitmap_view& pixels, std::initializer_list<int32_t> depths,
                                   std::source_location where = std::source_location::current()) {
    if (pixels.bits() == 32) return fail(QM_ERR_BIT_COUNT, pixels.bits(), 0, nullptr, where);
    return require_depth(pixels, depths, where);
}

/// Fails with QM_ERR_NOT_GRAY for an 8-bit bitmap whose indices are not its grey levels.
inline Status require_gray_if_8_bits(const bitmap_view& pixels,
                                     std::source_location where = std::source_location::current()) {
    if (pixels.bits() != 8 || is_gray_scale(pixels.palette())) return {};
    return fail(QM_ERR_NOT_GRAY, 0, pixels.bits(), nullptr, where);
}

/// What most effects take: 8-bit grey and 24 bits.
inline Status require_gray_or_color(const bitmap_view& pixels,
                                    std::source_location where = std::source_location::current()) {
    QM_TRY(require_gray_if_8_bits(pixels, where));
    return require_filter_depth(pixels, {8, 24}, where);
}

}  // namespace qm
