// The attributes of a thumbnail window that are plain values, with their codes.
#pragma once

#include <cstdint>

#include "gui/thumbnail_geometry.hpp"
#include "quillmark/thumbnails.h"

namespace qm {

struct thumbnail_settings {
    thumbnail_geometry geometry;
    double preview_scale = 2.5;
    int32_t has_previews = 0;
    int32_t uses_stored_pictures = 1;
    int32_t loads_all_pages = 0;
    int32_t has_multiple_selection = 0;
    uint32_t highlight_color = 0;  ///< blue, green, red and 0, from the low byte up
    int32_t threshold = 0;

    /// A thumbnail rendered at this size gets a preview of this size.
    picture_size preview_size(picture_size picture) const;
};

/// Whether a code is one of these values (rather than the font, the current item or nothing).
bool is_thumbnail_setting(int32_t code);

/// Takes a value as its code has it: most as a number, the preview scale and the highlight colour through the
/// address that `value` holds (null leaves them as they are).
void thumbnail_setting_set(thumbnail_settings& settings, int32_t code, intptr_t value);

/// Writes 32 bits, or 8 for the preview scale. Nothing for other codes, or without an output.
void thumbnail_setting_get(const thumbnail_settings& settings, int32_t code, void* value);

}  // namespace qm
