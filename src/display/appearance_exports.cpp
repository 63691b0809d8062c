// The settings that decide what a drawn image looks like.
#include <cmath>

#include "display/frame.hpp"
#include "display/group_settings.hpp"
#include "process/colour/lut.hpp"

namespace qm {
namespace {

constexpr int32_t largest_threshold = 100;
/// The first integer of a gamma that is no number or below 0, beside the gamma.
constexpr int32_t gamma_mark = 1;

/// False when there is no such mask; the earlier one then stays on record.
bool take_mask(transparency_settings& transparency, HQUIL handle, const rect_xywh* area, const QM_point* offset) {
    const image_record* mask = find_image(handle);
    if (!mask) return false;
    const rect_xywh whole = whole_rect(mask->pixels);
    const rect_xywh used = area && !rect_is_empty(*area) ? rect_intersect(*area, whole) : whole;
    if (rect_is_empty(used)) return false;

    transparency.mask_image = handle;
    transparency.mask_rect = used;
    transparency.mask_offset = offset ? *offset : QM_point{};
    return true;
}

void dspl_LUT_set(image_record& image, uint32_t group, uint32_t which, const uint8_t* red, const uint8_t* green,
                  const uint8_t* blue) {
    const auto take = [](byte_table& table, const uint8_t* given) {
        std::ranges::copy(LUT_or_identity(given), table.begin());
    };
    dspl_LUT_record tables = dspl_LUT_load(image, group).value_or(dspl_LUT_record{});
    if (which & QM_DISPLAY_LUT_RED) take(tables.red, red);
    if (which & QM_DISPLAY_LUT_GREEN) take(tables.green, green);
    if (which & QM_DISPLAY_LUT_BLUE) take(tables.blue, blue);
    dspl_LUT_store(image, group, tables);
}

void write_table(uint8_t* output, const byte_table& table) {
    if (output) std::ranges::copy(table, output);
}

Result<byte_table> gamma_table(double slope, double offset, double gamma) {
    constexpr double white = 255;
    if (std::isnan(gamma) || gamma < 0) return fail(QM_ERR_OUT_OF_LIMITS, gamma_mark, truncated(gamma));

    byte_table table{};
    for (size_t i = 0; i < table.size(); ++i) {
        const double input = static_cast<double>(i) * std::abs(slope) + offset;
        // A fractional power of a negative number is NaN, which becomes 0.
        table[i] = truncated<uint8_t>(white * std::pow(input / white, gamma));
    }
    if (slope <= 0) std::ranges::reverse(table);
    return table;
}

/// Stores the changed settings unless the change fails.
template <std::invocable<dspl_settings_record&> Change>
Status change_settings(image_record& image, uint32_t group, Change&& change) {
    dspl_settings_record record = dspl_settings_load(image, group);
    QM_TRY(change(record));
    dspl_settings_store(image, group, record);
    return {};
}

}  // namespace

void dspl_background_set(image_record& image, uint32_t group, const dspl_background& background) {
    dspl_settings_record record = dspl_settings_load(image, group);
    record.background.mode = background.mode;
    record.background.pattern = background.pattern;
    if (background.fill) record.background.fill = *background.fill;
    dspl_settings_store(image, group, record);
}

Status dspl_dithering_set(image_record& image, uint32_t group, uint32_t dithering) {
    return change_settings(image, group, [&](dspl_settings_record& record) -> Status {
        if (method_of(dithering) > QM_DISPLAY_DEPTH_IMAGE) return fail(QM_ERR_DISPLAY_SETTING);
        record.dithering = method_of(dithering) | (dithering & (QM_DISPLAY_DITHER_ALWAYS | QM_DISPLAY_DITHER_CUBE));
        return {};
    });
}

Status dspl_antialias_set(image_record& image, uint32_t group, const dspl_antialias& antialias) {
    return change_settings(image, group, [&](dspl_settings_record& record) {
        Status status;
        if (method_of(antialias.method) > QM_ANTIALIAS_KEEP_ZEROS) status = fail(QM_ERR_DISPLAY_SETTING);
        if (antialias.threshold < 0 || antialias.threshold > largest_threshold) status = fail(QM_ERR_DISPLAY_SETTING);
        record.antialiasing = method_of(antialias.method) | (antialias.method & QM_ANTIALIAS_FIRST_ROW);
        record.threshold = antialias.threshold;
        return status;
    });
}

QM_API int32_t QM_CALL QM_dspl_transparency_set(HQUIL image, uint32_t group, uint32_t flags, const QM_color* color,
                                                HQUIL mask_image, const QM_rect_xywh* mask_rect,
                                                const QM_point* mask_offset) {
    return change_display_settings(image, group, display_call::transparency_set, [&](auto& record) {
        const bool has_mask = take_mask(record.transparency, mask_image, mask_rect, mask_offset);
        record.transparency.flags = has_mask ? flags : flags & ~uint32_t{QM_TRANSPARENT_MASK};
        if (color) record.transparency.key = *color;
    });
}

QM_API int32_t QM_CALL QM_dspl_transparency_get(HQUIL image, uint32_t group, uint32_t* flags, QM_color* color,
                                                HQUIL* mask_image, QM_rect_xywh* mask_rect, QM_point* mask_offset) {
    return read_display_settings(image, group, display_call::transparency_get, [&](const auto& record) {
        write_optional(flags, record.transparency.flags);
        write_optional(color, record.transparency.key);
        write_optional(mask_image, record.transparency.mask_image);
        write_optional(mask_rect, record.transparency.mask_rect);
        write_optional(mask_offset, record.transparency.mask_offset);
    });
}

QM_API int32_t QM_CALL QM_dspl_background_set(HQUIL image, uint32_t group, uint32_t mode, const QM_color* color,
                                              QM_HBITMAP pattern) {
    return display_frame(image, display_call::color_set, [&](image_record& record) {
        dspl_background_set(record, group,
                            {.mode = mode, .fill = color ? std::optional(*color) : std::nullopt, .pattern = pattern});
    });
}

QM_API int32_t QM_CALL QM_dspl_background_get(HQUIL image, uint32_t group, uint32_t* mode, QM_color* color,
                                              QM_HBITMAP* pattern) {
    return read_display_settings(image, group, display_call::color_get, [&](const auto& record) {
        write_optional(mode, record.background.mode);
        write_optional(color, record.background.fill);
        write_optional(pattern, record.background.pattern);
    });
}

QM_API int32_t QM_CALL QM_dspl_foreground_set(HQUIL image, uint32_t group, const QM_color* color) {
    if (!color) return display_frame(image, display_call::color_set, [](image_record&) {});
    return change_display_settings(image, group, display_call::color_set,
                                   [&](auto& record) { record.background.foreground = *color; });
}

QM_API int32_t QM_CALL QM_dspl_foreground_get(HQUIL image, uint32_t group, QM_color* color) {
    return read_display_settings(image, group, display_call::color_get,
                                 [&](const auto& record) { write_optional(color, record.background.foreground); });
}

QM_API int32_t QM_CALL QM_dspl_LUT_set(HQUIL image, uint32_t group, uint32_t which, const uint8_t* red,
                                       const uint8_t* green, const uint8_t* blue) {
    return display_frame(image, display_call::LUT_set,
                         [&](image_record& record) { dspl_LUT_set(record, group, which, red, green, blue); });
}

QM_API int32_t QM_CALL QM_dspl_LUT_get(HQUIL image, uint32_t group, uint8_t* red, uint8_t* green, uint8_t* blue) {
    return display_frame(image, display_call::LUT_get, [&](const image_record& record) {
        const dspl_LUT_record tables = dspl_LUT_load(record, group).value_or(dspl_LUT_record{});
        write_table(red, tables.red);
        write_table(green, tables.green);
        write_table(blue, tables.blue);
    });
}

QM_API int32_t QM_CALL QM_dspl_gamma_correction_LUT_build(double slope, double offset, double gamma, uint8_t* table) {
    return unframed([&]() -> Status {
        write_table(table, QM_TRY(gamma_table(slope, offset, gamma)));
        return {};
    });
}

QM_API int32_t QM_CALL QM_dspl_gamma_correction_set(HQUIL image, uint32_t group, uint32_t which, double slope,
                                                    double offset, double gamma) {
    return display_frame(image, display_call::gamma_set, [&](image_record& record) -> Status {
        const byte_table table =
            which & QM_DISPLAY_LUT_ALL ? QM_TRY(gamma_table(slope, offset, gamma)) : identity_table;
        dspl_LUT_set(record, group, which, table.data(), table.data(), table.data());
        return {};
    });
}

QM_API int32_t QM_CALL QM_dspl_dithering_set(HQUIL image, uint32_t group, uint32_t dithering) {
    return display_frame(image, display_call::dithering_set,
                         [&](image_record& record) { return dspl_dithering_set(record, group, dithering); });
}

QM_API int32_t QM_CALL QM_dspl_dithering_get(HQUIL image, uint32_t group, uint32_t* dithering) {
    return read_display_settings(image, group, display_call::dithering_get,
                                 [&](const auto& record) { write_optional(dithering, record.dithering); });
}

QM_API int32_t QM_CALL QM_dspl_antialias_set(HQUIL image, uint32_t group, uint32_t antialiasing, int32_t threshold) {
    return display_frame(image, display_call::antialias_set, [&](image_record& record) {
        return dspl_antialias_set(record, group, {.method = antialiasing, .threshold = threshold});
    });
}

QM_API int32_t QM_CALL QM_dspl_antialias_get(HQUIL image, uint32_t group, uint32_t* antialiasing, int32_t* threshold) {
    return read_display_settings(image, group, display_call::antialias_get, [&](const auto& record) {
        write_optional(antialiasing, record.antialiasing);
        write_optional(threshold, record.threshold);
    });
}

QM_API int32_t QM_CALL QM_dspl_palette_set(HQUIL image, uint32_t group, uint32_t mode, QM_HPALETTE palette) {
    return unframed([&]() -> Status {
        image_record* shown = find_image(image);
        if (!shown) return {};
        dspl_settings_record record = dspl_settings_load(*shown, group);
        if (mode > QM_PALETTE_UNSELECTED) return fail(QM_ERR_DISPLAY_SETTING);
        record.palette_mode = mode;
        record.palette = palette;
        dspl_settings_store(*shown, group, record);
        return {};
    });
}

QM_API int32_t QM_CALL QM_dspl_palette_get(HQUIL image, uint32_t group, uint32_t* mode, QM_HPALETTE* palette) {
    return read_display_settings(image, group, display_call::palette_get, [&](const auto& record) {
        write_optional(mode, record.palette_mode);
        write_optional(palette, record.palette);
    });
}

QM_API int32_t QM_CALL QM_dspl_ROP_set(HQUIL image, uint32_t group, uint32_t operation) {
    return change_display_settings(image, group, display_call::ROP_set,
                                   [&](auto& record) { record.raster_operation = operation; });
}

QM_API int32_t QM_CALL QM_dspl_ROP_get(HQUIL image, uint32_t group, uint32_t* operation) {
    return display_frame(image, display_call::ROP_get, [&](image_record& record) {
        if (operation) *operation = dspl_settings_load(record, group).raster_operation;
    });
}

}  // namespace qm
