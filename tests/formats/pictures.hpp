/*
 * Gives the picture tests a big-endian byte builder, a way to cut value lists, and images whose
 * pixels follow from their coordinates alone.
 */
#pragma once

#include "support/formats.hpp"
#include "support/options.hpp"

namespace qm::test {

inline file_builder big() { return file_builder(QM_BIG_ENDIAN); }
inline int64_t length(const byte_vector& data) { return std::ssize(data); }

// Offset plus count must not pass the end of the list; nothing here checks it.
inline values slice_values(const values& all, size_t offset, size_t count) {
    return {all.begin() + static_cast<ptrdiff_t>(offset), all.begin() + static_cast<ptrdiff_t>(offset + count)};
}

/// Every pixel a different index, or a different colour.
inline image pattern(int32_t width, int32_t height, int32_t bits) {
    image made = make_image(width, height, bits, [=](int32_t x, int32_t y) {
        return (static_cast<uint32_t>(x + 7 * y + 1) * 0x9E3779B1 >> 8) & ((1U << bits) - 1);
    });
    values colors;
    // The multiplier is odd, so the products differ modulo 2^24 and no two entries share a colour.
    for (uint32_t i = 0; bits <= 8 && i < 1U << bits; ++i) colors.push_back((i + 1) * 0x3B71C5 & 0xFFFFFF);
    if (bits <= 8) set_palette(made, colors);
    return made;
}

}  // namespace qm::test
