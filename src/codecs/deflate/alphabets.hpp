// The facts of RFC 1951 that both directions share.
#pragma once

#include <array>
#include <cstdint>

#include "image/bits.hpp"

namespace qm::deflate {

inline constexpr uint32_t window_size = 32768;
inline constexpr uint32_t shortest_match = 3;
inline constexpr uint32_t longest_match = 258;
inline constexpr uint32_t longest_code = 15;

/// Every block starts with a flag that says whether it is the final one, and then its type.
inline constexpr uint32_t final_flag_bits = 1;
inline constexpr uint32_t block_type_bits = 2;
enum class block_type : uint32_t { stored, fixed, dynamic, reserved };

/// A stored block gives its length, and then the complement of the length, in whole bytes.
inline constexpr uint32_t stored_length_bits = 16;

/// The literal alphabet also holds the end of a block and the match lengths. Its last two symbols, and the last two of
/// the distance alphabet, can have codes but no meaning.
inline constexpr uint32_t literal_symbols = 288;
inline constexpr uint32_t distance_symbols = 32;
inline constexpr uint32_t end_of_block = 256;
inline constexpr uint32_t first_length_symbol = 257;

/// A symbol that stands for `base` plus the number in the bits that follow its code.
struct value_range {
    uint16_t base;
    uint8_t extra_bits;

    constexpr uint32_t last() const { return base + (1U << extra_bits) - 1; }
};

/// Adjoining ranges that double in size after every `group` of them, from the third group on.
template <size_t Count>
constexpr std::array<value_range, Count> doubling_ranges(uint32_t base, size_t group) {
    std::array<value_range, Count> ranges{};
    for (size_t i = 0; i < Count; ++i) {
        ranges[i] = {static_cast<uint16_t>(base), static_cast<uint8_t>(i < group ? 0 : i / group - 1)};
        base = ranges[i].last() + 1;
    }
    return ranges;
}

inline constexpr auto length_ranges = [] {
    auto ranges = doubling_ranges<29>(shortest_match, 4);
    ranges.back() = {longest_match, 0};
    return ranges;
}();

inline constexpr auto distance_ranges = doubling_ranges<30>(1, 2);

/// The code length of every symbol; 0 for one without a code.
struct block_code_lengths {
    std::array<uint8_t, literal_symbols> literals{};
    std::array<uint8_t, distance_symbols> distances{};
};

inline constexpr block_code_lengths fixed_code_lengths = [] {
    block_code_lengths lengths;
    for (uint32_t symbol = 0; symbol < literal_symbols; ++symbol) {
        lengths.literals[symbol] = symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8;
    }
    lengths.distances.fill(5);
    return lengths;
}();

/// @name The header of a dynamic block
/// Its alphabet has the code lengths 0 to 15 and three kinds of run.
/// @{
inline constexpr uint32_t header_symbols = 19;
inline constexpr uint32_t longest_header_code = 7;
inline constexpr uint32_t header_length_bits = 3;
inline constexpr std::array<uint8_t, header_symbols> header_symbol_order{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                         11, 4,  12, 3, 13, 2, 14, 1, 15};

inline constexpr uint32_t repeat_symbol = 16;
inline constexpr uint32_t few_zeros_symbol = 17;
inline constexpr uint32_t many_zeros_symbol = 18;

constexpr value_range header_range(uint32_t symbol) {
    switch (symbol) {
        case repeat_symbol: return {3, 2};
        case few_zeros_symbol: return {3, 3};
        case many_zeros_symbol: return {11, 7};
        default: return {1, 0};
    }
}

inline constexpr value_range literal_count_field{first_length_symbol, 5};
inline constexpr value_range distance_count_field{1, 5};
inline constexpr value_range header_count_field{4, 4};
/// @}

/// Codes are sent from their highest bit on, all else from the lowest.
constexpr uint32_t bits_reverse(uint32_t code, uint32_t length) {
    return static_cast<uint32_t>(reversed_bits[code & 0xFF] << 8 | reversed_bits[(code >> 8) & 0xFF]) >> (16 - length);
}

/// The canonical code of RFC 1951, 3.2.2: how many codes each length has, and the first of them.
struct canonical_code {
    std::array<uint32_t, longest_code + 1> counts{};
    std::array<uint32_t, longest_code + 1> first_codes{};

    canonical_code() = default;
    explicit canonical_code(const_bytes lengths) {
        for (const uint8_t length : lengths) ++counts[length];
        counts[0] = 0;
        for (uint32_t length = 1; length <= longest_code; ++length) {
            first_codes[length] = (first_codes[length - 1] + counts[length - 1]) << 1;
        }
    }
};

}  // namespace qm::deflate
