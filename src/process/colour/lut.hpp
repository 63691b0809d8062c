// Look-up tables, applied in place to a working rectangle with a progress report after each row.
#pragma once

#include <cstdint>
#include <span>

#include "image/default_tables.hpp"
#include "image/image.hpp"
#include "process/access/segments.hpp"
#include "process/colour/histogram.hpp"

namespace qm {

/// Entry v is the new value of v. A byte_table converts to it, and identity_table leaves a channel as it is.
using QM_LUT = std::span<const uint8_t, QM_LUT_SIZE>;

/// A caller's table, or the identity for null.
inline QM_LUT LUT_or_identity(const uint8_t* table) { return table ? QM_LUT(table, QM_LUT_SIZE) : identity_table; }

/// Each fails with QM_ERR_BIT_COUNT for another depth. The 16-bit table has QM_LUT16_SIZE entries.
Status LUT_apply_8(image_record& image, const rect& area, QM_LUT table);
Status LUT_apply_16(image_record& image, const rect& area, std::span<const uint16_t> table);
Status LUT_apply_24(image_record& image, const rect& area, QM_LUT red, QM_LUT green, QM_LUT blue);
/// Byte k of each pixel through the table for byte k.
Status LUT_apply_32(image_record& image, const rect& area, QM_LUT byte_0, QM_LUT byte_1, QM_LUT byte_2, QM_LUT byte_3);

Status iQM_IP_transform_with_LUT(image_record& image, const rect* area, const uint8_t* red, const uint8_t* green,
                                 const uint8_t* blue, uint32_t channels);

/// Tables that spread a histogram evenly. The 16-bit ones have QM_LUT16_SIZE entries and counters, which are taken as
/// signed when the range begins below 0.
byte_table LUT_equalize_table_8(const histogram_table& histogram, uint32_t total);
void LUT_equalize_table_16(std::span<uint16_t> table, const_histogram histogram, uint32_t total, value_range range);

/// Quantises an 8-bit image, or the chosen channels of a 24-bit image, to a number of levels.
Status posterize_LUT_apply(image_record& image, const rect& area, uint16_t levels, uint32_t channels);

}  // namespace qm
