/*
 * Matches a file name against a pattern with stars and question marks by keeping one point to
 * return to, so no recursion is needed. The public function tries the pattern as written, then
 * once more without a closing ".*" for names that have no dot.
 */
#include "os/pattern.hpp"

namespace qm {
namespace {

constexpr char any_run = '*';
constexpr char any_one = '?';

/// Walks both texts once, going back only to the last star: the pattern's runs between stars are matched leftmost.
bool matches(std::string_view name, std::string_view pattern) {
    size_t at = 0, in_pattern = 0;
    size_t star = std::string_view::npos, resume = 0;
    while (at < name.size()) {
        if (in_pattern < pattern.size() && pattern[in_pattern] == any_run) {
            star = in_pattern++;
            resume = at;
        } else if (in_pattern < pattern.size() &&
                   (pattern[in_pattern] == any_one ||
                    path_letter_folded(pattern[in_pattern]) == path_letter_folded(name[at]))) {
            ++in_pattern;
            ++at;
        } else if (star != std::string_view::npos) {
            // The last star takes one more letter and the rest is tried again: for "a*bc" and
            // "abbc", the c fails at the second b, so matching restarts there.
            in_pattern = star + 1;
            at = ++resume;
        } else {
            return false;
        }
    }
    while (in_pattern < pattern.size() && pattern[in_pattern] == any_run) ++in_pattern;
    return in_pattern == pattern.size();
}

}  // namespace

bool file_name_matches(std::string_view name, std::string_view pattern) {
    constexpr std::string_view any_extension = ".*";
    if (matches(name, pattern)) return true;
    return pattern.ends_with(any_extension) && name.find('.') == std::string_view::npos &&
           matches(name, pattern.substr(0, pattern.size() - any_extension.size()));
}

}  // namespace qm
