// The memory transfer's arithmetic, apart from the source: the size of its strip buffer, and rows of uncompressed
// strips stored into the image. Whatever counts a source writes into a strip's record, nothing is read outside the
// buffer or written outside the image.
#pragma once

#include <cstdint>
#include <optional>

#include "core/bytes.hpp"
#include "image/image.hpp"
#include "scan/twain.hpp"

namespace qm {

/// The size when the setting asks for the source's preference and the source has none.
inline constexpr uint32_t fallback_strip_size = 64 * 1024;

/// The strip buffer's size: the setting (or with -1 the source's preference), within the source's limits. A limit or
/// preference of TWON_DONTCARE32 is none.
uint32_t strip_buffer_size(int32_t setting, const twain::TW_SETUPMEMXFER& limits);

/// Where a strip's rows go, as the source reported it.
struct strip_place {
    uint32_t bytes_per_row;
    uint32_t columns;
    uint32_t rows;
    uint32_t x_offset;
    uint32_t y_offset;
};

/// Stores the rows of an uncompressed strip held in `data` as packed rows from (x_offset, y_offset) on. Rows that lie
/// below the image or beyond `data`, and columns beyond the image or the row's bytes, are left out. Gives the number
/// of rows stored.
int32_t strip_rows_store(const bitmap_view& pixels, const strip_place& place, const_bytes data);

/// The resolution of a scanned image from the source's two fixed-point values, in the source's TWUN_ units. Nothing
/// for units that the image record cannot express.
std::optional<QM_resolution> tw_resolution_of(uint16_t units, twain::TW_FIX32 horizontal, twain::TW_FIX32 vertical);

}  // namespace qm
