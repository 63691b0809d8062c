// Where the symbols of a scan go. Each coding pass is written once, for both the counter and the writer.
#pragma once

#include <cstdlib>

#include "codecs/jpeg/frame.hpp"
#include "codecs/jpeg/huffman.hpp"
#include "core/bytes.hpp"
#include "io/buffered.hpp"

namespace qm::jpeg {

/// A signed number as ITU-T T.81 F.1.2.1 codes it: its category, and that many bits.
struct sized_value {
    int size;
    uint32_t bits;
};

/// For a magnitude of 1 or more.
[[gnu::always_inline]] inline sized_value sized_magnitude(uint32_t magnitude, bool is_negative) {
    const int size = 32 - __builtin_clz(magnitude);
    return {size, (magnitude ^ (is_negative ? ~0U : 0U)) & ((1U << size) - 1)};
}

[[gnu::always_inline]] inline sized_value sized(int32_t value) {
    return value == 0 ? sized_value{0, 0} : sized_magnitude(std::abs(value), value < 0);
}

/// Something for each Huffman table that a scan can name, by class and number.
template <class T>
using by_table = std::array<std::array<T, table_count>, 2>;

class symbol_counter {
public:
    static constexpr bool keeps_bits = false;

    symbol_counts& table(table_class kind, int number) { return counts_[kind][number]; }

    void code_unit(auto code) { code(*this); }
    static void symbol(symbol_counts& table, size_t symbol, sized_value = {}) { ++table[symbol]; }
    static void bits(uint32_t, int) {}

    static Status status() { return {}; }

private:
    by_table<symbol_counts> counts_{};
};

/// A place in unstuffed data. It is small enough to live in registers while a block is coded.
class bit_appender {
public:
    explicit bit_appender(uint8_t* next) : next_(next) {}

    uint8_t* next() const { return next_; }
    int held() const { return static_cast<int>(held_); }
    void move_to(uint8_t* next) { next_ = next; }

    [[gnu::always_inline]] void symbol(const huffman_codes& table, size_t symbol, sized_value value = {}) {
        const JPG_huff_code code = table[symbol];
        if constexpr (word_bits >= 64) {
            bits(uint32_t{code.code} << value.size | value.bits, code.length + value.size);
        } else {
            bits(code.code, code.length);
            if (value.size != 0) bits(value.bits, value.size);
        }
    }

    /// From 1 to 24 bits, or to 32 in a 64-bit build. Storing the whole word each time saves asking whether it is full.
    [[gnu::always_inline]] void bits(uint32_t value, int count) {
        word_ = word_ << count | value;
        held_ += count;
        store_be<size_t>(next_, word_ << (word_bits - held_));
        next_ += held_ / 8;
        held_ %= 8;
    }

private:
    static constexpr unsigned word_bits = 8 * sizeof(size_t);

    uint8_t* next_;
    size_t word_ = 0;
    unsigned held_ = 0;
};

/// Writes the entropy-coded data of one scan. Zeros are stuffed a few kilobytes at a time.
class JPG_bit_writer {
public:
    static constexpr bool keeps_bits = true;

    JPG_bit_writer(IO_descriptor& io, const by_table<huffman_codes>& codes)
        : output_(io, std::endian::big), codes_(codes) {}

    [[gnu::always_inline]] const huffman_codes& table(table_class kind, int number) const {
        return codes_[kind][number];
    }

    /// Calls `code(bit_appender&)`, which may add as many bits as the longest block has.
    [[gnu::always_inline]] void code_unit(auto code) {
        if (appender_.next() > data_.data() + chunk_size) [[unlikely]]
            JPG_bits_flush();
        bit_appender appender = appender_;
        code(appender);
        appender_ = appender;
    }

    Status status() const { return output_.status(); }

    /// Fills the last byte with ones and writes all that is left.
    Status finish();

private:
    static constexpr size_t chunk_size = 4096;

    void JPG_bits_flush();

    buffered_writer output_;
    const by_table<huffman_codes>& codes_;
    std::array<uint8_t, chunk_size + coded_block_reach> data_;
    bit_appender appender_{data_.data()};
};

}  // namespace qm::jpeg
