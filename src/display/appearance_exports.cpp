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
bool take_mask(transparency_settings& transparency, const dspl_transparency_change& change) {
    const image_record* mask = find_image(change.mask_image);
    if (!mask) return false;
    const rect_xywh whole = whole_rect(mask->pixels);
    const rect_xywh used = rect_is_empty(change.mask_rect) ? whole : rect_intersect(change.mask_rect, whole);
    if (rect_is_empty(used)) return false;

    transparency.mask_image = change.mask_image;
    transparency.mask_rect = used;
    transparency.mask_offset = change.mask_offset;
    return true;
}

Result<byte_table> gamma_table(const dspl_gamma& curve) {
    constexpr double white = 255;
    if (std::isnan(curve.gamma) || curve.gamma < 0)
        return fail(QM_ERR_OUT_OF_LIMITS, gamma_mark, truncated(curve.gamma));

    byte_table table{};
    for (size_t i = 0; i < table.size(); ++i) {
        const double input = static_cast<double>(i) * std::abs(curve.slope) + curve.offset;
        // A fractional power of a negative number is NaN, which becomes 0.
        table[i] = truncated<uint8_t>(white * std::pow(input / white, curve.gamma));
    }
    if (curve.slope <= 0) std::ranges::reverse(table);
    return table;
}

void write_table(uint8_t* output, const byte_table& table) {
    if (output) std::ranges::copy(table, output);
}

struct transparency_outputs {
    uint32_t* flags;
    QM_color* color;
    HQUIL* mask_image;
    QM_rect_xywh* mask_rect;
    QM_point* mask_offset;
};

Status write_transparency(const transparency_settings& transparency, const transparency_outputs& out) {
    write_optional(out.flags, transparency.flags);
    write_optional(out.color, transparency.key);
    write_optional(out.mask_image, transparency.mask_image);
    write_optional(out.mask_rect, transparency.mask_rect);
    write_optional(out.mask_offset, transparency.mask_offset);
    return {};
}

Status write_background(const background_settings& background, uint32_t* mode, QM_color* color, QM_HBITMAP* pattern) {
    write_optional(mode, background.mode);
    write_optional(color, background.fill);
    write_optional(pattern, background.pattern);
    return {};
}

Status write_LUT(const image_record& image, uint32_t group, uint8_t* red, uint8_t* green, uint8_t* blue) {
    const dspl_LUT_record tables = dspl_LUT_get(image, group);
    write_table(red, tables.red);
    write_table(green, tables.green);
    write_table(blue, tables.blue);
    return {};
}

Status write_antialias(const dspl_settings_record& record, uint32_t* antialiasing, int32_t* threshold) {
    write_optional(antialiasing, record.antialiasing);
    write_optional(threshold, record.threshold);
    return {};
}

Status write_palette(const dspl_settings_record& record, uint32_t* mode, QM_HPALETTE* palette) {
    write_optional(mode, record.palette_mode);
    write_optional(palette, record.palette);
    return {};
}

}  // namespace

void dspl_background_set(image_record& image, uint32_t group, const dspl_background& background) {
    dspl_settings_change(image, group, [&](dspl_settings_record& record) {
        record.background.mode = background.mode;
        record.background.pattern = background.pattern;
        if (background.fill) record.background.fill = *background.fill;
    });
}

Status dspl_dithering_set(image_record& image, uint32_t group, uint32_t dithering) {
    return dspl_settings_change(image, group, [&](dspl_settings_record& record) -> Status {
        if (method_of(dithering) > QM_DISPLAY_DEPTH_IMAGE) return fail(QM_ERR_DISPLAY_SETTING);
        record.dithering = method_of(dithering) | (dithering & (QM_DISPLAY_DITHER_ALWAYS | QM_DISPLAY_DITHER_CUBE));
        return {};
    });
}

Status dspl_antialias_set(image_record& image, uint32_t group, const dspl_antialias& antialias) {
    return dspl_settings_change(image, group, [&](dspl_settings_record& record) {
        Status status;
        if (method_of(antialias.method) > QM_ANTIALIAS_KEEP_ZEROS) status = fail(QM_ERR_DISPLAY_SETTING);
        if (antialias.threshold < 0 || antialias.threshold > largest_threshold) status = fail(QM_ERR_DISPLAY_SETTING);
        record.antialiasing = method_of(antialias.method) | (antialias.method & QM_ANTIALIAS_FIRST_ROW);
        record.threshold = antialias.threshold;
        return status;
    });
}

void dspl_transparency_set(image_record& image, uint32_t group, const dspl_transparency_change& change) {
    dspl_settings_change(image, group, [&](dspl_settings_record& record) {
        const bool has_mask = take_mask(record.transparency, change);
        record.transparency.flags = has_mask ? change.flags : change.flags & ~uint32_t{QM_TRANSPARENT_MASK};
        if (change.key) record.transparency.key = *change.key;
    });
}

