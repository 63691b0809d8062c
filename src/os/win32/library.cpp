/*
 * Loads DLLs and finds their exported functions by name.
 */
#include "os/library.hpp"

#include <windows.h>

namespace qm {

dynamic_library::dynamic_library(const char* file_name) : handle_(LoadLibraryA(file_name)) {}

void dynamic_library::unloader::operator()(void* handle) const { FreeLibrary(static_cast<HMODULE>(handle)); }

dynamic_library::any_function dynamic_library::find_any(const char* name) const {
    return reinterpret_cast<any_function>(GetProcAddress(static_cast<HMODULE>(handle_.get()), name));
}

// Without a backslash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
std::string_view dynamic_library::base_name(std::string_view file_name) {
    return file_name.substr(file_name.rfind('\\') + 1);
}

}  // namespace qm
