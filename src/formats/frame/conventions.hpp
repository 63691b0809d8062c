// What all formats do alike: refusing, warning, converting resolutions and going through the rows.
#pragma once

#include <initializer_list>
#include <string_view>

#include "core/bytes.hpp"
#include "io/rows.hpp"

namespace qm {

inline constexpr double centimeters_per_inch = 2.54;

/// A resolution in whole dots per inch.
constexpr QM_resolution per_inch(uint32_t x, uint32_t y) { return {x, 1, y, 1, QM_UNIT_INCH}; }

/// What files without a resolution are given, according to their format.
inline constexpr QM_resolution no_resolution{0, 1, 0, 1, QM_UNIT_NONE};
inline constexpr QM_resolution assumed_resolution = per_inch(300, 300);

/// The palette of the bitonal formats in which a set bit is ink.
inline constexpr palette_table white_and_black{gray_entry(255), gray_entry(0)};

/// Whether `data` begins with these bytes. Write a signature that holds zeros as "\0\1"sv.
bool starts_with(const_bytes data, std::string_view signature);

/// For the formats that report each row they cannot read, of which there is at least one.
Status fail_for_each_row(int32_t error, int32_t rows, std::source_location where = std::source_location::current());

/// Fails with `error` and the depth unless it is one of these.
Status require_depth(int32_t bits, std::initializer_list<int32_t> depths, int32_t error = QM_ERR_FORMAT_BIT_COUNT,
                     std::source_location where = std::source_location::current());

/// Fails with QM_ERR_DIMENSIONS when the width or the height is more than the file's fields hold.
Status require_size(const bitmap_header& header, int32_t largest,
                    std::source_location where = std::source_location::current());

/// A resolution field of a header that is being saved. Its unit depends on the settings.
int32_t field_as_pixels_per_meter(int32_t field);

/// The little-endian 16-bit words of `data` combined by exclusive or, as the checksums of some headers are.
uint16_t exclusive_or_of_words(const_bytes data);

/// Whether a bitonal image shows its 0-bits lighter than its 1-bits.
bool is_zero_lighter(const_palette_span palette);

/// A density per QM_UNIT_ in dots per inch: it rounds what it converts from a metric unit, and cuts off the fraction
/// of anything else. Another unit counts as inches.
int32_t whole_dots_per_inch(double density, int32_t unit);

/// Rounds to the nearest.
uint32_t per_centimeter_as_per_inch(uint32_t numerator, uint32_t denominator = 1);

/// Across and down, of the image being saved: 72 unless it has a resolution per inch, metre or centimetre.
std::array<uint32_t, 2> dots_per_inch_for_saving(IO_descriptor& io);

/// Announces 8-bit alpha with the size and the resolution of the image.
Status create_gray_alpha(IO_descriptor& io, const bitmap_header& image);

enum class row_order { top_down, bottom_up };

/// The number from the top of the row that comes at `index` in the file.
constexpr int32_t row_at(int32_t index, int32_t height, row_order order) {
    return order == row_order::top_down ? index : height - 1 - index;
}

/// Whether the components of a palette's entry 0 add up to less than those of entry 1.
constexpr bool is_zero_darker(const_palette_span palette) {
    return palette[0].blue + palette[0].green + palette[0].red < palette[1].blue + palette[1].green + palette[1].red;
}

/// Delivers all rows, after IO_DIB_create(). `decode(bytes row)` fills a padded row of zeros and returns a bool or a
/// Result<bool>: false when the data have ended, which drops that row and warns with the number of rows missing.
template <class Decode>
Status read_rows(IO_descriptor& io, const bitmap_header& header, row_order order, Decode&& decode) {
    auto row = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(row_size(header))));
    for (int32_t index = 0; index < header.height; ++index) {
        std::ranges::fill(row, 0);
        if (!QM_TRY(Result<bool>(decode(row.span())))) {
            warn_end_of_data(header.height - index);
            break;
        }
        QM_TRY(IO_raster_set(io, row_at(index, header.height, order), row));
    }
    return {};
}

/// Fetches all rows, with their padding, for `Status encode(const_bytes row)`.
template <class Encode>
Status write_rows(IO_descriptor& io, const bitmap_header& header, row_order order, Encode&& encode) {
    row_fetch rows = QM_TRY(row_fetch::create(io, header));
    for (int32_t index = 0; index < header.height; ++index) {
        QM_TRY(encode(QM_TRY(rows.get(row_at(index, header.height, order)))));
    }
    return {};
}

}  // namespace qm
