// The settings that decide where an image lands.
#include "display/frame.hpp"
#include "display/group_settings.hpp"
#include "image/attributes.hpp"

namespace qm {
namespace {

// Aspects are stored as a ratio over this number, which keeps four decimals: 1.25 becomes 12500
// over 10000.
constexpr uint32_t aspect_denominator = 10'000;

// Dividing by QM_ALIGN_CENTER splits off the horizontal part, and the remainder is the vertical
// one. Each is held against its own greatest value. A single comparison of the whole would let
// through a value whose vertical part is too large as long as its horizontal part is small.
bool is_alignment(uint32_t value) {
    return value / QM_ALIGN_CENTER <= QM_ALIGN_RIGHT / QM_ALIGN_CENTER && value % QM_ALIGN_CENTER <= QM_ALIGN_BOTTOM;
}

/// A refused value is reported and does not keep the others from being taken; the first refusal is the answer.
template <class T>
void take_if(bool is_valid, T& field, const T& value, Status& outcome) {
    // A refused value leaves the field as it was. The refusal is raised for each bad value, but it
    // is stored only while the outcome is still good.
    if (is_valid) {
        field = value;
    } else if (const Status refused = fail(QM_ERR_OPTION); outcome.ok()) {
        outcome = refused;
    }
}

// Stores the part of the wanted rectangle that lies on the image: with 100 by 50 pixels, {80, 10,
// 40, 20} is stored as {80, 10, 20, 20}. An empty rectangle is accepted, whereas one that has an
// area but misses the image altogether is refused.
void take_image_rect(rect_xywh& field, const rect_xywh& wanted, const bitmap_view& pixels, Status& outcome) {
    const rect_xywh clipped = rect_intersect(wanted, whole_rect(pixels));
    take_if(rect_is_empty(wanted) || !rect_is_empty(clipped), field, clipped, outcome);
}

// Decimals beyond the fourth are cut off and not rounded, so 1.23456 becomes 12345 over 10000.
display_ratio aspect_ratio(double aspect) {
    return {truncated<uint32_t>(aspect * aspect_denominator), aspect_denominator};
}

// The caller's pointers, bundled so that the export can hand them on as one argument. They are
// borrowed and used only while the call runs.
struct layout_outputs {
    QM_rect_xywh* image_rect;
    QM_rect_xywh* device_rect;
    QM_rect_xywh* drawing_rect;
    uint32_t* fit;
    uint32_t* alignment;
    uint32_t* stretch;
    double* aspect;
};

// There is nothing to refuse here, so the status is always good.
Status write_layout(image_record& image, uint32_t group, const layout_outputs& out) {
    // One load serves all the outputs, so they describe the same state of the group.
    const dspl_layout layout = dspl_layout_get(image, group);
    write_optional(out.image_rect, layout.image_rect);
    write_optional(out.device_rect, layout.device_rect);
    write_optional(out.drawing_rect, layout.drawing_rect);
    write_optional(out.fit, layout.fit);
    write_optional(out.alignment, layout.alignment);
    write_optional(out.stretch, layout.stretch);
    write_optional(out.aspect, layout.aspect);
    return {};
}

// Like write_layout, it reads the mapping once, so that the mode and the two rectangles belong
// together.
Status write_mapping(image_record& image, uint32_t group, int32_t* mode, QM_rect_xywh* viewport, QM_rect_xywh* window) {
    const coordinate_mapping mapping = dspl_mapping_get(image, group);
    write_optional(mode, mapping.mode);
    write_optional(viewport, mapping.viewport);
    write_optional(window, mapping.window);
    return {};
}

}  // namespace

// Deletes the group's record instead of writing defaults into it.
void dspl_group_reset(image_record& image, uint32_t group) { image.display_groups.record_delete(group); }

uint32_t dspl_free_group_get(image_record& image, uint32_t first) { return image.display_groups.record_new(first); }

// Only the settings whose bit is set in `which` are touched. A refusal does not undo or stop the
// others: with a bad fit and a good alignment, the alignment is stored and the call still answers
// QM_ERR_OPTION. A failed call may therefore have changed the group.
Status dspl_layout_set(image_record& image, uint32_t group, uint32_t which, const dspl_layout& wanted) {
    Status outcome;
    // The callback returns nothing and reports through `outcome`, which it captures by reference.
    // That works because it has run by the time `outcome` is returned.
    dspl_settings_change(image, group, [&](dspl_settings_record& layout) {
        if (which & QM_LAYOUT_IMAGE_RECT) take_image_rect(layout.image_rect, wanted.image_rect, image.pixels, outcome);
        // The device and drawing rectangles are taken as given. Only the image rectangle is
        // measured against the pixels.
        if (which & QM_LAYOUT_DEVICE_RECT) layout.device_rect = wanted.device_rect;
        if (which & QM_LAYOUT_DRAWING_RECT) layout.drawing_rect = wanted.drawing_rect;
        // The bound relies on QM_FIT_ACTUAL_SIZE being the highest fit mode. A mode numbered above
        // it would be refused here until the bound is raised.
        if (which & QM_LAYOUT_FIT) take_if(wanted.fit <= QM_FIT_ACTUAL_SIZE, layout.fit_mode, wanted.fit, outcome);
        if (which & QM_LAYOUT_ALIGNMENT) {
            take_if(is_alignment(wanted.alignment), layout.alignment, wanted.alignment, outcome);
        }
        // Only 0 and 1 are taken; another number is refused and not read as true.
        if (which & QM_LAYOUT_STRETCH) take_if(wanted.stretch <= 1, layout.stretches, wanted.stretch, outcome);
        // The comparison refuses zero, negative numbers and also NaN, for which it is false.
        if (which & QM_LAYOUT_ASPECT) take_if(wanted.aspect > 0, layout.aspect, aspect_ratio(wanted.aspect), outcome);
    });
    return outcome;
}

// What is read can differ from what was set. The image rectangle was clipped when stored and is
// read in relation to the current pixels, and the aspect is the value of the stored ratio, so
// 1.23456 reads as 1.2345.
dspl_layout dspl_layout_get(image_record& image, uint32_t group) {
    const dspl_settings_record layout = dspl_settings_load(image, group);
    return {.image_rect = layout.image_rect_or_whole(image.pixels),
            .device_rect = layout.device_rect,
            .drawing_rect = layout.drawing_rect,
            .fit = layout.fit_mode,
            .alignment = layout.alignment,
            .stretch = layout.stretches,
            .aspect = layout.aspect.value()};
}

Status dspl_orientation_set(image_record& image, uint32_t group, int32_t orientation) {
    // A refused orientation still leaves the group with its defaults.
    return dspl_settings_change(image, group, [&](dspl_settings_record& record) -> Status {
        // The check stands inside the change, since a check ahead of it would return before the
        // group has been given its defaults.
        if (!is_orientation(orientation)) return fail(QM_ERR_DISPLAY_ORIENTATION, orientation);
        record.orientation = orientation;
        return {};
    });
}

int32_t dspl_orientation_get(image_record& image, uint32_t group) {
    return dspl_settings_load(image, group).orientation;
}

void dspl_resolution_correction_set(image_record& image, uint32_t group, int32_t is_on) {
    dspl_settings_change(image, group, [&](dspl_settings_record& record) { record.corrects_resolution = is_on; });
}

int32_t dspl_resolution_correction_get(image_record& image, uint32_t group) {
    return dspl_settings_load(image, group).corrects_resolution;
}

// The mode is always replaced, and without a check. A rectangle that is not given keeps its stored
// value, so a caller can change the mode alone.
void dspl_mapping_set(image_record& image, uint32_t group, const dspl_mapping_change& change) {
    dspl_settings_change(image, group, [&](dspl_settings_record& record) {
        record.mapping.mode = change.mode;
        if (change.viewport) record.mapping.viewport = *change.viewport;
        if (change.window) record.mapping.window = *change.window;
    });
}

coordinate_mapping dspl_mapping_get(image_record& image, uint32_t group) {
    return dspl_settings_load(image, group).mapping;
}

// The exports share one pattern: display_frame receives the handle, a QM_DISPLAY_CALL_ code that
// belongs to this export alone, and a callback that works on the image record. A callback that can
// refuse returns a Status; the others return nothing.
QM_API int32_t QM_CALL QM_dspl_grp_reset(HQUIL image, uint32_t group) {
    return display_frame(image, QM_DISPLAY_CALL_GROUP_RESET,
                         [&](image_record& record) { dspl_group_reset(record, group); });
}

// The group number leaves through `group`, because the return value is the frame's own answer.
QM_API int32_t QM_CALL QM_dspl_free_grp_id_get(HQUIL image, uint32_t first, uint32_t* group) {
    return display_frame(image, QM_DISPLAY_CALL_FREE_GROUP_GET,
                         [&](image_record& record) { write_optional(group, dspl_free_group_get(record, first)); });
}

// Numbers whose bit is missing from `which` may hold anything, since dspl_layout_set ignores them.
// The rectangle pointers go through rect_or_none whatever the bits say.
QM_API int32_t QM_CALL QM_dspl_layout_set(HQUIL image, uint32_t group, uint32_t which, const QM_rect_xywh* image_rect,
                                          const QM_rect_xywh* device_rect, const QM_rect_xywh* drawing_rect,
                                          uint32_t fit, uint32_t alignment, uint32_t stretch, double aspect) {
    const dspl_layout layout{.image_rect = rect_or_none(image_rect),
                             .device_rect = rect_or_none(device_rect),
                             .drawing_rect = rect_or_none(drawing_rect),
                             .fit = fit,
                             .alignment = alignment,
                             .stretch = stretch,
                             .aspect = aspect};
    return display_frame(image, QM_DISPLAY_CALL_LAYOUT_SET,
                         [&](image_record& record) { return dspl_layout_set(record, group, which, layout); });
}

QM_API int32_t QM_CALL QM_dspl_layout_get(HQUIL image, uint32_t group, QM_rect_xywh* image_rect,
                                          QM_rect_xywh* device_rect, QM_rect_xywh* drawing_rect, uint32_t* fit,
                                          uint32_t* alignment, uint32_t* stretch, double* aspect) {
    const layout_outputs out{.image_rect = image_rect,
                             .device_rect = device_rect,
                             .drawing_rect = drawing_rect,
                             .fit = fit,
                             .alignment = alignment,
                             .stretch = stretch,
                             .aspect = aspect};
    return display_frame(image, QM_DISPLAY_CALL_LAYOUT_GET,
                         [&](image_record& record) { return write_layout(record, group, out); });
}

QM_API int32_t QM_CALL QM_dspl_orientation_set(HQUIL image, uint32_t group, int32_t orientation) {
    return display_frame(image, QM_DISPLAY_CALL_ORIENTATION_SET,
                         [&](image_record& record) { return dspl_orientation_set(record, group, orientation); });
}

QM_API int32_t QM_CALL QM_dspl_orientation_get(HQUIL image, uint32_t group, int32_t* orientation) {
    return display_frame(image, QM_DISPLAY_CALL_ORIENTATION_GET, [&](image_record& record) {
        write_optional(orientation, dspl_orientation_get(record, group));
    });
}

QM_API int32_t QM_CALL QM_dspl_PPM_correct_set(HQUIL image, uint32_t group, int32_t is_on) {
    return display_frame(image, QM_DISPLAY_CALL_CORRECTION_SET,
                         [&](image_record& record) { dspl_resolution_correction_set(record, group, is_on); });
}

QM_API int32_t QM_CALL QM_dspl_PPM_correct_get(HQUIL image, uint32_t group, int32_t* is_on) {
    return display_frame(image, QM_DISPLAY_CALL_CORRECTION_GET, [&](image_record& record) {
        write_optional(is_on, dspl_resolution_correction_get(record, group));
    });
}

QM_API int32_t QM_CALL QM_dspl_mapmode_set(HQUIL image, uint32_t group, int32_t mode, const QM_rect_xywh* viewport,
                                           const QM_rect_xywh* window) {
    // The rectangles become optional values before the frame is entered. One that is left without
    // a value tells dspl_mapping_set to keep what the group has.
    const dspl_mapping_change change{
        .mode = mode, .viewport = read_optional(viewport), .window = read_optional(window)};
    return display_frame(image, QM_DISPLAY_CALL_MAPMODE_SET,
                         [&](image_record& record) { dspl_mapping_set(record, group, change); });
}

QM_API int32_t QM_CALL QM_dspl_mapmode_get(HQUIL image, uint32_t group, int32_t* mode, QM_rect_xywh* viewport,
                                           QM_rect_xywh* window) {
    return display_frame(image, QM_DISPLAY_CALL_MAPMODE_GET,
                         [&](image_record& record) { return write_mapping(record, group, mode, viewport, window); });
}

}  // namespace qm
