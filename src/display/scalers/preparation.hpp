// What a band will hold, decided once per draw from the image, the group and the device.
#pragma once

#include <optional>

#include "display/groups.hpp"
#include "display/scalers/palettes.hpp"

namespace qm {

inline constexpr int32_t true_color_bits = 24;

/// QM_ANTIALIAS_GRAY gives the levels 0 to this.
inline constexpr int32_t last_gray_level = 15;

struct antialiasing_rule {
    uint32_t method = QM_ANTIALIAS_NONE;
    bool reads_first_row = false;
    int32_t threshold = 0;

    bool is_on() const { return method != QM_ANTIALIAS_NONE; }
};

/// A scaler reads the image as rows of samples. The band takes them as they are, or dithered, or as a mask.
struct FM_display_prep {
    int32_t sample_bits = 0;
    palette_table sample_colors{};          ///< of indexed samples, already passed through the tables
    std::optional<dspl_LUT_record> tables;  ///< the group's
    antialiasing_rule antialiasing;

    int32_t out_bits = 0;
    std::optional<display_palette> dithers_to;
    std::optional<color> mask_key;

    /// The colours of the band's values; none for true colour.
    const_palette_span palette() const;
};

struct display_request {
    const dspl_settings_record& prepared;
    std::optional<dspl_LUT_record> tables;
    int32_t device_bits;
    rect_xywh placement;  ///< in the unturned frame
};

/// For plain bitmaps, run lists and CMYK.
FM_display_prep std_display_prepare(const bitmap_view& pixels, const display_request& request);

/// For 16-bit grey, which is never shown with more than 8 bits.
FM_display_prep med_display_prepare(const bitmap_view& pixels, const display_request& request);

/// For a band with a bit per pixel, 1 where the image has this colour before any look-up table.
FM_display_prep FM_mask_prepare(const bitmap_view& pixels, color key);

}  // namespace qm
