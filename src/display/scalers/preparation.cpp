/*
 * Settles how an image's pixels are read and what depth the band gets, and returns both as an
 * FM_display_prep. The two display functions first fix the output depth, then decide between
 * passing the samples on and dithering them. The colours of indexed samples go through the look-up
 * tables here, so the palette of an undithered band already includes them. A mask skips these
 * choices: it has one bit per pixel and a key colour to compare with.
 */
#include "display/scalers/preparation.hpp"

namespace qm {
namespace {

/// `deepest` is what the scaler makes of anything above 8 bits.
int32_t output_depth(const display_request& request, int32_t source_bits, int32_t deepest) {
    // A depth chosen by the dithering method overrides the device's. On a 32-bit device without
    // such a choice `bits` stays 32 and becomes `deepest`: 24 for std_display_prepare(), 8 for
    // med_display_prepare().
    int32_t bits = request.device_bits;
    switch (method_of(request.prepared.dithering)) {
        case QM_DISPLAY_DEPTH_8: bits = 8; break;
        case QM_DISPLAY_DEPTH_4: bits = 4; break;
        case QM_DISPLAY_DEPTH_1: bits = 1; break;
        case QM_DISPLAY_DEPTH_IMAGE: bits = source_bits; break;
        default: break;
    }
    return bits > max_indexed_bits ? deepest : bits;
}

// The flag has no force where the band takes the image's own depth.
bool insists_on_dithering(uint32_t dithering) {
    return (dithering & QM_DISPLAY_DITHER_ALWAYS) && method_of(dithering) != QM_DISPLAY_DEPTH_IMAGE;
}

std::optional<display_palette> palette_for(int32_t bits, uint32_t dithering) {
    switch (bits) {
        case 1: return display_palette::black_and_white;
        case 4: return display_palette::colors_16;
        case 8: return dithering & QM_DISPLAY_DITHER_CUBE ? display_palette::cube_216 : display_palette::colors_256;
        default: return std::nullopt;
    }
}

antialiasing_rule antialiasing_for(const bitmap_view& pixels, const display_request& request) {
    const dspl_settings_record& prepared = request.prepared;
    const bool is_enlarged =
        request.placement.width > prepared.image_rect.width || request.placement.height > prepared.image_rect.height;
    // An empty rule means off. One enlarged direction is enough for that, even if the other one
    // shrinks.
    if (pixels.bits() != 1 || is_enlarged) return {};
    return {method_of(prepared.antialiasing), (prepared.antialiasing & QM_ANTIALIAS_FIRST_ROW) != 0,
            prepared.threshold};
}

/// The shades from a bitonal image's first colour to its second.
palette_table blended(const_palette_span ends) {
    palette_table palette{};
    for (int32_t level = 0; level <= last_gray_level; ++level) {
        const auto blend = [&](uint8_t palette_entry::* channel) {
            // The bytes widen to int, so a falling channel works too: from 255 to 0, level 1 gives
            // 255 - 255 / 15 = 238, and level 15 lands exactly on the second colour.
            return static_cast<uint8_t>(ends[0].*channel +
                                        level * (ends[1].*channel - ends[0].*channel) / last_gray_level);
        };
        palette[level] = {blend(&palette_entry::blue), blend(&palette_entry::green), blend(&palette_entry::red), 0};
    }
    return palette;
}

// Applies the tables to the palette, so that indexed pixels need no look-up of their own. `colors`
// must fit into `sample_colors`; entries beyond its end keep the 0 of a new preparation.
void take_colors(FM_display_prep& prep, const_palette_span colors) {
    static constexpr dspl_LUT_record unchanged;
    const dspl_LUT_record& tables = prep.tables ? *prep.tables : unchanged;
    std::ranges::transform(colors, prep.sample_colors.begin(), [&](const palette_entry& entry) {
        return palette_entry{tables.blue[entry.blue], tables.green[entry.green], tables.red[entry.red], 0};
    });
}

int32_t color_bits(const bitmap_view& pixels) {
    return pixels.storage() == QM_STORAGE_CMYK ? true_color_bits : pixels.bits();
}

}  // namespace

const_palette_span FM_display_prep::palette() const {
    // Mask and dithering are asked first, because a 1-bit image can have equal sample and output
    // depths in both cases, and the last line would then return its own colours.
    if (mask_key) return black_and_white;
    if (dithers_to) return display_palette_entries(*dithers_to);
    return std::span(sample_colors).first(out_bits == sample_bits ? palette_entries(out_bits) : 0);
}

FM_display_prep std_display_prepare(const bitmap_view& pixels, const display_request& request) {
    FM_display_prep prep{.tables = request.tables, .antialiasing = antialiasing_for(pixels, request)};
    const bool wants_levels = prep.antialiasing.method == QM_ANTIALIAS_GRAY;
    const int32_t source_bits = wants_levels ? 4 : color_bits(pixels);
    const int32_t depth = output_depth(request, source_bits, true_color_bits);

    // One bit cannot show the levels, so there the image is sampled like any other.
    const bool has_levels = wants_levels && depth > 1;
    if (wants_levels && !has_levels) prep.antialiasing = {};
    prep.sample_bits = has_levels ? source_bits : color_bits(pixels);
    if (has_levels) {
        take_colors(prep, blended(pixels.palette()));
    } else {
        take_colors(prep, pixels.palette());
    }

    const uint32_t dithering = request.prepared.dithering;
    const bool must_dither = insists_on_dithering(dithering) && depth <= max_indexed_bits;
    // An image no deeper than the output keeps its depth, so a 1-bit image at depth 24 gives a
    // 1-bit band, while an 8-bit image at depth 4 is dithered to colors_16. Where the grey levels
    // were dropped, `source_bits` is still 4, so depth 1 leads to dithering.
    const bool keeps_depth = depth >= source_bits && !must_dither;
    prep.out_bits = keeps_depth ? source_bits : depth;
    if (!keeps_depth) prep.dithers_to = palette_for(depth, dithering);
    return prep;
}

FM_display_prep med_display_prepare(const bitmap_view& pixels, const display_request& request) {
    FM_display_prep prep{.tables = request.tables, .out_bits = output_depth(request, pixels.bits(), max_indexed_bits)};
    const uint32_t dithering = request.prepared.dithering;
    // Samples have at least 4 bits here, so a 1-bit band needs dithering even when the flags do
    // not insist on it.
    if (prep.out_bits == 1 || insists_on_dithering(dithering)) prep.dithers_to = palette_for(prep.out_bits, dithering);
    // Dithering starts from 8-bit grey; an undithered 4-bit band gets its samples at 4 bits
    // directly.
    prep.sample_bits = prep.out_bits == 4 && !prep.dithers_to ? 4 : 8;
    take_colors(prep, gray_ramp(prep.sample_bits));
    return prep;
}

FM_display_prep FM_mask_prepare(const bitmap_view& pixels, color key) {
    // `tables` stays empty, so the key is compared with the image's own colours.
    FM_display_prep prep{.sample_bits = color_bits(pixels), .out_bits = 1, .mask_key = key};
    if (pixels.storage() == QM_STORAGE_GRAY16) {
        prep.sample_bits = 8;
        take_colors(prep, gray_ramp());
    } else if (pixels.bits() <= max_indexed_bits) {
        take_colors(prep, pixels.palette());
    }
    return prep;
}

}  // namespace qm
