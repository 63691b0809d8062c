/*
 * Answers questions about the process through Windows and its C runtime.
 */
#include "os/process.hpp"

#include <windows.h>

namespace qm {

void* OS_process_handle() { return GetCurrentProcess(); }

std::optional<std::tm> OS_local_time() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    return localtime_s(&local, &now) == 0 ? std::optional(local) : std::nullopt;
}

void OS_debug_print(const char* format, va_list arguments) {
    constexpr size_t formatter_limit = 1024;
    char text[formatter_limit + 1] = "";
    // Takes no buffer size, but stops at 1,024 characters by itself.
    wvsprintfA(text, format, arguments);
    OutputDebugStringA(text);
}

// A va_list here already points to the arguments in a row, so no copy is needed.
void* OS_variadic_arguments(va_list arguments, argument_words& /*room*/) { return arguments; }

}  // namespace qm
