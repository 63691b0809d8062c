// The frame of the QM_dspl_ exports: it leaves earlier records on the stack and reports an invalid image.
#pragma once

#include "display/groups.hpp"

namespace qm {

/// The second integer of a QM_ERR_DISPLAY_IMAGE record, which tells the function. Some functions share one.
enum class display_call : int32_t {
    draw = 0,
    image_print = 1,
    page_print = 2,
    DDB_create = 3,
    palette_create = 4,
    layout_get = 5,
    layout_set = 6,
    scroll_handle = 7,
    scroll_get = 8,
    scroll_to = 9,
    scroll_set = 10,
    orientation_get = 11,
    orientation_set = 12,
    zoom_get = 13,
    zoom_set = 14,
    zoom_to_rect = 15,
    device_to_image = 16,
    image_to_device = 17,
    transparency_get = 18,
    transparency_set = 19,
    color_get = 20,
    color_set = 21,
    LUT_set = 22,
    LUT_get = 23,
    gamma_set = 24,
    dithering_get = 25,
    dithering_set = 26,
    antialias_get = 27,
    antialias_set = 28,
    palette_get = 29,
    ROP_set = 32,
    ROP_get = 33,
    correction_set = 34,
    correction_get = 35,
    mapmode_set = 36,
    mapmode_get = 37,
    resize_handle = 101,
    group_reset = 1000,
    free_group_get = 1001,
};

template <std::invocable<image_record&> Body>
int32_t display_frame(HQUIL handle, display_call call, Body&& body) noexcept {
    image_record* image = find_image(handle);
    if (!image) return unframed([&] { return fail(QM_ERR_DISPLAY_IMAGE, handle, call); });
    return unframed([&] { return body(*image); });
}

template <std::invocable<const dspl_settings_record&> Body>
int32_t read_display_settings(HQUIL handle, uint32_t group, display_call call, Body&& body) noexcept {
    return display_frame(handle, call, [&](image_record& image) { return body(dspl_settings_load(image, group)); });
}

/// For the one export that passes over an invalid image without a record.
template <std::invocable<image_record&> Body>
int32_t display_frame_quiet(HQUIL handle, Body&& body) noexcept {
    image_record* image = find_image(handle);
    return image ? unframed([&] { return body(*image); }) : iQM_err_error_check();
}

/// For the one export of two images, the old one tested first. When either is invalid the export answers with the code
/// of the record it pushes, not with the count.
template <std::invocable<image_record&, image_record&> Body>
int32_t display_frame(HQUIL first_handle, HQUIL second_handle, Body&& body) noexcept {
    image_record* first = find_image(first_handle);
    image_record* second = find_image(second_handle);
    if (!first || !second) return fail(QM_ERR_DISPLAY_IMAGE).code();
    return unframed([&] { return body(*first, *second); });
}

/// A rectangle that the caller may leave out; an empty one counts as none too.
inline rect_xywh rect_or_none(const rect_xywh* area) { return area && !rect_is_empty(*area) ? *area : rect_xywh{}; }

}  // namespace qm
