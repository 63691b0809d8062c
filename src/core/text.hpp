// Text that does not depend on the caller's locale.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

constexpr char ascii_upper(char letter) {
    return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

constexpr bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, {}, ascii_upper, ascii_upper);
}

/// Whether a list like "TIF|TIFF|" has an item, given without its bar.
bool extension_list_has(std::string_view list, std::string_view extension);

/// A number rounded to 0 to 9 decimals, halves away from zero.
std::string str_real_format(double value, int32_t decimals);

/// Whether a text may quote a URL with a user name or a password in it. Cheap, and it allocates nothing.
bool may_hold_credentials(std::string_view text);

/// The text with "***" in place of the password of each URL in it ("ftp://reader:***@host/a.tif"), or of a user name
/// that comes without a password, which may be a token itself. Scheme, host and path stay as they were.
std::string without_credentials(std::string_view text);

/// The same for a text that is one URL and nothing else, whose password may hold blanks and quotes.
std::string url_without_credentials(std::string_view url);

}  // namespace qm
