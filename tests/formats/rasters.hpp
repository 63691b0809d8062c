#pragma once

#include "support/formats.hpp"
#include "support/options.hpp"

namespace qm::test {

inline constexpr uint32_t raw_PBM = QM_SAVE_FORMAT(QM_FORMAT_PBM, QM_COMPRESSION_PACKBITS);

/// Runs and noise; indexed images have colours, unless `is_gray`.
inline image sample(int32_t width, int32_t height, int32_t bits, bool is_gray = false) {
    image made = make_image(width, height, bits, [&](int32_t x, int32_t y) {
        const uint32_t seed = y % 3 == 1 ? x / 5 + y : x + 31 * y;
        return (seed * 2'654'435'761U) >> (32 - bits);
    });
    if (bits == 1 || bits > 8 || is_gray) return made;
    values colors(size_t{1} << bits);
    for (uint32_t i = 0; i < colors.size(); ++i) colors[i] = (i * 0x0B3507 + 0x102030) & 0xFFFFFF;
    set_palette(made, colors);
    return made;
}

/// Calls a writer as a module would, with one word of its options changed. The image has packed rows.
inline byte_vector save_with_option(HQUIL source, int32_t format, size_t word, uint32_t value) {
    uint32_t options[16] = {};
    options[word] = value;
    byte_vector file(1 << 16);
    EXPECT_OK(write_as_module(source, format, options, 0, file));
    return file;
}

/// The colours of the pixels of a file given as text.
inline values colors_in(std::string_view text) { return colors_of(load_bytes(bytes_of(text))).values; }

}  // namespace qm::test
