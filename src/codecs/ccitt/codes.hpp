// The code words of ITU-T T.4 (Tables 2, 3 and 4), which T.6 shares, and the look-up tables that decode them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qm::ccitt {

/// Every row starts with a white run, so the number of changes passed gives the colour.
enum colour : uint8_t { white, black };

constexpr colour opposite(colour of) { return of == white ? black : white; }
constexpr colour colour_after(size_t changes) { return static_cast<colour>(changes % 2); }

struct code_word {
    uint8_t bits;  ///< right-aligned; a longer code starts with zeros
    uint8_t length;
};

/// A run is any number of make-up codes, for multiples of this step, and one terminating code for the rest.
inline constexpr int32_t make_up_step = 64;
inline constexpr int32_t longest_make_up = 2560;

struct run_codes {
    std::array<code_word, make_up_step> terminating;
    std::array<code_word, longest_make_up / make_up_step> make_up;  ///< from one step up
};
extern const std::array<run_codes, 2> run_codes_by_colour;

inline constexpr code_word eol_code{1, 12};
inline constexpr int32_t eol_zeros = eol_code.length - 1;

inline constexpr code_word pass_code{0b0001, 4};
inline constexpr code_word horizontal_code{0b001, 3};

/// By a1 - b1, from VL3 to VR3.
inline constexpr int32_t max_vertical_offset = 3;
inline constexpr std::array<code_word, 2 * max_vertical_offset + 1> vertical_codes{
    {{0b0000010, 7}, {0b000010, 6}, {0b010, 3}, {0b1, 1}, {0b011, 3}, {0b000011, 6}, {0b0000011, 7}}};

// Decoding. A table is indexed by as many bits as its longest code has. What is no code starts with a row of zeros: an
// EOL, fill, or one of the extensions, which are not supported.

struct run_symbol {
    static constexpr int32_t index_bits = 13;
    static constexpr int32_t zeros_length = 8;

    // The values that are no run length.
    static constexpr int16_t zeros = -1;
    static constexpr int16_t end_of_data = -2;

    int16_t value;
    uint8_t length;
};

struct mode_symbol {
    static constexpr int32_t index_bits = 7;
    static constexpr int32_t zeros_length = 6;

    // The values that are no vertical offset.
    static constexpr int8_t horizontal = max_vertical_offset + 1;
    static constexpr int8_t pass = horizontal + 1;
    static constexpr int8_t zeros = pass + 1;
    static constexpr int8_t end_of_data = zeros + 1;

    int8_t value;
    uint8_t length;
};

template <class Symbol>
using decoding_table = std::array<Symbol, size_t{1} << Symbol::index_bits>;

extern const std::array<decoding_table<run_symbol>, 2> run_table_by_colour;
extern const decoding_table<mode_symbol> mode_table;

}  // namespace qm::ccitt
