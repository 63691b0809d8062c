// Lines, words and numbers of the formats that are text.
#pragma once

#include <optional>
#include <string_view>

#include "core/arithmetic.hpp"
#include "io/buffered.hpp"

namespace qm {

/// A capacity for a reader that will not get to the pixels.
inline constexpr size_t text_header_buffer = 1024;

inline constexpr std::string_view blanks = " \t";

constexpr bool is_digit(int32_t character) { return character >= '0' && character <= '9'; }
constexpr bool is_white_space(int32_t character) {
    return character == ' ' || (character >= '\t' && character <= '\r');
}

/// A number with one more decimal digit; INT32_MAX when that is too large.
constexpr int32_t with_digit(int32_t value, int32_t digit) {
    return saturated<int32_t>(int64_t{value} * 10 + (digit - '0'));
}

constexpr std::optional<uint8_t> hex_digit(int32_t character) {
    if (is_digit(character)) return static_cast<uint8_t>(character - '0');
    const int32_t letter = character | ('a' - 'A');
    if (letter < 'a' || letter > 'f') return std::nullopt;
    return static_cast<uint8_t>(letter - 'a' + 10);
}

inline std::string_view as_text(const_bytes data) { return {reinterpret_cast<const char*>(data.data()), data.size()}; }

/// The value of the digits that a word begins with.
int32_t leading_number(std::string_view word);

std::string_view trimmed(std::string_view text);

/// Takes the first word off a text. It is empty when there is none.
std::string_view take_word(std::string_view& text, std::string_view separators = blanks);

/// A line of any length without its LF or CR LF, good until the reader is used again. Nothing at the end of the data.
std::optional<std::string_view> read_line(buffered_reader& in);

}  // namespace qm
