#include "formats/conventions.hpp"

#include "core/settings.hpp"
#include "image/resolution.hpp"
#include "io/stream.hpp"

namespace qm {

bool starts_with(const_bytes data, std::string_view signature) {
    return data.size() >= signature.size() && std::ranges::equal(data.first(signature.size()), text_bytes(signature));
}

void warn_end_of_data(error_value first, error_value second, std::source_location where) {
    warn(QM_WARN_END_OF_DATA, first, second, "Unexpected end of data", where);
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

}  // namespace qm
