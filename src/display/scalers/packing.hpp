#pragma once

#include <cstddef>
#include <cstdint>

#include "image/pixel_row.hpp"

namespace qm {

/// Fills the start of a row with `pixel(0)` to `pixel(count - 1)`, which must fit Bits bits. Unlike pixel_row::set() it
/// writes each byte once, so the rest of the last byte becomes 0.
template <int Bits, class Pixel>
void pack_row(bytes row, size_t count, Pixel pixel) {
    if constexpr (Bits >= 8) {
        const pixel_row<Bits> target(row);
        for (size_t x = 0; x < count; ++x) target.set(x, pixel(x));
    } else {
        constexpr size_t per_byte = 8 / Bits;
        const auto packed = [&](size_t first, size_t pixels) {
            uint32_t bits = 0;
            for (size_t i = 0; i < pixels; ++i) bits = bits << Bits | pixel(first + i);
            return static_cast<uint8_t>(bits << (per_byte - pixels) * Bits);
        };
        uint8_t* target = row.data();
        size_t x = 0;
        for (; x + per_byte <= count; x += per_byte) *target++ = packed(x, per_byte);
        if (x < count) *target = packed(x, count - x);
    }
}

}  // namespace qm
