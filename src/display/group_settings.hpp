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
/// @}

}  // namespace qm
