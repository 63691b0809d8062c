// Lengths of a Huffman code of limited depth, by the procedure of ITU-T T.81 K.2. JPEG and deflate share it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qm {

/// A prefix code in the form of a JPEG table: how many codes each length has, and who gets them.
struct code_lengths {
    static constexpr size_t max_symbols = 288;
    static constexpr int max_length = 16;

    std::array<uint16_t, max_length + 1> counts{};  ///< indexed by length
    std::array<uint16_t, max_symbols> symbols{};    ///< those that occur, shortest code first
    size_t symbol_count = 0;

    /// Writes each symbol's length, and 0 for those that do not occur. `lengths` has one entry per frequency.
    void by_symbol(std::span<uint8_t> lengths) const;
};

/// Takes at most code_lengths::max_symbols frequencies, and a limit that leaves a code for each. Among equal
/// frequencies the lower symbol is merged first. A lone symbol gets length 1.
code_lengths code_lengths_build(std::span<const uint32_t> frequencies, int length_limit);

}  // namespace qm
