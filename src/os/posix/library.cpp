/*
 * Opens shared libraries with dlopen, finds symbols in them by name, and cuts the folders off a
 * file name.
 */
#include "os/library.hpp"

#include <dlfcn.h>

namespace qm {

// An empty name would give the program itself.
dynamic_library::dynamic_library(const char* file_name)
    : handle_(*file_name ? dlopen(file_name, RTLD_NOW | RTLD_LOCAL) : nullptr) {}

void dynamic_library::unloader::operator()(void* handle) const { dlclose(handle); }

dynamic_library::any_function dynamic_library::find_any(const char* name) const {
    return reinterpret_cast<any_function>(dlsym(handle_.get(), name));
}

// Without a separator the search gives npos, and npos + 1 wraps to 0, which keeps the whole name.
std::string_view dynamic_library::base_name(std::string_view file_name) {
    return file_name.substr(file_name.find_last_of("/\\") + 1);
}

}  // namespace qm
