// The Huffman-coded differences between an interpolated Photo CD row and the true one.
#pragma once

#include "io/window.hpp"

namespace qm::pcd {

class huffman_table {
public:
    static constexpr int32_t longest_code = 16;

    /// A length of 0 says that no code fits.
    struct entry {
        uint8_t length;
        int8_t value;
    };

    /// Reads the table at a position in the stream, and moves the position past it.
    static Result<huffman_table> read(IO_descriptor& io, int64_t& position);

    entry find(uint32_t next_16_bits) const { return entries_[next_16_bits]; }

private:
    buffer<entry> entries_;
};

/// Each row of residuals begins with a sync of 23 ones and a zero, and a header of 16 bits. Past the end of the file
/// all bits are 0; a row that reaches them warns of the end of the data, and the rows after it get no residuals.
class residual_stream {
public:
    residual_stream(IO_descriptor& io, int64_t position) : window_(io), position_(position) {}

    Status add_to(bytes row, const huffman_table& table);

    /// Moves past the header of the first row of chroma, if there is one.
    bool find_chroma();

private:
    /// Up to 32 bits.
    uint32_t peek(int32_t count) {
        if (count_ < count) refill();
        return static_cast<uint32_t>(bits_ >> (64 - count));
    }
    uint32_t take(int32_t count) {
        const uint32_t value = peek(count);
        bits_ <<= count;
        count_ -= count;
        return value;
    }
    void refill();
    Status skip_row_start();

    stream_window window_;
    int64_t position_;  // of the end of pending_
    const_bytes pending_;
    uint64_t bits_ = 0;  // from the top
    int32_t count_ = 0;
    int64_t padding_ = 0;  // the zeros put in past the end, the last `padding_` of `count_` while they last
    bool has_ended_ = false;
    bool has_run_out_ = false;
};

}  // namespace qm::pcd
