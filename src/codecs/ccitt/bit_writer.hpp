#pragma once

#include <cstddef>
#include <cstdint>

#include "codecs/ccitt/codes.hpp"
#include "core/bytes.hpp"

namespace qm::ccitt {

/// Writes code words into memory that its user has made large enough. It is a plain value, so that a row encoder can
/// keep a copy in registers.
class bit_writer {
public:
    /// Each code word is stored with this many bytes, whatever its length.
    static constexpr size_t overhang = sizeof(size_t);

    /// The byte being filled. All before it are complete.
    uint8_t* position() const { return next_; }

    /// Goes on at another place, taking the bits of the byte being filled along.
    void move_to(uint8_t* position) { next_ = position; }

    /// The bits that the byte being filled still takes: 1 to 8.
    uint32_t free_bits() const { return 8 - count_; }

    /// Takes 1 to 24 bits.
    void put(code_word code) {
        pending_ = (pending_ << code.length) | code.bits;
        count_ += code.length;
        store_be<size_t>(next_, pending_ << (overhang * 8 - count_));
        next_ += count_ / 8;
        count_ %= 8;
    }

    void put_zeros(uint32_t count) { put({0, static_cast<uint8_t>(count)}); }

    void pad_to_byte_boundary() {
        if (count_ > 0) put_zeros(free_bits());
    }

private:
    uint8_t* next_ = nullptr;
    size_t pending_ = 0;  // the latest bit is the lowest
    uint32_t count_ = 0;  // of bits in the byte being filled
};

}  // namespace qm::ccitt
