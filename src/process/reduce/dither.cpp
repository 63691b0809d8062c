/*
 * Prepares images and palettes for reduction to 1 or 4 bits: it checks depths, turns 16-bit images
 * grey, and tabulates the nearest of 16 entries for 4096 coarse colours.
 */
#include "process/reduce/dither.hpp"

#include "process/colour/promote.hpp"

namespace qm {

palette_16 palette_or_standard(const palette_entry* given, low_bit first) {
    palette_16 palette = standard_colors(first);
    // A palette that is given must have at least 16 entries.
    if (given) std::copy_n(given, palette.size(), palette.begin());
    return palette;
}

nearest_table::nearest_table(const palette_16& palette) {
    // Spreads 0 to 15 over 0 to 255 in steps of 17: a channel of 200 falls into level 12 and is
    // matched as 204.
    const auto value = [](int32_t level) { return static_cast<uint8_t>(level * UINT8_MAX / (levels - 1)); };
    const auto squared = [](int32_t red, int32_t green, int32_t blue) {
        return red * red + green * green + blue * blue;
    };
    for (int32_t red = 0; red < levels; ++red) {
        for (int32_t green = 0; green < levels; ++green) {
            for (int32_t blue = 0; blue < levels; ++blue)
                cells_[red][green][blue] = nearest_entry(palette, {value(blue), value(green), value(red)}, squared);
        }
    }
}

Status prepare_for_dither(image_record& image, uint32_t bits) {
    const int32_t depth = image.pixels.bits();
    if (depth == 1 || depth == 32) return fail(QM_ERR_BIT_COUNT_UNSUPPORTED, depth);
    // A 4-bit image can still go to 1 bit, but not to 4 again.
    if (bits != 1 && (bits != 4 || depth == 4)) return fail(QM_ERR_BIT_COUNT_UNSUPPORTED, depth, bits);
    return depth == 16 ? convert_gray16_to_gray8(image, bits) : Status();
}

Status convert_gray16_to_gray8(image_record& image, uint32_t target_bits) {
    QM_TRY(iQM_IP_convert_to_gray(image));
    const int32_t depth = image.pixels.bits();
    return depth == 8 ? Status() : fail(QM_ERR_BIT_COUNT_UNSUPPORTED, depth, target_bits);
}

}  // namespace qm
