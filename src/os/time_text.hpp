#pragma once

#include <string>

namespace qm {

/// The local time in 24 characters, always in English: "Wed Jul  5 14:03:09 2000".
std::string OS_time_string_get();

}  // namespace qm
