// Undoes the filter of a PNG row.
#pragma once

#include <array>

#include "formats/png/layout.hpp"

namespace qm::png {

/// The bytes behind each row below that may be read, and behind `row` overwritten.
inline constexpr size_t row_margin = 16;

/// Whether the filter changes any byte: an unknown one counts as none.
constexpr bool is_filtered(row_filter filter) { return filter >= row_filter::sub && filter <= row_filter::paeth; }

struct filtered_row {
    const uint8_t* differences;
    const uint8_t* above;  ///< already reconstructed; zeros for the first row
    uint8_t* row;          ///< receives the result
    size_t size;
    size_t pixel_size;  ///< in bytes, from 1 to 8
};

/// An unknown filter counts as none.
void unfilter(row_filter filter, filtered_row work);

/// Two rows one below the other: the `above` of the lower one is the `row` of the upper one.
void unfilter_two(std::array<row_filter, 2> filters, filtered_row upper, filtered_row lower);

/// @name The same bytes, sooner
/// @{
void unfilter_sse2(row_filter filter, filtered_row work);
void unfilter_two_sse2(std::array<row_filter, 2> filters, filtered_row upper, filtered_row lower);
/// @}

}  // namespace qm::png
