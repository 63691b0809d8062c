/*
 * Maps the numeric codes of a thumbnail window's attributes to the fields that hold them.
 * number_of is the one table of the 32-bit fields; the query, the setter and the getter consult it
 * first and then handle the preview scale and the highlight colour themselves. A new 32-bit
 * attribute therefore needs one case in the table, while one of another type needs a branch in all
 * three functions.
 */
#include "gui/thumbnail_settings.hpp"

#include <cstring>

#include "core/arithmetic.hpp"

namespace qm {
namespace {

/// The field of a code that holds a 32-bit number, or null.
int32_t* number_of(thumbnail_settings& settings, int32_t code) {
    thumbnail_geometry& shape = settings.geometry;
    switch (code) {
        case QM_THUMBNAIL_WIDTH: return &shape.box_width;
        case QM_THUMBNAIL_HEIGHT: return &shape.box_height;
        case QM_THUMBNAIL_TITLES: return &shape.has_titles;
        case QM_THUMBNAIL_H_SPACING: return &shape.h_spacing;
        case QM_THUMBNAIL_V_SPACING: return &shape.v_spacing;
        case QM_THUMBNAIL_NO_FRAME: return &shape.has_no_frame;
        case QM_THUMBNAIL_PEN_WIDTH: return &shape.pen;
        case QM_THUMBNAIL_BEVEL: return &shape.bevel;
        case QM_THUMBNAIL_GAP: return &shape.gap;
        case QM_THUMBNAIL_PREVIEWS: return &settings.has_previews;
        case QM_THUMBNAIL_TITLE_HEIGHT: return &shape.title_height;
        case QM_THUMBNAIL_STORED_PICTURES: return &settings.uses_stored_pictures;
        case QM_THUMBNAIL_ALL_PAGES: return &settings.loads_all_pages;
        case QM_THUMBNAIL_MULTIPLE_SELECTION: return &settings.has_multiple_selection;
        case QM_THUMBNAIL_THRESHOLD: return &settings.threshold;
        default: return nullptr;
    }
}

// The cast lets both forms share one table. The table only takes addresses, and the result is
// const again, so nothing is written through it.
const int32_t* number_of(const thumbnail_settings& settings, int32_t code) {
    return number_of(const_cast<thumbnail_settings&>(settings), code);
}

}  // namespace

picture_size thumbnail_settings::preview_size(picture_size picture) const {
    // At the default scale of 2.5, a picture of 100 by 80 gives a preview of 250 by 200.
    return {truncated(picture.width * preview_scale), truncated(picture.height * preview_scale)};
}

bool is_thumbnail_setting(int32_t code) {
    // The table needs an object to point into; only whether the pointer is null counts here, not
    // the value behind it.
    const thumbnail_settings probe;
    return number_of(probe, code) || code == QM_THUMBNAIL_PREVIEW_SCALE || code == QM_THUMBNAIL_HIGHLIGHT_COLOR;
}

void thumbnail_setting_set(thumbnail_settings& settings, int32_t code, intptr_t value) {
    const auto* address = reinterpret_cast<const void*>(value);
    // Numbers are tried first and without a null check, because 0 is a proper value for them. Only
    // the two codes below read `value` as an address.
    if (int32_t* number = number_of(settings, code)) {
        *number = static_cast<int32_t>(value);
    } else if (code == QM_THUMBNAIL_PREVIEW_SCALE && address) {
        std::memcpy(&settings.preview_scale, address, sizeof(double));
    } else if (code == QM_THUMBNAIL_HIGHLIGHT_COLOR && address) {
        std::memcpy(&settings.highlight_color, address, sizeof(uint32_t));
    }
}

void thumbnail_setting_get(const thumbnail_settings& settings, int32_t code, void* value) {
    if (!value) return;
    if (const int32_t* number = number_of(settings, code)) {
        // Exactly four bytes are written, so a caller's wider variable keeps its upper bytes.
        std::memcpy(value, number, sizeof(int32_t));
    } else if (code == QM_THUMBNAIL_PREVIEW_SCALE) {
        std::memcpy(value, &settings.preview_scale, sizeof(double));
    } else if (code == QM_THUMBNAIL_HIGHLIGHT_COLOR) {
        std::memcpy(value, &settings.highlight_color, sizeof(uint32_t));
    }
}

}  // namespace qm
