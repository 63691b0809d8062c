/*
 * Builds the JFIF segment, the comment and the application segments. JFIF values and the comment
 * start from defaults computed here and are then offered to a callback that may replace them,
 * while application data comes from the user-tag callback alone. The JFIF length is checked before
 * any value is offered and again afterwards, since the thumbnail size may have changed and the
 * pixels are added last.
 */
#include "formats/jpeg/jfif.hpp"

#include "codecs/jpeg/segment_writer.hpp"
#include "core/arithmetic.hpp"
#include "formats/frame/conventions.hpp"
#include "image/image.hpp"
#include "image/resolution.hpp"
#include "io/thumbnail.hpp"
#include "quillmark/jpeg.h"

namespace qm::jpeg {
namespace {

constexpr uint16_t jfif_version = 0x0102;
constexpr size_t jfif_fixed_length = 16;
constexpr uint16_t unknown_density = 96;

struct jfif_density {
    uint8_t unit;
    uint16_t x;
    uint16_t y;
};

// Metres are turned into inches, with 0.5 added to round. For ten centimetres the rounding comes
// before the division: 1181 dots give 1181 * 2.54 + 0.5 = 3000.24, then 3000, then 300, where
// 2999.74 would have ended at 299. A denominator of 0 counts as 1, and an unknown unit gives 0.
uint16_t density(uint32_t numerator, uint32_t denominator, int32_t unit) {
    denominator = std::max(denominator, 1U);
    const auto scaled = [&](double factor) { return truncated<uint32_t>(numerator * factor / denominator + 0.5); };
    switch (unit) {
        case QM_UNIT_NONE:
        case QM_UNIT_INCH:
        case QM_UNIT_CENTIMETER: return static_cast<uint16_t>(numerator / denominator);
        case QM_UNIT_METER: return static_cast<uint16_t>(scaled(meters_per_inch));
        case QM_UNIT_10_INCHES: return static_cast<uint16_t>(numerator / denominator / 10);
        case QM_UNIT_10_CENTIMETERS: return static_cast<uint16_t>(scaled(centimeters_per_inch) / 10);
        default: return 0;
    }
}

// Has to agree with density(), which turns each metric unit but the plain centimetre into dots per
// inch.
uint8_t density_unit(int32_t unit) {
    if (unit <= QM_UNIT_NONE || unit > QM_UNIT_10_CENTIMETERS) return jfif_no_unit;
    return unit == QM_UNIT_CENTIMETER ? jfif_per_centimeter : jfif_per_inch;
}

jfif_density density_of(const QM_resolution& resolution) {
    const auto [x_numerator, x_denominator, y_numerator, y_denominator, unit] = resolution;
    const uint16_t x = density(x_numerator, x_denominator, unit);
    if (x == 0) return {density_unit(unit), unknown_density, unknown_density};
    return {density_unit(unit), x, density(y_numerator, y_denominator, unit)};
}

// The value of the length field, which counts its own two bytes: a thumbnail of 10 by 20 gives 16
// + 3 * 200 = 616.
size_t jfif_length(uint8_t thumbnail_width, uint8_t thumbnail_height) {
    return jfif_fixed_length + sizeof(color) * thumbnail_width * thumbnail_height;
}

Status add_thumbnail(IO_descriptor& io, int32_t width, int32_t height, int precision, segment_fields& fields) {
    const auto thumbnail = QM_TRY(IO_thumbnail_create(io, width, height));
    const bitmap& pixels = thumbnail->pixels;
    const auto color_at = [&](const_bytes row, size_t x) -> palette_entry {
        if (pixels.bits() == 8) return pixels.palette()[row[x]];
        if (pixels.bits() == 24) return {row[3 * x], row[3 * x + 1], row[3 * x + 2], 0};
        // At a precision of 12 the shift is 4, so 4095 becomes 255; samples above the stated
        // precision are capped.
        const int shift = std::clamp(precision, baseline_precision, max_precision) - baseline_precision;
        return gray_entry(std::min(load_le<uint16_t>(&row[2 * x]) >> shift, 255));
    };
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const palette_entry entry = color_at(pixels.row(y), x);
            fields.add(std::array{entry.red, entry.green, entry.blue});
        }
    }
    return {};
}

}  // namespace

Status write_jfif_segment(IO_descriptor& io, const JPG_option_block& options, const bitmap_header& header,
                          int precision) {
    const bool has_thumbnail = options.write_thumbnail == 1;
    auto width = static_cast<uint8_t>(has_thumbnail ? options.thumbnail_width : 0);
    auto height = static_cast<uint8_t>(has_thumbnail ? options.thumbnail_height : 0);
    const size_t length = jfif_length(width, height);
    if (length > length_field_size + max_segment_data) return fail(QM_ERR_HEADER_WRITE, length, 0);
    const jfif_density stated = density_of(IO_resolution_get(io).value_or(header_resolution(header, QM_UNIT_METER)));

    segment_fields fields(io);
    std::array identifier = jfif_identifier;
    offer_bytes(io, QM_JPEG_TAG_JFIF_ID, QM_TAG_BYTES, identifier);
    fields.add(identifier);
    fields.offer<uint16_t>(QM_JPEG_TAG_JFIF_VERSION, jfif_version);
    fields.offer<uint8_t>(QM_JPEG_TAG_DENSITY_UNIT, stated.unit);
    fields.offer<uint16_t>(QM_JPEG_TAG_X_DENSITY, stated.x);
    fields.offer<uint16_t>(QM_JPEG_TAG_Y_DENSITY, stated.y);
    width = fields.offer<uint8_t>(QM_JPEG_TAG_THUMBNAIL_WIDTH, width);
    height = fields.offer<uint8_t>(QM_JPEG_TAG_THUMBNAIL_HEIGHT, height);
    // Only the product counts: a callback may turn 10 by 20 into 20 by 10, but not into 10 by 10.
    if (jfif_length(width, height) != length) return fail(QM_ERR_HEADER_WRITE, length, jfif_length(width, height));
    if (length > jfif_fixed_length) QM_TRY(add_thumbnail(io, width, height, precision, fields));
    return fields.write(APP0);
}

Status write_comment(IO_descriptor& io) {
    uint8_t text[sizeof own_comment];
    std::memcpy(text, own_comment, sizeof text);
    offer_bytes(io, QM_JPEG_TAG_COMMENT, QM_TAG_ASCII, text);
    // The callback had no more room than the default text. A forced zero at the end means that
    // find() has one to stop at, and the text is written up to and including its first zero, so
    // "abc" makes four bytes.
    std::span(text).back() = 0;
    return write_segment(io, COM, {text, std::ranges::find(text, 0) + 1});
}

Status write_application_segments(IO_descriptor& io) {
    if (!IO_tag_user_get_exists(io)) return {};
    for (uint16_t marker = APP1; marker <= APP15; ++marker) {
        user_tag tag{.id = static_cast<uint32_t>(QM_JPEG_TAG_APP1 + (marker - APP1))};
        // A tag without data is passed over, while a size with a null pointer ends the loop after
        // earlier segments have been written.
        if (IO_tag_user_get(io, tag) == 0 || tag.size == 0) continue;
        QM_TRY(require(tag.value));
        QM_TRY(write_segment(io, marker, {static_cast<const uint8_t*>(tag.value), tag.size}));
    }
    return {};
}

}  // namespace qm::jpeg
