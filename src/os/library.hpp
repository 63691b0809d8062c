#pragma once

#include <memory>
#include <string_view>

namespace qm {

/// A library loaded at run time, until this is destroyed.
class dynamic_library {
public:
    explicit dynamic_library(const char* file_name);

    explicit operator bool() const { return handle_ != nullptr; }

    /// Null when the library has no such function. On Windows `name` may be an ordinal.
    template <class Function>
    Function find(const char* name) const {
        return reinterpret_cast<Function>(find_any(name));
    }

    /// A library's file name without its folders.
    static std::string_view base_name(std::string_view file_name);

private:
    using any_function = void (*)();
    struct unloader {
        void operator()(void* handle) const;
    };

    any_function find_any(const char* name) const;

    std::unique_ptr<void, unloader> handle_;
};

}  // namespace qm
