#include "core/text.hpp"

#include <cmath>
#include <cstdio>

#include "core/arithmetic.hpp"

namespace qm {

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
