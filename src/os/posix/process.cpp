#include "os/process.hpp"

#include <cstdio>

namespace qm {

void* OS_process_handle() { return nullptr; }

std::optional<std::tm> OS_local_time() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    return localtime_r(&now, &local) ? std::optional(local) : std::nullopt;
}

void OS_debug_print(const char* format, va_list arguments) {
    char text[1024] = "";
    std::vsnprintf(text, sizeof text, format, arguments);
    std::fputs(text, stderr);
}

// Nobody knows how many arguments there are, so the last words are whatever follows them on the caller's stack.
[[gnu::no_sanitize_address]] void* OS_variadic_arguments(va_list arguments, argument_words& room) {
    for (intptr_t& word : room) word = va_arg(arguments, intptr_t);
    return room.data();
}

}  // namespace qm
