// The workers behind the exports that set and read a group's settings, for the exports and for the library's own
// windows alike. They take a valid image; the exports do the handle test.
#pragma once

#include <optional>

#include "display/groups.hpp"
#include "display/layout.hpp"

namespace qm {

/// @name Groups
/// @{
/// Forgets the group's settings, scroll state and tables.
void dspl_group_reset(image_record& image, uint32_t group);

/// The lowest group from `first` on that has nothing stored, which is then reserved.
uint32_t dspl_free_group_get(image_record& image, uint32_t first);
/// @}

/// @name Layout
/// @{
/// Where the image lands. An empty rectangle stands for none: the whole image, the drawing rectangle, the whole
/// window or page.
struct dspl_layout {
    rect_xywh image_rect{};
    rect_xywh device_rect{};
    rect_xywh drawing_rect{};
    uint32_t fit = QM_FIT_WHOLE;
    uint32_t alignment = QM_ALIGN_CENTER | QM_ALIGN_MIDDLE;
    uint32_t stretch = 0;
    double aspect = 1;
};

/// Takes the fields that `which` names by QM_LAYOUT_ flags. A refused value fails the change, and does not keep the
/// others from being taken.
Status dspl_layout_set(image_record& image, uint32_t group, uint32_t which, const dspl_layout& layout);

/// As stored, except that the image rectangle is the whole image where the group sets none.
dspl_layout dspl_layout_get(image_record& image, uint32_t group);

Status dspl_orientation_set(image_record& image, uint32_t group, int32_t orientation);
int32_t dspl_orientation_get(image_record& image, uint32_t group);

/// Whether the image's own resolution stretches it, so that unequal pixels show at their true proportions. The word
/// is kept as given, and read back so.
void dspl_resolution_correction_set(image_record& image, uint32_t group, int32_t is_on);
int32_t dspl_resolution_correction_get(image_record& image, uint32_t group);

/// A Windows map mode, and the origins and extents that change; those left out stay.
struct dspl_mapping_change {
    int32_t mode = coordinate_mapping::device_pixels;
    std::optional<rect_xywh> viewport;
    std::optional<rect_xywh> window;
};
void dspl_mapping_set(image_record& image, uint32_t group, const dspl_mapping_change& change);
coordinate_mapping dspl_mapping_get(image_record& image, uint32_t group);
/// @}

/// @name Appearance
/// @{
struct dspl_background {
    uint32_t mode = QM_BACKGROUND_UNDER | QM_BACKGROUND_AROUND;
    std::optional<color> fill;  ///< keeps the present colour without one
    QM_HBITMAP pattern = nullptr;
};
void dspl_background_set(image_record& image, uint32_t group, const dspl_background& background);

/// A QM_DISPLAY_ depth with its dithering flags.
Status dspl_dithering_set(image_record& image, uint32_t group, uint32_t dithering);

struct dspl_antialias {
    uint32_t method = QM_ANTIALIAS_NONE;  ///< with its flags
    int32_t threshold = 50;               ///< in percent
};
/// A refused value fails and changes nothing, as for the depth and the orientation.
Status dspl_antialias_set(image_record& image, uint32_t group, const dspl_antialias& antialias);

/// A QM_TRANSPARENT_ flag set, the key colour and the mask. A mask that is not an image, or that the rectangle misses,
/// leaves the earlier mask on record and its flag off.
struct dspl_transparency_change {
    uint32_t flags = 0;
    std::optional<color> key;  ///< keeps the present key without one
    HQUIL mask_image = nullptr;
    rect_xywh mask_rect{};  ///< clipped to the mask; an empty one stands for the whole mask
    QM_point mask_offset{};
};
void dspl_transparency_set(image_record& image, uint32_t group, const dspl_transparency_change& change);

/// Without a colour nothing changes.
void dspl_foreground_set(image_record& image, uint32_t group, std::optional<color> foreground);

/// The tables that `which` names by QM_DISPLAY_LUT_ flags; a null table stands for the identity.
struct dspl_LUT_change {
    uint32_t which = 0;
    const uint8_t* red = nullptr;
    const uint8_t* green = nullptr;
    const uint8_t* blue = nullptr;
};
void dspl_LUT_set(image_record& image, uint32_t group, const dspl_LUT_change& change);

/// The identity for a group that keeps no tables.
dspl_LUT_record dspl_LUT_get(const image_record& image, uint32_t group);

/// output = 255 * ((input * |slope| + offset) / 255) ^ gamma, reversed for a slope of 0 or below.
struct dspl_gamma {
    double slope = 1;
    double offset = 0;
    double gamma = 1;
};
/// Writes the 256 entries where the output is not null; a gamma below 0 or not a number fails.
Status dspl_gamma_LUT_build(const dspl_gamma& curve, uint8_t* output);
/// Sets the tables that `which` names to the curve, or all three to the identity when it names none.
Status dspl_gamma_correction_set(image_record& image, uint32_t group, uint32_t which, const dspl_gamma& curve);

struct dspl_palette {
    uint32_t mode = QM_PALETTE_FOREGROUND;  ///< a QM_PALETTE_ value
    QM_HPALETTE palette = nullptr;
};
Status dspl_palette_set(image_record& image, uint32_t group, const dspl_palette& palette);

/// A raster-operation code, kept as given.
void dspl_raster_operation_set(image_record& image, uint32_t group, uint32_t operation);
uint32_t dspl_raster_operation_get(image_record& image, uint32_t group);
/// @}

}  // namespace qm
