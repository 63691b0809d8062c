#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "codecs/ccitt/byte_source.hpp"
#include "codecs/ccitt/codes.hpp"
#include "core/bytes.hpp"

namespace qm::ccitt {

/// Reads code words, the highest bit of each byte first. It is a plain value, so that a row decoder can keep a copy in
/// registers.
class bit_reader {
public:
    explicit bit_reader(byte_source& source) : source_(&source) {}

    /// Whether something has been asked for that the data no longer held.
    bool has_ended() const { return has_ended_; }

    /// Tops the window up. Reading does that by itself; doing it ahead saves a branch that is hard to predict.
    [[gnu::always_inline]] void refill() {
        if (end_ - next_ < static_cast<ptrdiff_t>(sizeof window_)) [[unlikely]] {
            *this = refilled_bytewise(*this);
            return;
        }
        // The bits of a byte that does not fit yet come again with the next load, to the same place.
        window_ |= load_be<uint64_t>(next_) >> count_;
        next_ += (window_bits - 1 - count_) / 8;
        count_ |= window_bits - 8;
    }

    /// The next 1 to 32 bits without using them up, with zeros behind the end of the data.
    uint32_t peek(uint32_t count) {
        if (count_ < count) refill();
        return top(count);
    }

    /// The value of the next symbol, or Symbol::end_of_data.
    template <class Symbol>
    [[gnu::always_inline]] int32_t read(const decoding_table<Symbol>& table) {
        if (count_ < Symbol::index_bits) [[unlikely]] {
            refill();
            if (count_ < table[top(Symbol::index_bits)].length) {
                count_ %= 8;
                has_ended_ = true;
                return Symbol::end_of_data;
            }
        }
        const Symbol& symbol = table[top(Symbol::index_bits)];
        skip(symbol.length);
        return symbol.value;
    }

    /// Nothing at the end of the data.
    std::optional<bool> read_bit();

    void skip_to_byte_boundary() { skip(count_ % 8); }

    /// Skips everything up to and including the next EOL, of whose zeros some may have been read already.
    bool find_eol(int32_t zeros_read = 0);

private:
    static constexpr uint32_t window_bits = 64;

    /// By value, so that the reader's address never escapes.
    static bit_reader refilled_bytewise(bit_reader reader);

    uint32_t top(uint32_t count) const { return static_cast<uint32_t>(window_ >> (window_bits - count)); }

    void skip(uint32_t count) {
        window_ <<= count;
        count_ -= count;
    }

    uint64_t window_ = 0;  // the next bit is on top
    uint32_t count_ = 0;   // of bits in the window; at most 63
    const uint8_t* next_ = nullptr;
    const uint8_t* end_ = nullptr;
    byte_source* source_;  // null once it is exhausted
    bool has_ended_ = false;
};

}  // namespace qm::ccitt
