// Rows of bits, the leftmost in the most significant bit of its byte.
#pragma once

#include <array>
#include <cstdint>

#include "core/bytes.hpp"

namespace qm {

/// Each byte with its bits in the opposite order.
inline constexpr std::array<uint8_t, 256> reversed_bits = [] {
    std::array<uint8_t, 256> table{};
    for (size_t value = 1; value < table.size(); ++value) {
        table[value] = static_cast<uint8_t>((table[value / 2] >> 1) | ((value & 1) << 7));
    }
    return table;
}();

/// Eight bytes at a time, by swapping ever smaller halves of each byte, where a table would take a load for each.
inline void reverse_bits_of_each(bytes data) {
    constexpr uint64_t halves = 0x0F0F'0F0F'0F0F'0F0F, quarters = 0x3333'3333'3333'3333,
                       eighths = 0x5555'5555'5555'5555;
    size_t done = 0;
    for (; data.size() - done >= sizeof(uint64_t); done += sizeof(uint64_t)) {
        uint64_t word = load_le<uint64_t>(&data[done]);
        word = ((word >> 4) & halves) | ((word & halves) << 4);
        word = ((word >> 2) & quarters) | ((word & quarters) << 2);
        store_le<uint64_t>(&data[done], ((word >> 1) & eighths) | ((word & eighths) << 1));
    }
    for (uint8_t& byte : data.subspan(done)) byte = reversed_bits[byte];
}

/// Sets or clears the bits from `first` up to but not including `end`.
void bits_fill(bytes row, size_t first, size_t end, bool value);

/// Copies `count` bits between any two bit positions, and changes no other bit. The rows must not overlap.
void bits_copy(bytes target, size_t target_first, const_bytes source, size_t source_first, size_t count);

}  // namespace qm
