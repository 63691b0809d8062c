// The fields of a file as the caller's tag callbacks see them. Without a callback none of this does anything.
#pragma once

#include <concepts>

#include "core/bytes.hpp"
#include "io/descriptor.hpp"

namespace qm {

template <std::integral T>
inline constexpr uint32_t tag_type_of = sizeof(T) == 1   ? QM_TAG_BYTE
                                        : sizeof(T) == 2 ? QM_TAG_SHORT
                                                         : QM_TAG_LONG;

/// @name Readers
/// @{
inline bool IO_tag_set_exists(const IO_descriptor& io) { return io.tag_set || io.second_tag_set; }

int32_t IO_tag_set(const IO_descriptor& io, uint32_t id, uint32_t type, const void* value, uint32_t size);

inline void IO_tag_set(const IO_descriptor& io, uint32_t id, uint32_t type, const_bytes value) {
    IO_tag_set(io, id, type, value.data(), static_cast<uint32_t>(value.size()));
}

/// The callbacks get the address of a copy.
template <std::integral T>
void IO_tag_number_set(const IO_descriptor& io, uint32_t id, T value) {
    IO_tag_set(io, id, tag_type_of<T>, &value, sizeof value);
}
inline void IO_tag_byte_set(const IO_descriptor& io, uint32_t id, uint8_t value) { IO_tag_number_set(io, id, value); }
inline void IO_tag_word_set(const IO_descriptor& io, uint32_t id, uint16_t value) { IO_tag_number_set(io, id, value); }
inline void IO_tag_dword_set(const IO_descriptor& io, uint32_t id, uint32_t value) { IO_tag_number_set(io, id, value); }
/// @}

/// @name Writers
/// @{
inline bool IO_tag_get_exists(const IO_descriptor& io) { return io.tag_get != nullptr; }

/// Offers a value, which the callback may change along with its type. Non-zero when it says that it did.
int32_t IO_tag_get(const IO_descriptor& io, uint32_t id, uint32_t& type, void* value, uint32_t size);

/// The same for a byte, a 16-bit or a 32-bit number.
template <std::integral T>
int32_t IO_tag_number_get(const IO_descriptor& io, uint32_t id, T& value) {
    uint32_t type = tag_type_of<T>;
    return IO_tag_get(io, id, type, &value, sizeof value);
}

inline bool IO_tag_user_get_exists(const IO_descriptor& io) { return io.user_tag_get || io.second_user_tag_get; }

/// A tag of the caller's own. `value` is the caller's and may be null.
struct user_tag {
    uint32_t id = 0;
    uint32_t type = 0;
    const void* value = nullptr;
    uint32_t size = 0;
};

/// Non-zero while the callbacks deliver another tag. They see what `tag` holds on entry.
int32_t IO_tag_user_get(const IO_descriptor& io, user_tag& tag);
/// @}

}  // namespace qm
