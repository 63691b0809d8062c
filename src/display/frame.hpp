// The frame of the QM_dspl_ exports: it leaves earlier records on the stack and reports an invalid image.
#pragma once

#include "display/groups.hpp"

namespace qm {

template <std::invocable<image_record&> Body>
int32_t display_frame(HQUIL handle, int32_t call, Body&& body) noexcept {
    image_record* image = find_image(handle);
    if (!image) return unframed([&] { return fail(QM_ERR_DISPLAY_IMAGE, handle, call); });
    return unframed([&] { return body(*image); });
}

template <std::invocable<const dspl_settings_record&> Body>
int32_t read_display_settings(HQUIL handle, uint32_t group, int32_t call, Body&& body) noexcept {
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
