// Numbers in bytes: unaligned loads and stores in either byte order, and a reader that cannot leave its span.
#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace qm {

static_assert(std::endian::native == std::endian::little, "bitmap blocks are used in place");

using bytes = std::span<uint8_t>;
using const_bytes = std::span<const uint8_t>;

template <std::integral T>
constexpr T byte_swapped(T value) {
    const auto bits = static_cast<std::make_unsigned_t<T>>(value);
    if constexpr (sizeof(T) == 2) return static_cast<T>(__builtin_bswap16(bits));
    if constexpr (sizeof(T) == 4) return static_cast<T>(__builtin_bswap32(bits));
    if constexpr (sizeof(T) == 8) return static_cast<T>(__builtin_bswap64(bits));
    return value;
}

template <std::integral T>
T load(const void* source, std::endian order) {
    T value;
    std::memcpy(&value, source, sizeof value);
    return order == std::endian::native ? value : byte_swapped(value);
}

template <std::integral T>
void store(void* target, std::type_identity_t<T> value, std::endian order) {
    if (order != std::endian::native) value = byte_swapped(value);
    std::memcpy(target, &value, sizeof value);
}

template <std::integral T>
T load_le(const void* source) {
    return load<T>(source, std::endian::little);
}

template <std::integral T>
T load_be(const void* source) {
    return load<T>(source, std::endian::big);
}

template <std::integral T>
void store_le(void* target, std::type_identity_t<T> value) {
    store<T>(target, value, std::endian::little);
}

template <std::integral T>
void store_be(void* target, std::type_identity_t<T> value) {
    store<T>(target, value, std::endian::big);
}

/// Reads fields from bytes that came from outside. Past the end it yields zeros and remembers the overrun, so a whole
/// header can be read and then checked once.
class byte_reader {
public:
    byte_reader(const_bytes data, std::endian order) : rest_(data), order_(order) {}

    template <std::integral T>
    T read() {
        const const_bytes field = take(sizeof(T));
        return field.empty() ? T{0} : load<T>(field.data(), order_);
    }

    /// The next `count` bytes, or none if there are fewer.
    const_bytes take(uint64_t count) {
        if (count > rest_.size()) {
            overran_ = true;
            rest_ = {};
            return {};
        }
        const const_bytes taken = rest_.first(static_cast<size_t>(count));
        rest_ = rest_.subspan(taken.size());
        return taken;
    }

    void skip(uint64_t count) { take(count); }

    const_bytes rest() const { return rest_; }
    bool overran() const { return overran_; }

private:
    const_bytes rest_;
    std::endian order_;
    bool overran_ = false;
};

}  // namespace qm