void dspl_foreground_set(image_record& image, uint32_t group, std::optional<color> foreground) {
    // Without a colour the group is not even looked at, so that it is not given its defaults.
    if (!foreground) return;
    dspl_settings_change(image, group,
                         [&](dspl_settings_record& record) { record.background.foreground = *foreground; });
}

void dspl_LUT_set(image_record& image, uint32_t group, const dspl_LUT_change& change) {
    const auto take = [](byte_table& table, const uint8_t* given) {
        std::ranges::copy(LUT_or_identity(given), table.begin());
    };
    dspl_LUT_record tables = dspl_LUT_get(image, group);
    if (change.which & QM_DISPLAY_LUT_RED) take(tables.red, change.red);
    if (change.which & QM_DISPLAY_LUT_GREEN) take(tables.green, change.green);
    if (change.which & QM_DISPLAY_LUT_BLUE) take(tables.blue, change.blue);
    dspl_LUT_store(image, group, tables);
}

dspl_LUT_record dspl_LUT_get(const image_record& image, uint32_t group) {
    return dspl_LUT_load(image, group).value_or(dspl_LUT_record{});
}

Status dspl_gamma_LUT_build(const dspl_gamma& curve, uint8_t* output) {
    write_table(output, QM_TRY(gamma_table(curve)));
    return {};
}

Status dspl_gamma_correction_set(image_record& image, uint32_t group, uint32_t which, const dspl_gamma& curve) {
    const byte_table table = which & QM_DISPLAY_LUT_ALL ? QM_TRY(gamma_table(curve)) : identity_table;
    dspl_LUT_set(image, group, {.which = which, .red = table.data(), .green = table.data(), .blue = table.data()});
    return {};
}

Status dspl_palette_set(image_record& image, uint32_t group, const dspl_palette& palette) {
    return dspl_settings_change(image, group, [&](dspl_settings_record& record) -> Status {
        if (palette.mode > QM_PALETTE_UNSELECTED) return fail(QM_ERR_DISPLAY_SETTING);
        record.palette_mode = palette.mode;
        record.palette = palette.palette;
        return {};
    });
}

void dspl_raster_operation_set(image_record& image, uint32_t group, uint32_t operation) {
    dspl_settings_change(image, group, [&](dspl_settings_record& record) { record.raster_operation = operation; });
}

uint32_t dspl_raster_operation_get(image_record& image, uint32_t group) {
    return dspl_settings_load(image, group).raster_operation;
}

QM_API int32_t QM_CALL QM_dspl_transparency_set(HQUIL image, uint32_t group, uint32_t flags, const QM_color* color,
                                                HQUIL mask_image, const QM_rect_xywh* mask_rect,
                                                const QM_point* mask_offset) {
    const dspl_transparency_change change{.flags = flags,
                                          .key = read_optional(color),
                                          .mask_image = mask_image,
                                          .mask_rect = rect_or_none(mask_rect),
                                          .mask_offset = mask_offset ? *mask_offset : QM_point{}};
    return display_frame(image, QM_DISPLAY_CALL_TRANSPARENCY_SET,
                         [&](image_record& record) { dspl_transparency_set(record, group, change); });
}

QM_API int32_t QM_CALL QM_dspl_transparency_get(HQUIL image, uint32_t group, uint32_t* flags, QM_color* color,
                                                HQUIL* mask_image, QM_rect_xywh* mask_rect, QM_point* mask_offset) {
    const transparency_outputs out{
        .flags = flags, .color = color, .mask_image = mask_image, .mask_rect = mask_rect, .mask_offset = mask_offset};
    return read_display_settings(image, group, QM_DISPLAY_CALL_TRANSPARENCY_GET,
                                 [&](const auto& record) { return write_transparency(record.transparency, out); });
}

QM_API int32_t QM_CALL QM_dspl_background_set(HQUIL image, uint32_t group, uint32_t mode, const QM_color* color,
                                              QM_HBITMAP pattern) {
    return display_frame(image, QM_DISPLAY_CALL_COLOR_SET, [&](image_record& record) {
        dspl_background_set(record, group, {.mode = mode, .fill = read_optional(color), .pattern = pattern});
    });
}

QM_API int32_t QM_CALL QM_dspl_background_get(HQUIL image, uint32_t group, uint32_t* mode, QM_color* color,
                                              QM_HBITMAP* pattern) {
    return read_display_settings(image, group, QM_DISPLAY_CALL_COLOR_GET, [&](const auto& record) {
        return write_background(record.background, mode, color, pattern);
    });
}

