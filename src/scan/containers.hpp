// Capability containers as a source hands them over: a block of its memory that the library reads only through this
// checked view, whatever counts the source wrote into it. Also the fixed-point numbers of the protocol.
#pragma once

#include <cstdint>

#include "core/bytes.hpp"
#include "core/status.hpp"
#include "scan/twain.hpp"

namespace qm {

/// A container read from its block. Items are widened to 32 bits without sign; `signed_item` gives INT16 its sign.
struct container_view {
    uint16_t type = 0;  ///< TWON_
    uint16_t item_type = 0;
    uint32_t count = 0;  ///< items of an enumeration or array; 1 for a one value, 3 for a range
    uint32_t current_index = 0;
    uint32_t default_index = 0;
    /// A one value's item, or a range's minimum, maximum, step, default and current value.
    uint32_t values[5] = {};
    const_bytes items;  ///< of an enumeration or array, count items of item_size(item_type) bytes

    /// Item i of an enumeration or array, which must be below count and of a type with a size.
    uint32_t item(uint32_t index) const;
    uint32_t signed_item(uint32_t index) const;
};

/// Reads a container of TWON_ `type` from `block`. A block too small for what it claims to hold, or an item type
/// without a size in a list, gives QM_ERR_TW_CONTAINER_LOCK (first value the block's size, second 3). Another
/// container type gives QM_ERR_TW_CONTAINER_TYPE (first value the type, second 5).
Result<container_view> container_read(uint16_t type, const_bytes block);

/// A one value's item, cut to its item type's width (INT16 keeps its sign).
uint32_t one_value_item(uint16_t item_type, uint32_t item);

double TW_fix32_to_double(uint32_t bits);
uint32_t TW_double_to_fix32(double value);
twain::TW_FIX32 fix32_of_bits(uint32_t bits);
uint32_t bits_of_fix32(twain::TW_FIX32 value);

struct ratio {
    uint32_t numerator;
    uint32_t denominator;
};
ratio TW_fix32_to_ratio(twain::TW_FIX32 value);

}  // namespace qm
