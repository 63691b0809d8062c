#include "core/text.hpp"

#include <cmath>
#include <cstdio>

#include "core/arithmetic.hpp"

namespace qm {
namespace {

constexpr std::string_view scheme_end = "://";
constexpr std::string_view hidden = "***";

/// What ends a URL, and what ends the part of it that names the server. Within a longer text a blank or a quote ends
/// both; a text that is one URL ends only where it does, since a password may hold any of them.
struct url_ends {
    std::string_view url;
    std::string_view server;
};
constexpr url_ends ends_in_text{" \t\r\n\"'<>", "/\\?# \t\r\n\"'<>"};
constexpr url_ends ends_of_one_url{"", "/\\?#"};

constexpr bool is_digit(char letter) { return letter >= '0' && letter <= '9'; }

/// The length of the user name and password at the start of `rest`, which follows a scheme; npos when there are none.
size_t credentials_length(std::string_view rest, const url_ends& ends) {
    const std::string_view server = rest.substr(0, rest.find_first_of(ends.server));
    if (const size_t at = server.rfind('@'); at != std::string_view::npos) return at;

    // A password with a slash or a mark in it, left unescaped, ends the server part early: "user:pa/ss@host". A colon
    // followed by anything but a port number tells it from a server whose path holds an "@".
    const size_t colon = server.find(':');
    if (colon == std::string_view::npos) return std::string_view::npos;
    const std::string_view after_colon = server.substr(colon + 1);
    if (!after_colon.empty() && std::ranges::all_of(after_colon, is_digit)) return std::string_view::npos;
    const size_t at = rest.substr(0, rest.find_first_of(ends.url)).rfind('@');
    return at != std::string_view::npos && at >= server.size() ? at : std::string_view::npos;
}

std::string hide_credentials(std::string_view text, const url_ends& ends) {
    std::string shown;
    for (size_t scheme = 0; (scheme = text.find(scheme_end)) != std::string_view::npos;) {
        shown += text.substr(0, scheme + scheme_end.size());
        text.remove_prefix(scheme + scheme_end.size());
        const size_t length = credentials_length(text, ends);
        if (length == std::string_view::npos) continue;
        const size_t colon = text.substr(0, length).find(':');
        if (colon != std::string_view::npos) shown += text.substr(0, colon + 1);
        shown += hidden;
        text.remove_prefix(length);
    }
    shown += text;
    return shown;
}

}  // namespace

bool may_hold_credentials(std::string_view text) {
    const size_t scheme = text.find(scheme_end);
    return scheme != std::string_view::npos && text.find('@', scheme) != std::string_view::npos;
}

std::string without_credentials(std::string_view text) { return hide_credentials(text, ends_in_text); }

std::string url_without_credentials(std::string_view url) { return hide_credentials(url, ends_of_one_url); }

bool extension_list_has(std::string_view list, std::string_view extension) {
    for (size_t bar = 0; (bar = list.find('|')) != std::string_view::npos; list.remove_prefix(bar + 1)) {
        if (list.substr(0, bar) == extension) return true;
    }
    return false;
}

std::string str_real_format(double value, int32_t decimals) {
    double scale = 1;
    for (int32_t i = 0; i < decimals; ++i) scale *= 10;
    const double magnitude = std::abs(value) + 0.5 / scale;
    const int32_t whole = truncated(magnitude);
    const int32_t fraction = truncated(std::min((magnitude - whole) * scale, scale - 1));

    const char* sign = value < 0 && (whole != 0 || fraction != 0) ? "-" : "";
    if (decimals <= 0) return sign + std::to_string(whole);
    char text[32];
    std::snprintf(text, sizeof text, "%s%d.%0*d", sign, whole, std::min(decimals, 9), fraction);
    return text;
}

}  // namespace qm
