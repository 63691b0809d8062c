/*
 * Small rules that the format filters share: signature, depth and size checks, the unit of
 * resolution fields, and the order of a two-colour palette. The checks pass on the `where` they
 * are given, so an error names that place.
 */
#include "formats/conventions.hpp"

#include "core/settings.hpp"
#include "image/resolution.hpp"
#include "io/stream.hpp"
#include "process/colour/models.hpp"

namespace qm {

bool starts_with(const_bytes data, std::string_view signature) {
    return data.size() >= signature.size() && std::ranges::equal(data.first(signature.size()), text_bytes(signature));
}

Status fail_for_each_row(int32_t error, int32_t rows, std::source_location where) {
    constexpr int32_t most_records = 1024;  // a header of a few bytes can claim millions of rows
    // Records all errors but the last, which the return below adds: 3 rows give 2 here and 1
    // there. With 0 rows there is still one error, and a million rows stop at 1024.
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

int32_t field_as_dots_per_inch(int32_t field) {
    return settings.resolution_unit == QM_UNIT_INCH ? field : to_dots_per_inch(field);
}

bool is_zero_lighter(const_palette_span palette) {
    const auto luminance = [](const palette_entry& entry) {
        return color_luminance_get({entry.blue, entry.green, entry.red});
    };
    // Needs at least two entries. Two equally light colours give false.
    return luminance(palette[0]) > luminance(palette[1]);
}

}  // namespace qm
