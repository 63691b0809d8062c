// Text in the system's code page, whose characters may take two bytes, the second of which can look like a backslash
// or a letter.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qm {

/// Lower case as the system's code page has it on Windows; ASCII letters alone elsewhere.
std::string OS_text_lower(std::string text);

/// Where the part after the last backslash begins: just behind it, or 0 without one. A second byte of a character is
/// never taken for a backslash.
size_t OS_after_last_backslash(std::string_view text);

}  // namespace qm
