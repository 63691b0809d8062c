// The frames that stand between a C caller and a worker. None lets an exception cross the boundary.
#pragma once

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>
#include <type_traits>

#include "core/error_stack.hpp"
#include "core/status.hpp"

namespace qm {

/// Runs `body` for its result, or gives `fallback` if it throws. Only the standard containers throw, for lack of
/// memory.
template <class T, std::invocable Body>
T guarded(T fallback, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::exception&) {
        fail(QM_ERR_NO_MEMORY).ignore();
        return fallback;
    }
}

/// Runs a body that returns a Status or nothing, turning an exception into a failure.
template <std::invocable Body>
Status guarded(Body&& body) noexcept {
    return guarded(Status::from_code(QM_ERR_NO_MEMORY), [&]() -> Status {
        if constexpr (std::is_void_v<std::invoke_result_t<Body>>) {
            body();
            return {};
        } else {
            return body();
        }
    });
}

/// For exports that leave earlier records on the stack: runs the body and returns the error count.
template <std::invocable Body>
int32_t unframed(Body&& body) noexcept {
    guarded(body).ignore();
    return iQM_err_error_check();
}

/// The usual frame: clears the stack, runs the body and returns the error count. See image/image.hpp for the forms
/// that take an image.
template <std::invocable Body>
int32_t framed(Body&& body) noexcept {
    iQM_error_clear();
    return unframed(body);
}

/// For exports whose result is 0 or an error code: clears the stack, runs the body and returns its code.
template <std::invocable Body>
int32_t framed_code(Body&& body) noexcept {
    iQM_error_clear();
    return guarded(body).code();
}

/// Reads an input that the caller may leave out.
template <class T>
std::optional<T> read_optional(const T* input) {
    return input ? std::optional<T>(*input) : std::nullopt;
}

/// Writes an output that the caller may leave out.
template <class T, class U>
void write_optional(T* output, const U& value) {
    if (output) *output = static_cast<T>(value);
}

/// Writes an output that the caller must supply.
template <class T, class U>
Status write_required(T* output, const U& value, std::source_location where = std::source_location::current()) {
    write_optional(output, value);
    return require(output, where);
}

/// Copies at most size - 1 characters and a terminator into a caller's buffer, which may be null or without room.
inline void write_text(char* buffer, int64_t size, std::string_view text) {
    if (!buffer || size < 1) return;
    const size_t room = static_cast<size_t>(std::min<uint64_t>(text.size(), size - 1));
    buffer[text.copy(buffer, room)] = '\0';
}

}  // namespace qm
