/*
 * Turns the code words, written out as text, into arrays and look-up tables while compiling, so
 * nothing is set up at run time. The text of each colour is parsed into a run_codes, and the table
 * for that colour is then built from it by copying each code to all indexes that begin with its
 * bits. A decoder can thus index with the next bits of the data and find the symbol and the length
 * of its code in one step. The assertions at the end stop the build if an index is left without a
 * symbol.
 */
#include "codecs/ccitt/codes.hpp"

#include <algorithm>
#include <span>
#include <string_view>

namespace qm::ccitt {
namespace {

// Runs of 0 to 63.
constexpr std::string_view white_terminating =
    "00110101 000111 0111 1000 1011 1100 1110 1111 10011 10100 00111 01000 001000 000011 110100 110101 101010 "
    "101011 0100111 0001100 0001000 0010111 0000011 0000100 0101000 0101011 0010011 0100100 0011000 00000010 "
    "00000011 00011010 00011011 00010010 00010011 00010100 00010101 00010110 00010111 00101000 00101001 00101010 "
    "00101011 00101100 00101101 00000100 00000101 00001010 00001011 01010010 01010011 01010100 01010101 00100100 "
    "00100101 01011000 01011001 01011010 01011011 01001010 01001011 00110010 00110011 00110100 ";
// The place in the list is the run length, counted from 0: the third word, 11, is a run of 2.
constexpr std::string_view black_terminating =
    "0000110111 010 11 10 011 0011 0010 00011 000101 000100 0000100 0000101 0000111 00000100 00000111 000011000 "
    "0000010111 0000011000 0000001000 00001100111 00001101000 00001101100 00000110111 00000101000 00000010111 "
    "00000011000 000011001010 000011001011 000011001100 000011001101 000001101000 000001101001 000001101010 "
    "000001101011 000011010010 000011010011 000011010100 000011010101 000011010110 000011010111 000001101100 "
    "000001101101 000011011010 000011011011 000001010100 000001010101 000001010110 000001010111 000001100100 "
    "000001100101 000001010010 000001010011 000000100100 000000110111 000000111000 000000100111 000000101000 "
    "000001011000 000001011001 000000101011 000000101100 000001011010 000001100110 000001100111 ";

// Runs of 64 to 1728.
constexpr std::string_view white_make_up =
    "11011 10010 010111 0110111 00110110 00110111 01100100 01100101 01101000 01100111 011001100 011001101 011010010 "
    "011010011 011010100 011010101 011010110 011010111 011011000 011011001 011011010 011011011 010011000 010011001 "
    "010011010 011000 010011011 ";
// The words of 13 bits are the longest of all and set run_symbol::index_bits. The eighth,
// 0000001101100, is a run of 8 * 64 = 512.
constexpr std::string_view black_make_up =
    "0000001111 000011001000 000011001001 000001011011 000000110011 000000110100 000000110101 0000001101100 "
    "0000001101101 0000001001010 0000001001011 0000001001100 0000001001101 0000001110010 0000001110011 "
    "0000001110100 0000001110101 0000001110110 0000001110111 0000001010010 0000001010011 0000001010100 "
    "0000001010101 0000001011010 0000001011011 0000001100100 0000001100101 ";

// Runs of 1792 to 2560, in either colour.
constexpr std::string_view extended_make_up =
    "00000001000 00000001100 00000001101 000000010010 000000010011 000000010100 000000010101 000000010110 "
    "000000010111 000000011100 000000011101 000000011110 000000011111 ";

/// Reads code words that each end with a blank, and returns the rest of `codes`.
constexpr std::span<code_word> parse(std::string_view text, std::span<code_word> codes) {
    // The codes must come in zeroed, since digits are added to what is there. The blank behind the
    // last word counts too: without it the returned span would still begin with that word, and the
    // next call would append to it.
    for (const char digit : text) {
        if (digit == ' ') {
            codes = codes.subspan(1);
        } else {
            // Leading zeros leave the bits at 0 but count in the length, so 00110101 becomes bits
            // 53 and length 8. That is how a code of 13 bits fits a uint8_t.
            codes[0].bits = static_cast<uint8_t>(codes[0].bits * 2 + (digit - '0'));
            ++codes[0].length;
        }
    }
    return codes;
}

constexpr run_codes parse_run_codes(std::string_view terminating, std::string_view make_up) {
    run_codes codes{};
    parse(terminating, codes.terminating);
    // The inner call fills the first 27 of the 40 make-up entries, for 64 to 1728, and returns the
    // other 13 for the extended codes, 1792 to 2560.
    parse(extended_make_up, parse(make_up, codes.make_up));
    return codes;
}

/// Enters a code under every index that starts with it.
template <class Symbol>
constexpr void enter(decoding_table<Symbol>& table, code_word code, int32_t value) {
    // With 13 index bits the black code 11 leaves 11 free, so it takes the 2048 entries from 3 <<
    // 11 = 6144.
    const int32_t free_bits = Symbol::index_bits - code.length;
    std::fill_n(table.begin() + (code.bits << free_bits), 1 << free_bits,
                Symbol{static_cast<decltype(Symbol::value)>(value), code.length});
}

constexpr decoding_table<run_symbol> make_run_table(const run_codes& codes) {
    decoding_table<run_symbol> table{};
    // No run code starts with more than seven zeros, so the 32 indexes that start with eight are
    // free for this entry.
    enter(table, {0, run_symbol::zeros_length}, run_symbol::zeros);
    for (int32_t run = 0; run < make_up_step; ++run) enter(table, codes.terminating[run], run);
    // A run of 64 is entry 0 and one of 2560 is entry 39.
    for (int32_t run = make_up_step; run <= longest_make_up; run += make_up_step) {
        enter(table, codes.make_up[run / make_up_step - 1], run);
    }
    return table;
}

constexpr decoding_table<mode_symbol> make_mode_table() {
    decoding_table<mode_symbol> table{};
    // Six zeros take 2 of the 128 indexes, pass 8, horizontal 16 and the vertical codes 102, which
    // fills the table without overlap.
    enter(table, {0, mode_symbol::zeros_length}, mode_symbol::zeros);
    enter(table, pass_code, mode_symbol::pass);
    enter(table, horizontal_code, mode_symbol::horizontal);
    for (int32_t offset = -max_vertical_offset; offset <= max_vertical_offset; ++offset) {
        enter(table, vertical_codes[offset + max_vertical_offset], offset);
    }
    return table;
}

/// The decoders count on every bit pattern meaning something.
constexpr bool is_complete(const auto& table) {
    // A length of 0 is what initialisation leaves, so it marks an index that no code has reached.
    return std::ranges::all_of(table, [](auto symbol) { return symbol.length > 0; });
}

}  // namespace

// The array index is the colour, so white has to come first. The extern declarations in the header
// give these constants external linkage, which constexpr alone would not.
constexpr std::array<run_codes, 2> run_codes_by_colour{parse_run_codes(white_terminating, white_make_up),
                                                       parse_run_codes(black_terminating, black_make_up)};

constexpr std::array<decoding_table<run_symbol>, 2> run_table_by_colour{make_run_table(run_codes_by_colour[white]),
                                                                        make_run_table(run_codes_by_colour[black])};

constexpr decoding_table<mode_symbol> mode_table = make_mode_table();

// This proves that there are no gaps, not that a code stands for the right run.
static_assert(is_complete(run_table_by_colour[white]));
static_assert(is_complete(run_table_by_colour[black]));
static_assert(is_complete(mode_table));

}  // namespace qm::ccitt
