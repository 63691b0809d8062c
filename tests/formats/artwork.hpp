/*
 * Builds repeatable pictures and byte helpers for the artwork tests, mixing changing pixels with
 * long runs so that a run-length coder meets both.
 */
#pragma once

#include "support/formats.hpp"
#include "support/options.hpp"

namespace qm::test {

inline constexpr uint32_t packed_PSD = QM_SAVE_FORMAT(QM_FORMAT_PSD, QM_COMPRESSION_PACKBITS);

inline file_builder big() { return file_builder(QM_BIG_ENDIAN); }
inline int64_t length(const byte_vector& data) { return std::ssize(data); }
// count must not exceed the file size, or the unsigned subtraction wraps.
inline byte_vector tail(const byte_vector& file, size_t count) { return slice(file, file.size() - count); }

inline byte_vector with_big(const byte_vector& file, size_t offset, int64_t value, size_t size) {
    return with_number(file, offset, value, size, QM_BIG_ENDIAN);
}

inline values alpha_of(HQUIL source) {
    HQUIL alpha = nullptr;
    QM_image_alpha_get(source, &alpha);
    return alpha ? pixels_of(alpha).values : values{};
}

/// Noise on the left and runs on the right, in colours that are all different.
inline image artwork(int32_t width, int32_t height, int32_t bits) {
    // Clamping x makes the right of each row one run: at width 301, x from 150 to 300 gives 151
    // equal pixels.
    image made = make_image(width, height, bits, [=](int32_t x, int32_t y) {
        return (static_cast<uint32_t>(std::min(x, width / 2) + 31 * y + 1) * 0x9E3779B1 >> 8) & ((1U << bits) - 1);
    });
    values colors;
    // An odd multiplier keeps the products distinct modulo 2^24, so no two indexes share a colour.
    for (uint32_t i = 0; bits > 1 && bits <= 8 && i < 1U << bits; ++i) colors.push_back((i + 1) * 0x3B71C5 & 0xFFFFFF);
    if (!colors.empty()) set_palette(made, colors);
    return made;
}

}  // namespace qm::test