QM_API int32_t QM_CALL QM_dspl_foreground_set(HQUIL image, uint32_t group, const QM_color* color) {
    const std::optional<qm::color> foreground = read_optional(color);
    return display_frame(image, QM_DISPLAY_CALL_COLOR_SET,
                         [&](image_record& record) { dspl_foreground_set(record, group, foreground); });
}

QM_API int32_t QM_CALL QM_dspl_foreground_get(HQUIL image, uint32_t group, QM_color* color) {
    return read_display_settings(image, group, QM_DISPLAY_CALL_COLOR_GET,
                                 [&](const auto& record) { write_optional(color, record.background.foreground); });
}

QM_API int32_t QM_CALL QM_dspl_LUT_set(HQUIL image, uint32_t group, uint32_t which, const uint8_t* red,
                                       const uint8_t* green, const uint8_t* blue) {
    const dspl_LUT_change change{.which = which, .red = red, .green = green, .blue = blue};
    return display_frame(image, QM_DISPLAY_CALL_LUT_SET,
                         [&](image_record& record) { dspl_LUT_set(record, group, change); });
}

QM_API int32_t QM_CALL QM_dspl_LUT_get(HQUIL image, uint32_t group, uint8_t* red, uint8_t* green, uint8_t* blue) {
    return display_frame(image, QM_DISPLAY_CALL_LUT_GET,
                         [&](const image_record& record) { return write_LUT(record, group, red, green, blue); });
}

QM_API int32_t QM_CALL QM_dspl_gamma_correction_LUT_build(double slope, double offset, double gamma, uint8_t* table) {
    return unframed([&] { return dspl_gamma_LUT_build({.slope = slope, .offset = offset, .gamma = gamma}, table); });
}

QM_API int32_t QM_CALL QM_dspl_gamma_correction_set(HQUIL image, uint32_t group, uint32_t which, double slope,
                                                    double offset, double gamma) {
    const dspl_gamma curve{.slope = slope, .offset = offset, .gamma = gamma};
    return display_frame(image, QM_DISPLAY_CALL_GAMMA_SET,
                         [&](image_record& record) { return dspl_gamma_correction_set(record, group, which, curve); });
}

QM_API int32_t QM_CALL QM_dspl_dithering_set(HQUIL image, uint32_t group, uint32_t dithering) {
    return display_frame(image, QM_DISPLAY_CALL_DITHERING_SET,
                         [&](image_record& record) { return dspl_dithering_set(record, group, dithering); });
}

QM_API int32_t QM_CALL QM_dspl_dithering_get(HQUIL image, uint32_t group, uint32_t* dithering) {
    return read_display_settings(image, group, QM_DISPLAY_CALL_DITHERING_GET,
                                 [&](const auto& record) { write_optional(dithering, record.dithering); });
}

QM_API int32_t QM_CALL QM_dspl_antialias_set(HQUIL image, uint32_t group, uint32_t antialiasing, int32_t threshold) {
    return display_frame(image, QM_DISPLAY_CALL_ANTIALIAS_SET, [&](image_record& record) {
        return dspl_antialias_set(record, group, {.method = antialiasing, .threshold = threshold});
    });
}

QM_API int32_t QM_CALL QM_dspl_antialias_get(HQUIL image, uint32_t group, uint32_t* antialiasing, int32_t* threshold) {
    return read_display_settings(image, group, QM_DISPLAY_CALL_ANTIALIAS_GET,
                                 [&](const auto& record) { return write_antialias(record, antialiasing, threshold); });
}

QM_API int32_t QM_CALL QM_dspl_palette_set(HQUIL image, uint32_t group, uint32_t mode, QM_HPALETTE palette) {
    return display_frame_quiet(image, [&](image_record& record) {
        return dspl_palette_set(record, group, {.mode = mode, .palette = palette});
    });
}

QM_API int32_t QM_CALL QM_dspl_palette_get(HQUIL image, uint32_t group, uint32_t* mode, QM_HPALETTE* palette) {
    return read_display_settings(image, group, QM_DISPLAY_CALL_PALETTE_GET,
                                 [&](const auto& record) { return write_palette(record, mode, palette); });
}

QM_API int32_t QM_CALL QM_dspl_ROP_set(HQUIL image, uint32_t group, uint32_t operation) {
    return display_frame(image, QM_DISPLAY_CALL_ROP_SET,
                         [&](image_record& record) { dspl_raster_operation_set(record, group, operation); });
}

QM_API int32_t QM_CALL QM_dspl_ROP_get(HQUIL image, uint32_t group, uint32_t* operation) {
    return display_frame(image, QM_DISPLAY_CALL_ROP_GET, [&](image_record& record) {
        write_optional(operation, dspl_raster_operation_get(record, group));
    });
}

}  // namespace qm
