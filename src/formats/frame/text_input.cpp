/*
 * Cuts text into lines, words and numbers without copying: the results are views into the caller's
 * text or the reader's window.
 */
#include "formats/frame/text_input.hpp"

namespace qm {

int32_t leading_number(std::string_view word) {
    int32_t value = 0;
    for (const char character : word) {
        if (!is_digit(character)) break;
        // "12ab" gives 12 and "ab" gives 0.
        value = with_digit(value, character);
    }
    return value;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_white_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_white_space(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view take_word(std::string_view& text, std::string_view separators) {
    // With nothing but separators left the search gives npos, which the minimum turns into the
    // whole size, so text and word both end up empty.
    text.remove_prefix(std::min(text.find_first_not_of(separators), text.size()));
    const std::string_view word = text.substr(0, text.find_first_of(separators));
    text.remove_prefix(word.size());
    return word;
}

std::optional<std::string_view> read_line(buffered_reader& in) {
    std::string_view text = as_text(in.window());
    size_t end = text.find('\n');
    // Each round asks for twice the window and searches only the new bytes; a window that has not
    // grown ends the search.
    for (size_t searched = 0; end == text.npos && text.size() > searched;) {
        searched = text.size();
        text = as_text(in.window(2 * searched));
        end = text.find('\n', searched);
    }
    if (text.empty()) return std::nullopt;

    in.skip(static_cast<int64_t>(end == text.npos ? text.size() : end + 1));
    text = text.substr(0, end);
    if (text.ends_with('\r')) text.remove_suffix(1);
    return text;
}

}  // namespace qm
