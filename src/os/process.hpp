#pragma once

#include <array>
#include <cstdarg>
#include <cstdint>
#include <ctime>
#include <optional>

namespace qm {

/// The system's handle for the calling process; null where there is none.
void* OS_process_handle();

std::optional<std::tm> OS_local_time();

/// Formats a line for the debugger.
void OS_debug_print(const char* format, va_list arguments);

/// Room for variadic arguments where the calling convention does not lay them out in a row.
using argument_words = std::array<intptr_t, 16>;

/// The address of the remaining arguments as consecutive words, which may be copies in `room`.
void* OS_variadic_arguments(va_list arguments, argument_words& room);

}  // namespace qm
