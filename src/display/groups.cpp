/*
 * Loads and stores the records that an image keeps for each display group, keyed by group number
 * and item. Settings come into being with defaults on their first load, whereas scroll state and
 * tables are merely reported as zeros or absent until something stores them.
 */
#include "display/groups.hpp"

namespace qm {
namespace {

// The image's orientation and transparent colour are copied here, so a later change to the image
// does not reach a group whose settings are already stored.
dspl_settings_record dspl_settings_defaults(const image_record& image, uint32_t group) {
    dspl_settings_record record;
    record.orientation = image.orientation;
    record.transparency.flags = image.is_transparent ? QM_TRANSPARENT_COLOR : 0;
    record.transparency.key = image.transparent_color;
    if (group == QM_GROUP_ANTIALIASED) {
        record.antialiasing = QM_ANTIALIAS_GRAY;
        record.background.mode = QM_BACKGROUND_NONE;
    }
    return record;
}

}  // namespace

// Even a plain read may write to the image, which is why it is not const here.
dspl_settings_record dspl_settings_load(image_record& image, uint32_t group) {
    if (const auto stored = image.display_groups.item_get<dspl_settings_record>(group, settings_item)) return *stored;

    const dspl_settings_record defaults = dspl_settings_defaults(image, group);
    dspl_settings_store(image, group, defaults);
    return defaults;
}

void dspl_settings_store(image_record& image, uint32_t group, const dspl_settings_record& record) {
    image.display_groups.item_set(group, settings_item, record);
}

// Goes through the settings, so it too stores the defaults of a group not used before.
rect_xywh dspl_image_rect_get(image_record& image, uint32_t group) {
    return dspl_settings_load(image, group).image_rect_or_whole(image.pixels);
}

dspl_scroll_state dspl_scroll_state_load(const image_record& image, uint32_t group) {
    return image.display_groups.item_get<dspl_scroll_state>(group, scroll_item).value_or(dspl_scroll_state{});
}

void dspl_scroll_state_store(image_record& image, uint32_t group, const dspl_scroll_state& state) {
    image.display_groups.item_set(group, scroll_item, state);
}

void dspl_settings_and_scroll_store(image_record& image, uint32_t group, const dspl_settings_record& record,
                                    const dspl_scroll_state& state) {
    image.display_groups.items_set(group, settings_item, record, scroll_item, state);
}

// An empty result tells a group without tables from one that stored the identity.
std::optional<dspl_LUT_record> dspl_LUT_load(const image_record& image, uint32_t group) {
    return image.display_groups.item_get<dspl_LUT_record>(group, LUT_item);
}

void dspl_LUT_store(image_record& image, uint32_t group, const dspl_LUT_record& tables) {
    image.display_groups.item_set(group, LUT_item, tables);
}

}  // namespace qm
