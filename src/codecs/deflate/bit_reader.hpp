#pragma once

#include "core/bytes.hpp"

namespace qm::deflate {

/// Takes bits from memory, the lowest of each byte first, a register at a time. It checks nothing: its owner keeps it
/// away from the end of the memory.
struct bit_reader {
    using word = size_t;

    /// At least so many bits are held after a refill.
    static constexpr uint32_t refilled_bits = 8 * sizeof(word) - 8;

    const uint8_t* next = nullptr;  ///< the first byte that `count` does not include
    word bits = 0;
    uint32_t count = 0;

    /// The bits of the partly loaded top byte are not counted. The next refill lays the same bits over them.
    void refill() {
        bits |= load_le<word>(next) << count;
        next += sizeof(word) - 1 - count / 8;
        count |= refilled_bits;
    }

    void skip(uint32_t bit_count) {
        bits >>= bit_count;
        count -= bit_count;
    }

    /// Without a refill, for bits that are held.
    uint32_t take(uint32_t bit_count) {
        const auto value = static_cast<uint32_t>(bits & ((1U << bit_count) - 1));
        skip(bit_count);
        return value;
    }

    uint32_t read(uint32_t bit_count) {
        refill();
        return take(bit_count);
    }

    /// The first byte of which no bit has been taken.
    const uint8_t* position() const { return next - count / 8; }

    /// Goes on from there, dropping the rest of the byte before.
    void align() { *this = {position()}; }
};

}  // namespace qm::deflate
