// The settings that decide where an image lands.
#include "display/frame.hpp"
#include "image/attributes.hpp"

namespace qm {
namespace {

constexpr uint32_t aspect_denominator = 10'000;

rect_xywh rect_or_none(const rect_xywh* area) { return area && !rect_is_empty(*area) ? *area : rect_xywh{}; }

bool is_alignment(uint32_t value) {
    return value / QM_ALIGN_CENTER <= QM_ALIGN_RIGHT / QM_ALIGN_CENTER && value % QM_ALIGN_CENTER <= QM_ALIGN_BOTTOM;
}

/// A refused value is reported and does not keep the others from being taken.
template <class T>
void take_if(bool is_valid, T& field, const T& value) {
    if (is_valid) {
        field = value;
    } else {
        fail(QM_ERR_OPTION).ignore();
    }
}

void take_image_rect(rect_xywh& field, const rect_xywh& wanted, const bitmap_view& pixels) {
    const rect_xywh clipped = rect_intersect(wanted, whole_rect(pixels));
    take_if(rect_is_empty(wanted) || !rect_is_empty(clipped), field, clipped);
}

}  // namespace

QM_API int32_t QM_CALL QM_dspl_grp_reset(HQUIL image, uint32_t group) {
    return display_frame(image, display_call::group_reset,
                         [&](image_record& record) { record.display_groups.record_delete(group); });
}

QM_API int32_t QM_CALL QM_dspl_free_grp_id_get(HQUIL image, uint32_t first, uint32_t* group) {
    return display_frame(image, display_call::free_group_get,
                         [&](image_record& record) { write_optional(group, record.display_groups.record_new(first)); });
}

QM_API int32_t QM_CALL QM_dspl_layout_set(HQUIL image, uint32_t group, uint32_t which, const QM_rect_xywh* image_rect,
                                          const QM_rect_xywh* device_rect, const QM_rect_xywh* drawing_rect,
                                          uint32_t fit, uint32_t alignment, uint32_t stretch, double aspect) {
    return display_frame(image, display_call::layout_set, [&](image_record& record) {
        dspl_settings_record layout = dspl_settings_load(record, group);
        if (which & QM_LAYOUT_IMAGE_RECT) take_image_rect(layout.image_rect, rect_or_none(image_rect), record.pixels);
        if (which & QM_LAYOUT_DEVICE_RECT) layout.device_rect = rect_or_none(device_rect);
        if (which & QM_LAYOUT_DRAWING_RECT) layout.drawing_rect = rect_or_none(drawing_rect);
        if (which & QM_LAYOUT_FIT) take_if(fit <= QM_FIT_ACTUAL_SIZE, layout.fit_mode, fit);
        if (which & QM_LAYOUT_ALIGNMENT) take_if(is_alignment(alignment), layout.alignment, alignment);
        if (which & QM_LAYOUT_STRETCH) take_if(stretch <= 1, layout.stretches, stretch);
        if (which & QM_LAYOUT_ASPECT) {
            take_if(aspect > 0, layout.aspect, {truncated<uint32_t>(aspect * aspect_denominator), aspect_denominator});
        }
        dspl_settings_store(record, group, layout);
    });
}

QM_API int32_t QM_CALL QM_dspl_layout_get(HQUIL image, uint32_t group, QM_rect_xywh* image_rect,
                                          QM_rect_xywh* device_rect, QM_rect_xywh* drawing_rect, uint32_t* fit,
                                          uint32_t* alignment, uint32_t* stretch, double* aspect) {
    return display_frame(image, display_call::layout_get, [&](image_record& record) {
        const dspl_settings_record layout = dspl_settings_load(record, group);
        write_optional(image_rect, layout.image_rect_or_whole(record.pixels));
        write_optional(device_rect, layout.device_rect);
        write_optional(drawing_rect, layout.drawing_rect);
        write_optional(fit, layout.fit_mode);
        write_optional(alignment, layout.alignment);
        write_optional(stretch, layout.stretches);
        write_optional(aspect, layout.aspect.value());
    });
}

QM_API int32_t QM_CALL QM_dspl_orientation_set(HQUIL image, uint32_t group, int32_t orientation) {
    return change_display_settings(image, group, display_call::orientation_set, [&](auto& record) -> Status {
        if (!is_orientation(orientation)) return fail(QM_ERR_DISPLAY_ORIENTATION, orientation);
        record.orientation = orientation;
        return {};
    });
}

QM_API int32_t QM_CALL QM_dspl_orientation_get(HQUIL image, uint32_t group, int32_t* orientation) {
    return read_display_settings(image, group, display_call::orientation_get,
                                 [&](const auto& record) { write_optional(orientation, record.orientation); });
}

QM_API int32_t QM_CALL QM_dspl_PPM_correct_set(HQUIL image, uint32_t group, int32_t is_on) {
    return change_display_settings(image, group, display_call::correction_set,
                                   [&](auto& record) { record.corrects_resolution = is_on; });
}

QM_API int32_t QM_CALL QM_dspl_PPM_correct_get(HQUIL image, uint32_t group, int32_t* is_on) {
    return display_frame(image, display_call::correction_get, [&](image_record& record) {
        if (is_on) *is_on = dspl_settings_load(record, group).corrects_resolution;
    });
}

QM_API int32_t QM_CALL QM_dspl_mapmode_set(HQUIL image, uint32_t group, int32_t mode, const QM_rect_xywh* viewport,
                                           const QM_rect_xywh* window) {
    return change_display_settings(image, group, display_call::mapmode_set, [&](auto& record) {
        record.mapping.mode = mode;
        if (viewport) record.mapping.viewport = *viewport;
        if (window) record.mapping.window = *window;
    });
}

QM_API int32_t QM_CALL QM_dspl_mapmode_get(HQUIL image, uint32_t group, int32_t* mode, QM_rect_xywh* viewport,
                                           QM_rect_xywh* window) {
    return read_display_settings(image, group, display_call::mapmode_get, [&](const auto& record) {
        write_optional(mode, record.mapping.mode);
        write_optional(viewport, record.mapping.viewport);
        write_optional(window, record.mapping.window);
    });
}

}  // namespace qm
