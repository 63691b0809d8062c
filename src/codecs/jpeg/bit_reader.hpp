// Reads the entropy-coded data of a scan. The stuffed zeros are taken out a few kilobytes ahead, so decoding a symbol
// never has to look for them, for a marker or for the end of the data. Past the end it reads zero bits.
#pragma once

#include "codecs/jpeg/huffman.hpp"
#include "core/bytes.hpp"
#include "io/buffered.hpp"

namespace qm::jpeg {

/// A symbol's halves, and the signed number in the `size` bits that follow it (ITU-T T.81 F.2.2.1).
struct coded_value {
    int run;
    int size;
    int32_t value;
};

/// A place in unstuffed data. It is small enough to live in registers while a block is decoded.
class bit_cursor {
public:
    /// The most bits that one step can take.
    static constexpr int max_step = 25;

    bit_cursor(const uint8_t* data, size_t position) : data_(data), position_(position), window_(load_window()) {}

    size_t position() const { return position_; }

    /// From 0 to max_step bits.
    [[gnu::always_inline]] uint32_t read(int count) {
        const uint32_t bits = high_bits(top_word(window_), count);
        skip(count);
        return bits;
    }

    /// Takes a symbol whose value is joined to it. Where there is none, the entry's total length is 0 and no bits are
    /// taken, and decode() takes the symbol.
    [[gnu::always_inline]] JPG_huff_table::joined_entry decode_joined(const JPG_huff_table& table) {
        const JPG_huff_table::joined_entry entry =
            table.joined_code(window_ >> (window_bits - JPG_huff_table::lookup_bits));
        skip(entry.total_length);
        return entry;
    }

    /// The symbols of an AC table's paired entry, whose bits the caller then skips: as many as it uses.
    [[gnu::always_inline]] JPG_huff_table::paired_entry peek_paired(const JPG_huff_table& table) const {
        return table.paired_code(window_ >> (window_bits - JPG_huff_table::lookup_bits));
    }

    [[gnu::always_inline]] void skip(int count) {
        if constexpr (window_bits - 7 >= 2 * max_step) {
            // A wide window can be loaded from the old position, before the count is known, and then takes one shift
            // for both.
            window_ = load_be<size_t>(data_ + position_ / 8) << (position_ % 8 + count);
            position_ += count;
        } else {
            position_ += count;
            window_ = load_window();
        }
    }

    [[gnu::always_inline]] coded_value decode(const JPG_huff_table& table) {
        JPG_huff_table::entry entry = table.short_code(window_ >> (window_bits - JPG_huff_table::lookup_bits));
        if (entry.total_length == 0) [[unlikely]] {
            entry = table.long_code(high_bits(top_word(window_), max_code_length));
            skip(entry.code_length);
            entry.total_length = entry.size;
            entry.code_length = 0;
        }
        const uint32_t bits = top_word(window_ << entry.code_length);
        skip(entry.total_length);

        // A leading 0 marks a negative number, whose magnitude is inverted.
        const uint32_t sign = (bits >> 31) - 1;
        return {entry.run, entry.size, static_cast<int32_t>((high_bits(bits ^ sign, entry.size) ^ sign) - sign)};
    }

private:
    static constexpr int window_bits = 8 * sizeof(size_t);

    static uint32_t top_word(size_t window) { return static_cast<uint32_t>(window >> (window_bits - 32)); }
    static uint32_t high_bits(uint32_t word, int count) { return word >> 1 >> (31 - count); }

    [[gnu::always_inline]] size_t load_window() const {
        return load_be<size_t>(data_ + position_ / 8) << position_ % 8;
    }

    const uint8_t* data_;
    size_t position_;
    size_t window_;  ///< the next bits, max_step at least, from the top down
};

/// A restart marker that decoding went on after.
struct restart_marker {
    /// Beyond the first place, data that the decoder had not reached were passed over: those of a damaged interval, or
    /// of the intervals whose markers were lost.
    enum class place { where_due, a_few_bytes_on, further_on };

    int number = 0;  ///< 0 to 7
    place found = place::where_due;
    bool was_short = false;  ///< the data before it ended while the decoder still read them
};

class bit_reader {
public:
    /// Starts at the input's position. The input is never moved past a marker, other than by restart().
    explicit bit_reader(buffered_reader& input) : input_(input) { start_segment(); }

    /// Calls `decode(bit_cursor&)`, which may take as many bits as the longest block has.
    [[gnu::always_inline]] void decode_unit(auto decode) {
        if (position_ > refill_position_) [[unlikely]]
            refill();
        bit_cursor cursor(data_.data(), position_);
        decode(cursor);
        position_ = cursor.position();
    }

    /// Goes on after a restart marker, whatever its number, if there is one here or a few bytes ahead. With
    /// `may_search` also after the next one further on, where the scan has one, passing over the data before it.
    std::optional<restart_marker> restart(bool may_search);

    /// Whether nothing is left before the next marker but the 1-bits that fill a byte.
    bool is_at_marker() const;

    /// Whether more bits were taken than there were.
    bool has_overrun() const { return has_overrun_ || position_ > size_ * 8; }

    /// Whether restart() may find a marker. Once the data have overrun, the answer changes only when a search finds
    /// none.
    bool has_restart_ahead(bool may_search) {
        return restart_offset().has_value() || (may_search && !has_searched_in_vain_);
    }

    /// What each unit reads once the data have overrun: zero bits, as many as a block can take.
    static bit_cursor past_end();

private:
    static constexpr size_t chunk_size = 8192;

    /// Of the restart marker that restart() goes on after, from the input's position.
    std::optional<size_t> restart_offset();

    /// Moves the input past the next restart marker of the scan and returns its number. Without one, the input
    /// stays where it is.
    std::optional<int> pass_to_restart();

    void start_segment();
    void refill();
    void unstuff();

    buffered_reader& input_;
    std::array<uint8_t, chunk_size + coded_block_reach> data_;
    size_t size_ = 0;
    size_t position_ = 0;         ///< in bits
    size_t refill_position_ = 0;  ///< up to here, a unit finds all its bits in data_
    bool has_ended_ = false;
    bool has_overrun_ = false;
    bool has_searched_in_vain_ = false;  ///< no restart marker lies ahead, as the scan ends first
};

}  // namespace qm::jpeg
