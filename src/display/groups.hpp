// What an image keeps for each of its display groups. Callers work on copies and store them back whole.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "image/default_tables.hpp"
#include "image/image.hpp"
#include "image/rect.hpp"
#include "quillmark/display.h"
#include "quillmark/image.h"

namespace qm {

inline rect_xywh whole_rect(const bitmap_view& pixels) { return {0, 0, pixels.width(), pixels.height()}; }

/// The rectangle with these two pixels in opposite corners.
inline rect_xywh rect_between(QM_point a, QM_point b) {
    const rect edges{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return {edges.left, edges.top, rect_width(edges), rect_height(edges)};
}

/// The keys of a group's items in image_record::display_groups.
enum group_item : uint16_t { settings_item, scroll_item, LUT_item };

/// The dithering and antialiasing settings hold a method in their low byte, and flags above it.
constexpr uint32_t method_of(uint32_t setting) { return setting & 0xFF; }

struct display_ratio {
    uint32_t numerator = 1;
    uint32_t denominator = 1;

    double value() const { return static_cast<double>(numerator) / denominator; }
};

/// A Windows map mode with its origins and extents. It starts as that of a fresh screen context.
struct coordinate_mapping {
    static constexpr int32_t device_pixels = 1;  // MM_TEXT

    int32_t mode = device_pixels;
    rect_xywh viewport{0, 0, 1, 1};
    rect_xywh window{0, 0, 1, 1};
};

struct background_settings {
    uint32_t mode = QM_BACKGROUND_UNDER | QM_BACKGROUND_AROUND;
    QM_HBITMAP pattern = nullptr;
    color fill{127, 127, 127};
    color foreground{};  ///< of monochrome patterns
};

struct transparency_settings {
    uint32_t flags = 0;
    color key{};
    HQUIL mask_image = nullptr;  ///< the caller's, who may have deleted it
    rect_xywh mask_rect{};
    QM_point mask_offset{};

    bool is_on() const { return flags & (QM_TRANSPARENT_COLOR | QM_TRANSPARENT_MASK); }
};

struct dspl_settings_record {
    static constexpr uint32_t copy_source = 0xCC0020;  // SRCCOPY

    rect_xywh image_rect{};    ///< the part that is shown; empty for all
    rect_xywh device_rect{};   ///< what it is fitted into; empty for the drawing rectangle
    rect_xywh drawing_rect{};  ///< what is painted; empty for the whole window or page
    coordinate_mapping mapping;

    uint32_t fit_mode = QM_FIT_WHOLE;
    uint32_t alignment = QM_ALIGN_CENTER | QM_ALIGN_MIDDLE;
    uint32_t stretches = 0;  ///< an axis without zoom fills the device rectangle
    uint32_t zoom_mode = QM_ZOOM_NONE;
    display_ratio aspect, zoom_x, zoom_y;
    int32_t corrects_resolution = 0;
    int32_t orientation = QM_ORIENTATION_TOP_LEFT;
    uint32_t scroll_flags = QM_SCROLL_DEFAULT;

    uint32_t dithering = QM_DISPLAY_DEPTH_DEVICE;
    uint32_t palette_mode = QM_PALETTE_FOREGROUND;
    QM_HPALETTE palette = nullptr;
    uint32_t antialiasing = QM_ANTIALIAS_NONE;
    int32_t threshold = 50;
    uint32_t raster_operation = copy_source;

    transparency_settings transparency;
    background_settings background;

    rect_xywh image_rect_or_whole(const bitmap_view& pixels) const {
        return rect_is_empty(image_rect) ? whole_rect(pixels) : image_rect;
    }
};

using dspl_scroll_state = QM_scroll_state;
static_assert(sizeof(dspl_scroll_state) == 32);

struct dspl_LUT_record {
    byte_table red = identity_table;
    byte_table green = identity_table;
    byte_table blue = identity_table;
};

/// The first access to a group stores its defaults, which take the image's orientation and transparent colour.
dspl_settings_record dspl_settings_load(image_record& image, uint32_t group);
void dspl_settings_store(image_record& image, uint32_t group, const dspl_settings_record& record);

/// Loads the group's settings, lets `change` edit them and stores them. A change that gives a Status is stored only
/// when it succeeds, and its Status is the answer; either way the group has its defaults from then on.
template <std::invocable<dspl_settings_record&> Change>
auto dspl_settings_change(image_record& image, uint32_t group, Change&& change) {
    dspl_settings_record record = dspl_settings_load(image, group);
    if constexpr (std::is_void_v<std::invoke_result_t<Change&, dspl_settings_record&>>) {
        change(record);
        dspl_settings_store(image, group, record);
    } else {
        const Status changed = change(record);
        if (changed.ok()) dspl_settings_store(image, group, record);
        return changed;
    }
}

/// The part of the image that a group shows, as stored: the whole image when none is set, and otherwise not clipped,
/// although the image may have shrunk since.
rect_xywh dspl_image_rect_get(image_record& image, uint32_t group);

/// All zeros when none is stored.
dspl_scroll_state dspl_scroll_state_load(const image_record& image, uint32_t group);
void dspl_scroll_state_store(image_record& image, uint32_t group, const dspl_scroll_state& state);

/// Both at once: when either cannot be stored, neither changes.
void dspl_settings_and_scroll_store(image_record& image, uint32_t group, const dspl_settings_record& record,
                                    const dspl_scroll_state& state);

std::optional<dspl_LUT_record> dspl_LUT_load(const image_record& image, uint32_t group);
void dspl_LUT_store(image_record& image, uint32_t group, const dspl_LUT_record& tables);

}  // namespace qm
