/*
 * Gives the format filters their shared checks, checksum, palette test and resolution arithmetic.
 * The checks return a failed Status that carries the caller's source location, so an error points
 * at the filter and not at this code. For saving, the image's resolution, or a default if it has
 * none, is brought to whole dots per inch.
 */
#include "formats/frame/conventions.hpp"

#include "core/arithmetic.hpp"
#include "core/settings.hpp"
#include "image/resolution.hpp"
#include "io/stream.hpp"
#include "process/colour/models.hpp"

namespace qm {

bool starts_with(const_bytes data, std::string_view signature) {
    // The size is compared first because first() must not be asked for more bytes than there are.
    return data.size() >= signature.size() && std::ranges::equal(data.first(signature.size()), text_bytes(signature));
}

Status fail_for_each_row(int32_t error, int32_t rows, std::source_location where) {
    constexpr int32_t most_records = 1024;  // a header of a few bytes can claim millions of rows
    // Counting from 1 leaves one record for the return below: 3 rows give 2 + 1 records, and 0
    // rows still give one.
    for (int32_t row = 1; row < std::min(rows, most_records); ++row) fail(error, 0, 0, nullptr, where).ignore();
    return fail(error, 0, 0, nullptr, where);
}

Status require_depth(int32_t bits, std::initializer_list<int32_t> depths, int32_t error, std::source_location where) {
    return std::ranges::count(depths, bits) > 0 ? Status() : fail(error, bits, 0, nullptr, where);
}

Status require_size(const bitmap_header& header, int32_t largest, std::source_location where) {
    if (header.width <= largest && header.height <= largest) return {};
    return fail(QM_ERR_DIMENSIONS, header.width, header.height, nullptr, where);
}

int32_t field_as_pixels_per_meter(int32_t field) {
    return settings.resolution_unit == QM_UNIT_INCH ? to_pixels_per_meter(field) : field;
}

uint16_t exclusive_or_of_words(const_bytes data) {
    uint16_t sum = 0;
    // An odd last byte is left out: 5 bytes count as two words.
    for (size_t i = 0; i + sizeof sum <= data.size(); i += sizeof sum) sum ^= load_le<uint16_t>(&data[i]);
    return sum;
}

bool is_zero_lighter(const_palette_span palette) {
    const auto luminance = [](const palette_entry& entry) {
        return color_luminance_get({entry.blue, entry.green, entry.red});
    };
    // Needs two entries. Equal luminance gives false.
    return luminance(palette[0]) > luminance(palette[1]);
}

int32_t whole_dots_per_inch(double density, int32_t unit) {
    switch (unit) {
        // Adding 0.5 before the cut rounds to the nearest: 11811 per metre is 299.9994 per inch
        // and becomes 300, not 299.
        case QM_UNIT_METER: return truncated(density * meters_per_inch + 0.5);
        case QM_UNIT_CENTIMETER: return truncated(density * centimeters_per_inch + 0.5);
        case QM_UNIT_10_CENTIMETERS: return truncated(density * centimeters_per_inch * 0.1 + 0.5);
        case QM_UNIT_10_INCHES: return truncated(density / 10);
        default: return truncated(density);
    }
}

uint32_t per_centimeter_as_per_inch(uint32_t numerator, uint32_t denominator) {
    return truncated<uint32_t>(numerator * centimeters_per_inch / denominator + 0.5);
}

std::array<uint32_t, 2> dots_per_inch_for_saving(IO_descriptor& io) {
    constexpr uint32_t fallback = 72;
    const QM_resolution found = IO_resolution_get(io).value_or(per_inch(fallback, fallback));
    const auto converted = [&](uint32_t numerator, uint32_t denominator) {
        switch (found.unit) {
            case QM_UNIT_METER: return truncated<uint32_t>(numerator * meters_per_inch / denominator + 0.5);
            case QM_UNIT_CENTIMETER: return per_centimeter_as_per_inch(numerator, denominator);
            // Whole division cuts off the fraction, so 601/2 gives 300.
            case QM_UNIT_INCH: return numerator / denominator;
            // A resolution without a usable unit gives 72 whatever its numbers are.
            default: return fallback;
        }
    };
    // A denominator of 0 is taken as 1, which keeps the divisions above defined.
    return {converted(found.x_numerator, std::max(found.x_denominator, 1U)),
            converted(found.y_numerator, std::max(found.y_denominator, 1U))};
}

Status create_gray_alpha(IO_descriptor& io, const bitmap_header& image) {
    return IO_alpha_create(
        io, DIB_init(image.width, image.height, 8, QM_STORAGE_PLAIN, image.x_resolution, image.y_resolution),
        gray_ramp());
}

}  // namespace qm
