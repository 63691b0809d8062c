/*
 * Turns the local time into a text of fixed width.
 */
#include "os/time_text.hpp"

#include <cstdio>

#include "os/process.hpp"

namespace qm {

std::string OS_time_string_get() {
    // Spelled out here because strftime would take the names from the current locale.
    constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    constexpr int first_year = 1900;

    const std::optional<std::tm> now = OS_local_time();
    // Five spaces pad the 19 letters to the 24 characters of a real time.
    if (!now) return "Time is not defined     ";

    char text[80];
    std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %04d", days[now->tm_wday], months[now->tm_mon],
                  now->tm_mday, now->tm_hour, now->tm_min, now->tm_sec, first_year + now->tm_year);
    return text;
}

}  // namespace qm
