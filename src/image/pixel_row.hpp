// One packed row seen as pixels, with the depth fixed at compile time.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/bytes.hpp"

namespace qm {

/// A pixel's value is its index, or its bytes as a little-endian number: 0xRRGGBB at 24 bits. Columns are not checked.
template <int Bits, class Byte = uint8_t>
class pixel_row {
public:
    explicit pixel_row(std::span<Byte> row) : bytes_(row.data()) {}

    uint32_t get(size_t x) const {
        if constexpr (Bits < 8) {
            return (bytes_[x / per_byte] >> shift(x)) & mask;
        } else if constexpr (Bits == 24) {
            return load_le<uint16_t>(bytes_ + x * 3) | (uint32_t{bytes_[x * 3 + 2]} << 16);
        } else {
            uint32_t value = 0;
            std::memcpy(&value, bytes_ + x * (Bits / 8), Bits / 8);
            return value;
        }
    }

    /// Stores the low Bits bits of the value.
    void set(size_t x, uint32_t value) const {
        if constexpr (Bits < 8) {
            Byte& target = bytes_[x / per_byte];
            target = static_cast<uint8_t>((target & ~(mask << shift(x))) | ((value & mask) << shift(x)));
        } else {
            std::memcpy(bytes_ + x * (Bits / 8), &value, Bits / 8);
        }
    }

private:
    static constexpr size_t per_byte = Bits < 8 ? 8 / Bits : 1;
    static constexpr uint32_t mask = Bits < 8 ? (1U << (Bits % 8)) - 1 : 0;
    static constexpr size_t shift(size_t x) { return (per_byte - 1 - x % per_byte) * Bits; }

    Byte* bytes_;
};

template <int Bits>
using const_pixel_row = pixel_row<Bits, const uint8_t>;

/// Runs `body.operator()<Bits>()` for the depth of a bitmap:
///
///     with_depth(bitmap.bits(), [&]<int Bits>() { pixel_row<Bits>(bitmap.row(y)).set(x, value); });
template <class Body>
decltype(auto) with_depth(int32_t bits, Body&& body) {
    switch (bits) {
        case 1: return body.template operator()<1>();
        case 4: return body.template operator()<4>();
        case 8: return body.template operator()<8>();
        case 16: return body.template operator()<16>();
        case 24: return body.template operator()<24>();
        default: return body.template operator()<32>();
    }
}

/// The bytes of a pixel in unpacked form, where even a bit takes a whole byte.
constexpr int32_t unpacked_pixel_size(int32_t bits) { return (bits + 7) / 8; }

/// Multiplying by this moves the eight bits of a byte to eight bytes, and back.
inline constexpr uint64_t bit_spreader = 0x8040'2010'0804'0201;
inline constexpr uint64_t low_bit_of_each_byte = 0x0101'0101'0101'0101;

/// Spreads the indices from column `first` on to a byte each, filling `indices`.
template <int Bits>
void unpack_indices(const_bytes row, size_t first, bytes indices) {
    const const_pixel_row<Bits> pixels(row);
    size_t i = 0;
    if constexpr (Bits == 1) {
        for (; i < indices.size() && (first + i) % 8 != 0; ++i)
            indices[i] = static_cast<uint8_t>(pixels.get(first + i));
        for (; i + 8 <= indices.size(); i += 8) {
            store_le<uint64_t>(&indices[i], ((row[(first + i) / 8] * bit_spreader) >> 7) & low_bit_of_each_byte);
        }
    }
    for (; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(pixels.get(first + i));
}

/// Stores one index per byte into the columns from `first` on, and changes no other pixel.
template <int Bits>
void pack_indices(const_bytes indices, bytes row, size_t first) {
    const pixel_row<Bits> pixels(row);
    size_t i = 0;
    if constexpr (Bits == 1) {
        for (; i < indices.size() && (first + i) % 8 != 0; ++i) pixels.set(first + i, indices[i]);
        for (; i + 8 <= indices.size(); i += 8) {
            const uint64_t eight = load_le<uint64_t>(&indices[i]) & low_bit_of_each_byte;
            row[(first + i) / 8] = static_cast<uint8_t>((eight * bit_spreader) >> 56);
        }
    }
    for (; i < indices.size(); ++i) pixels.set(first + i, indices[i]);
}

}  // namespace qm
