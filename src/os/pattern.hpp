// File-name patterns as the Windows file search reads them, for the systems that have none.
#pragma once

#include <string_view>

namespace qm {

/// Lower case for ASCII letters, whatever the caller's locale.
constexpr char path_letter_folded(char letter) {
    return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
}

/// "*" matches any run of characters, "?" any one; letters match either case. A pattern that ends in ".*" also takes
/// names without a dot, as "*.*" takes every name.
bool file_name_matches(std::string_view name, std::string_view pattern);

}  // namespace qm
