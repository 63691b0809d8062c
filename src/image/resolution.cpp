/*
 * Turns resolutions given as fractions in some unit into the whole numbers of a bitmap header, per
 * meter or per inch as settings.resolution_unit says. New headers and existing images go through
 * the same write_header_fields. An image keeps its resolution twice, rounded in the header and as
 * a fraction in the record, and the two getters at the end read one each, so a change must update
 * both.
 */
#include "image/resolution.hpp"

#include <algorithm>
#include <optional>

#include "core/arithmetic.hpp"
#include "core/settings.hpp"
#include "image/image.hpp"
#include "quillmark/image.h"

namespace qm {
namespace {

// Scales a fraction by `factor` and then cuts off the decimals. A `rounding` of 0.5 thus rounds to
// the nearest number, and 0 rounds down.
struct conversion {
    double factor = 1;
    double rounding = 0;

    int32_t operator()(uint32_t numerator, uint32_t denominator) const {
        // A denominator of 0 counts as 1, so 300/0 reads as 300 and nothing divides by zero.
        const double quotient = static_cast<double>(numerator) / std::max(denominator, 1U);
        return static_cast<int32_t>(truncated<uint32_t>(quotient * factor + rounding));
    }
};

constexpr double to_nearest = 0.5;

// The factor for a multiple unit includes the division: 3000 pixels per 10 inches times 3.937 is
// 11811 per meter. Meters and images without a unit pass through with factor 1.
conversion into_per_meter(int32_t unit) {
    switch (unit) {
        case QM_UNIT_INCH: return {inches_per_meter, to_nearest};
        case QM_UNIT_CENTIMETER: return {100, to_nearest};
        case QM_UNIT_10_INCHES: return {3.937, to_nearest};
        case QM_UNIT_10_CENTIMETERS: return {10, to_nearest};
        default: return {1, to_nearest};
    }
}

conversion into_per_inch(int32_t unit) {
    switch (unit) {
        case QM_UNIT_METER: return {meters_per_inch, to_nearest};
        case QM_UNIT_CENTIMETER: return {2.54, to_nearest};
        // Decimals are dropped here, unlike for the metric units: 2999 per 10 inches is 299.9 and
        // gives 299, while 118 per centimeter is 299.72 and gives 300.
        case QM_UNIT_10_INCHES: return {0.1, 0};
        case QM_UNIT_10_CENTIMETERS: return {0.254, to_nearest};
        default: return {1, 0};
    }
}

/// The one conversion of both a reader's header and an image's, so that what a file is said to hold is what its load
/// gives. False when the setting names no unit that a header can carry.
bool write_header_fields(bitmap_header& header, const QM_resolution& resolution) {
    // Tested before either field is written, so a false result leaves the header as it was.
    if (settings.resolution_unit != QM_UNIT_METER && settings.resolution_unit != QM_UNIT_INCH) return false;
    const conversion convert =
        settings.resolution_unit == QM_UNIT_METER ? into_per_meter(resolution.unit) : into_per_inch(resolution.unit);
    header.x_resolution = convert(resolution.x_numerator, resolution.x_denominator);
    header.y_resolution = convert(resolution.y_numerator, resolution.y_denominator);
    return true;
}

}  // namespace

// Adding a half before the cut rounds to the nearest: 11811 per meter is about 299.999 per inch
// and gives 300, which to_pixels_per_meter turns back into 11811.
int32_t to_dots_per_inch(int32_t pixels_per_meter) {
    return truncated(pixels_per_meter * meters_per_inch + to_nearest);
}

int32_t to_pixels_per_meter(int32_t dots_per_inch) { return truncated(dots_per_inch * inches_per_meter + to_nearest); }

bitmap_header DIB_init_resolution(int32_t width, int32_t height, int32_t bits, uint32_t storage,
                                  const QM_resolution& resolution) {
    bitmap_header header = DIB_init(width, height, bits, storage);
    // The caller gets a header, not a status, so a failure still returns the one from DIB_init,
    // with the resolution fields that it set.
    if (!write_header_fields(header, resolution))
        fail(QM_ERR_RESOLUTION_MODE, QM_RESOLUTION_SETTING, QM_RESOLUTION_HEADER_MADE).ignore();
    return header;
}

// The image must already hold a bitmap, since its header is written through block(). Both failures
// return before anything changes, so header and record cannot drift apart.
Status iQM_image_resolution_set(image_record& image, const QM_resolution& resolution) {
    if (resolution.unit < QM_UNIT_NONE || resolution.unit > QM_UNIT_10_CENTIMETERS) {
        return fail(QM_ERR_RESOLUTION_UNIT, resolution.unit);
    }
    if (!write_header_fields(*image.pixels.block(), resolution)) {
        return fail(QM_ERR_RESOLUTION_MODE, QM_RESOLUTION_SETTING, QM_RESOLUTION_IMAGE_CHANGED);
    }
    // The header was computed from the values as passed in; only the stored copy goes through
    // readable_resolution.
    image.resolution = readable_resolution(resolution);
    return {};
}

QM_API int32_t QM_CALL QM_convert_PPM_to_DPI(int32_t pixels_per_meter) { return to_dots_per_inch(pixels_per_meter); }

QM_API int32_t QM_CALL QM_convert_DPI_to_PPM(int32_t dots_per_inch) { return to_pixels_per_meter(dots_per_inch); }

QM_API int32_t QM_CALL QM_image_resolution_set(HQUIL image, uint32_t x_numerator, uint32_t x_denominator,
                                               uint32_t y_numerator, uint32_t y_denominator, int32_t unit) {
    return framed(image, [&](image_record& record) {
        return iQM_image_resolution_set(record, {x_numerator, x_denominator, y_numerator, y_denominator, unit});
    });
}

// Shares its name with the function above that does the work; the argument types choose between
// them, so the call inside takes the record and does not recurse.
QM_API int32_t QM_CALL iQM_image_resolution_set(HQUIL image, uint32_t x_numerator, uint32_t x_denominator,
                                                uint32_t y_numerator, uint32_t y_denominator, int32_t unit) {
    return unframed(image, [&](image_record& record) {
        return iQM_image_resolution_set(record, {x_numerator, x_denominator, y_numerator, y_denominator, unit});
    });
}

namespace {

// Where a getter puts its answers. Each pointer may be null when the caller does not want that
// value.
struct resolution_outputs {
    uint32_t* x_numerator;
    uint32_t* x_denominator;
    uint32_t* y_numerator;
    uint32_t* y_denominator;
    int32_t* unit;
};

/// A module may have bound a bitmap without giving the image a resolution; the image keeps the one read.
Status iQM_image_resolution_get(image_record& image, const resolution_outputs& out) {
    // The result is stored back, so a get can change the record, which is why `image` is not
    // const.
    image.resolution = readable_resolution(image.resolution);
    const QM_resolution& resolution = image.resolution;
    write_optional(out.x_numerator, resolution.x_numerator);
    write_optional(out.x_denominator, resolution.x_denominator);
    write_optional(out.y_numerator, resolution.y_numerator);
    write_optional(out.y_denominator, resolution.y_denominator);
    write_optional(out.unit, resolution.unit);
    return {};
}

// Hands out the header's fields without converting them. Where write_header_fields filled them,
// they are per inch if the setting said so at that time. With no image, `x` and `y` stay
// unwritten.
void write_pels_per_meter(HQUIL image, int32_t* x, int32_t* y) {
    if (const image_record* record = find_image(image)) {
        write_optional(x, record->pixels.block()->x_resolution);
        write_optional(y, record->pixels.block()->y_resolution);
    }
}

}  // namespace

QM_API int32_t QM_CALL QM_image_resolution_get(HQUIL image, uint32_t* x_numerator, uint32_t* x_denominator,
                                               uint32_t* y_numerator, uint32_t* y_denominator, int32_t* unit) {
    const resolution_outputs out{.x_numerator = x_numerator,
                                 .x_denominator = x_denominator,
                                 .y_numerator = y_numerator,
                                 .y_denominator = y_denominator,
                                 .unit = unit};
    return framed_code(image, [&](image_record& record) { return iQM_image_resolution_get(record, out); });
}

QM_API int32_t QM_CALL QPb_iQM_image_pels_per_meter_get(HQUIL image, int32_t* x, int32_t* y) {
    return unframed([&] { write_pels_per_meter(image, x, y); });
}

}  // namespace qm
