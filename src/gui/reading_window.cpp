/*
 * Carries a reading window from its font and first painting to its teardown, and maps points of
 * the image window to image pixels. A running track is ended through the record, both before a new
 * one and at teardown. The record must therefore outlive its track.
 */
#include "gui/reading_window.hpp"

#include "gui/caller_error.hpp"
#include "gui/pixel_dump_table.hpp"
#include "image/image.hpp"

namespace qm {

HFONT reading_font() {
    constexpr int character_height = 14;  // pixels, without the leading
    return CreateFontA(-character_height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Courier New");
}

// UpdateWindow sends WM_PAINT at once, so the first painting also runs inside fill_or_destroy. On
// failure QM_TRY returns before `output` is written.
Status show_reading_window(HWND window, HWND* output) {
    QM_TRY(fill_or_destroy(window, [&] {
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
    }));
    write_optional(output, window);
    return {};
}

void destroy_reading_record(HWND window, reading_record* record) {
    if (!record) return;
    window_word_set(window, window_word::record, nullptr);
    // The track clears record->track through its owner pointer as it ends, so the record may be
    // freed only afterwards.
    if (record->track) record->track->end(false);
    if (record->font) DeleteObject(record->font);
    mem_free_all(record->tag);
}

bool prepare_reading_track(reading_record& record, HQUIL image, uint32_t group) {
    // Tested first, so that a refusal here leaves the running track, the image and the group as
    // they were.
    if (error_waits_for_caller()) return false;
    if (record.track) record.track->end(false);
    record.image = image;
    record.group = group;
    return IsWindow(record.image_window) != 0;
}

const_palette_span index_palette(const image_record& image) {
    return image.pixels.bits() <= max_indexed_bits ? const_palette_span(image.pixels.palette()) : const_palette_span();
}

rect_xywh shown_image_rect(HQUIL image, uint32_t group) {
    rect_xywh area = group_image_rect(image, group);
    // An image without a record leaves the rectangle empty, and callers get it that way.
    if (rect_is_empty(area)) {
        if (const image_record* record = find_image(image)) {
            area = {0, 0, record->pixels.width(), record->pixels.height()};
        }
    }
    return area;
}

QM_point image_pixel_under(HQUIL image, uint32_t group, HWND window, POINT point) {
    QM_point pixel{point.x, point.y};
    if (group_orientation(image, group) != QM_ORIENTATION_TOP_LEFT) {
        device_to_image(image, group, window, &pixel, 1);
        return pixel;
    }
    const rect_xywh image_rect = shown_image_rect(image, group);
    const rect_xywh placed = image_placement(image, group, window);
    return {image_coordinate(point.x, image_rect.x, image_rect.width, placed.x, placed.width),
            image_coordinate(point.y, image_rect.y, image_rect.height, placed.y, placed.height)};
}

}  // namespace qm
