// Failure is a value: fail() pushes a record onto the error stack, and a Status or Result carries its code up.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <source_location>
#include <type_traits>
#include <utility>

#include "quillmark/error_codes.h"

namespace qm {

/// The outcome of a step. A default-made Status is success: `return {};`.
class [[nodiscard]] Status {
public:
    constexpr Status() = default;

    /// Takes over a code without pushing a record: the answer of a callback or a module, which has pushed its own
    /// records if it wanted any. 0 is success.
    static constexpr Status from_code(int32_t code) { return Status(code); }

    constexpr bool ok() const { return code_ == QM_SUCCESS; }
    constexpr bool failed() const { return !ok(); }
    constexpr int32_t code() const { return code_; }

    /// Says that a failure needs no handling here. Its record stays on the stack.
    constexpr void ignore() const {}

    // Shaped like Result, for QM_TRY.
    constexpr Status status() const { return *this; }
    constexpr void value() const {}

private:
    constexpr explicit Status(int32_t code) : code_(code) {}

    int32_t code_ = QM_SUCCESS;
};

/// The first failure of steps that all run whatever the others gave.
struct first_failure {
    Status status;
    void add(Status step) {
        if (status.ok()) status = step;
    }
};

/// A value, or the failure that prevented it.
template <class T>
class [[nodiscard]] Result {
public:
    template <class U = T>
        requires(std::convertible_to<U, T> && !std::same_as<std::remove_cvref_t<U>, Result>)
    constexpr Result(U&& value) : value_(std::in_place, std::forward<U>(value)) {}

    /// `failure` must not be a success.
    constexpr Result(Status failure) : status_(failure) {}

    constexpr bool ok() const { return value_.has_value(); }
    constexpr bool failed() const { return !ok(); }
    constexpr Status status() const { return status_; }

    // NOLINTBEGIN(bugprone-unchecked-optional-access): callers test ok() first, as for std::expected
    constexpr T& value() & { return *value_; }
    constexpr const T& value() const& { return *value_; }
    constexpr T value() && { return std::move(*value_); }
    // NOLINTEND(bugprone-unchecked-optional-access)

private:
    std::optional<T> value_;
    Status status_;
};

/// One of the two integers of an error record. Wider numbers and addresses keep their low 32 bits.
struct error_value {
    template <class T>
        requires(std::integral<T> || std::is_enum_v<T>)
    constexpr error_value(T number) : bits(static_cast<int32_t>(number)) {}
    error_value(const void* address) : bits(static_cast<int32_t>(reinterpret_cast<uintptr_t>(address))) {}

    int32_t bits;
};

/// Pushes an error with the caller's file and line. Without `info` the record gets the text of its code.
[[gnu::cold]] Status fail(int32_t code, error_value first = 0, error_value second = 0, const char* info = nullptr,
                          std::source_location where = std::source_location::current());

/// Pushes a warning, likewise. A warning does not make an operation fail.
[[gnu::cold]] void warn(int32_t code, error_value first = 0, error_value second = 0, const char* info = nullptr,
                        std::source_location where = std::source_location::current());

/// Fails with QM_ERR_POINTER when a pointer that a caller must supply is null.
template <class T>
Status require(T* pointer, std::source_location where = std::source_location::current()) {
    return pointer ? Status() : fail(QM_ERR_POINTER, 0, 0, nullptr, where);
}

}  // namespace qm

/// Evaluates a Status or a Result. Returns from the enclosing function if it failed, and yields its value otherwise.
#define QM_TRY(...) QM_TRY_AS(QM_JOIN(outcome_, __COUNTER__), __VA_ARGS__)

#define QM_TRY_AS(outcome, ...)                                             \
    __extension__({                                                         \
        auto outcome = (__VA_ARGS__);                                       \
        if (__builtin_expect(outcome.failed(), 0)) return outcome.status(); \
        std::move(outcome).value();                                         \
    })
#define QM_JOIN(a, b) QM_JOIN_EXPANDED(a, b)
#define QM_JOIN_EXPANDED(a, b) a##b
