// What ordered dither and error diffusion share.
#pragma once

#include <array>

#include "process/reduce/reduction.hpp"

namespace qm {

using palette_16 = std::array<palette_entry, 16>;

enum class low_bit { red, blue };

/// The 16 standard colours: eight dark and eight bright, with the two greys between them. Bit 1 of an index is green.
constexpr palette_16 standard_colors(low_bit first) {
    constexpr size_t bright = 8;
    palette_16 palette{};
    for (size_t i = 0; i < palette.size(); ++i) {
        const auto level = [&](size_t bit) -> uint8_t { return !(i & bit) ? 0 : i & bright ? 255 : 128; };
        palette[i] = {level(1), level(2), level(4), 0};
        if (first == low_bit::red) std::swap(palette[i].blue, palette[i].red);
    }
    palette[bright] = gray_entry(192);
    return palette;
}

/// A copy of the caller's 16 entries, or for null the standard colours.
palette_16 palette_or_standard(const palette_entry* given, low_bit first);

/// Finds the nearest of 16 entries by the top four bits of each channel.
class nearest_table {
public:
    explicit nearest_table(const palette_16& palette);

    uint8_t operator[](color pixel) const {
        return cells_[pixel.red / levels][pixel.green / levels][pixel.blue / levels];
    }

private:
    static constexpr int32_t levels = 16;

    uint8_t cells_[levels][levels][levels]{};
};

/// Refuses a target other than 1 or 4 bits or not below the image's depth, and then turns 16 bits into 8-bit grey.
Status prepare_for_dither(image_record& image, uint32_t bits);

/// Fails unless the grey conversion really leaves 8 bits.
Status convert_gray16_to_gray8(image_record& image, uint32_t target_bits);

}  // namespace qm
