// Reduction to 1 and 4 bits by error diffusion. The shares are not the textbook's; they make the look.
#include "process/reduce/diffusion.hpp"
#include "process/reduce/dither.hpp"
#include "process/reduce/reduce.hpp"

namespace qm {
namespace {

// These add up to 16, yet truncation still loses some: an error of 10 passes on 4, 1, 3 and 0.
constexpr error_shares bitonal_shares{.right = 7, .next_left = 3, .next = 5, .next_right = 1};
// Only 13 sixteenths are passed on: of an error of 32, the neighbours get 14, 10 and 2, and 6 are
// dropped.
constexpr error_shares color_shares{.right = 7, .next = 5, .next_right = 1};

Status diffuse_to_1(image_record& image, uint32_t given_threshold) {
    using diffuser_type = error_diffuser<1, bitonal_shares>;
    using errors = diffuser_type::errors;
    constexpr int32_t white = UINT8_MAX;
    constexpr int32_t full_scale = 128;

    // Capped while still unsigned, so that a huge value can't turn negative. At 256 no level is
    // white, and the scale below becomes 0.
    const auto threshold = static_cast<int32_t>(std::min<uint32_t>(given_threshold, white + 1));
    // The error is weakened as the threshold leaves the middle. At 128 the scale is 127, nearly
    // all of it; at 64 it is half, so level 200 turns white and its error of -55 becomes -27.
    const int32_t scale = std::clamp(white - threshold, 0, threshold);
    auto diffuser = QM_TRY(diffuser_type::create(image.pixels.width()));
    return reduce_image(image, 1, black_and_white, as_luminance, [&](int32_t /*row*/, const_bytes levels, bytes bits) {
        diffuser.diffuse_row([=](size_t x, const errors& carried) {
            const int32_t level = levels[x] + carried[0];
            const bool is_white = level >= threshold;
            bits[x] = is_white;
            return errors{(level - is_white * white) * scale / full_scale};
        });
    });
}

Status diffuse_to_4(image_record& image, const palette_16& palette) {
    const nearest_table nearest(palette);
    // The table looks at four bits per channel, but the error is measured from the entry's full
    // colour, so that coarseness is carried on to the neighbours.
    return diffuse_colors<color_shares>(image, 4, palette, [&](color wanted) {
        const uint8_t index = nearest[wanted];
        return chosen_entry{index, palette[index]};
    });
}

}  // namespace

Status iQM_IP_color_reduce_diffuse(image_record& image, uint32_t bits, uint32_t threshold,
                                   const palette_entry* palette) {
    // Has to come first: once it succeeds, bits is 1 or 4, which the choice below relies on. The
    // threshold matters for 1 bit only, the palette for 4.
    QM_TRY(prepare_for_dither(image, bits));
    return bits == 1 ? diffuse_to_1(image, threshold)
                     : diffuse_to_4(image, palette_or_standard(palette, low_bit::blue));
}

QM_API int32_t QM_CALL QM_IP_color_reduce_diffuse(HQUIL image, uint32_t bits, uint32_t threshold,
                                                  const QM_palette_entry* palette) {
    return framed(image,
                  [&](image_record& record) { return iQM_IP_color_reduce_diffuse(record, bits, threshold, palette); });
}

}  // namespace qm
