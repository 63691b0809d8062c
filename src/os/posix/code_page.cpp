/*
 * Treats every byte as a character of its own, lowering A to Z and finding backslashes by plain
 * search.
 */
#include "os/code_page.hpp"

#include "os/pattern.hpp"

namespace qm {

std::string OS_text_lower(std::string text) {
    for (char& letter : text) letter = path_letter_folded(letter);
    return text;
}

size_t OS_after_last_backslash(std::string_view text) {
    const size_t backslash = text.rfind('\\');
    return backslash == std::string_view::npos ? 0 : backslash + 1;
}

}  // namespace qm
