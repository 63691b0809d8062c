// PackBits (TIFF 6.0, section 9), which IFF calls ByteRun1: a signed control byte n is followed by n + 1 units to copy
// or, if it is negative, by one unit to repeat 1 - n times.
#pragma once

#include <array>
#include <cstddef>

#include "core/bytes.hpp"
#include "io/buffered.hpp"

namespace qm {

/// Where the formats differ.
struct packbits_options {
    size_t unit_size = 1;            ///< 1 or 2 bytes
    bool minus_128_repeats = false;  ///< 129 times; otherwise that control byte is skipped
    bool carries_over = false;       ///< what passes the end of a row starts the next; otherwise it is dropped
    bool low_bit_first = false;      ///< every byte, control bytes too, holds its bits in reverse order
};

class packbits_decoder {
public:
    explicit packbits_decoder(packbits_options options = {}) : options_(options) {}

    /// Fills a row and consumes its packets, the last one whole. Returns the number of bytes filled, which is short
    /// only if the input has ended; the rest of the row is then left alone.
    size_t decode_row(const_bytes& input, bytes row);
    size_t decode_row(buffered_reader& input, bytes row);

private:
    static constexpr size_t max_unit_size = 2;
    static constexpr size_t max_packet_output = 129 * max_unit_size;
    static constexpr size_t max_packet_size = 1 + 128 * max_unit_size;

    size_t take_carry(bytes row);

    /// Goes on while the row has room and the input more than `reserve` bytes.
    size_t decode_packets(const_bytes& input, size_t reserve, bytes row);

    packbits_options options_;
    std::array<uint8_t, max_packet_output> carry_{};
    size_t carry_size_ = 0;
};

/// Collects the packets of a row. Where they begin and end is for each format to say.
class packbits_packer {
public:
    static constexpr size_t longest_packet = 128;

    /// For rows of up to this many bytes.
    static Result<packbits_packer> create(size_t row_size) {
        packbits_packer packer;
        QM_TRY(packer.coded_.resize(2 * static_cast<int64_t>(row_size)));
        return packer;
    }

    /// Both stand for 1 to 128 bytes.
    void literal(const_bytes data) {
        coded_[size_] = static_cast<uint8_t>(data.size() - 1);
        std::ranges::copy(data, coded_.span().subspan(size_ + 1, data.size()).begin());
        size_ += 1 + data.size();
    }
    void run(uint8_t value, size_t count) {
        coded_[size_++] = static_cast<uint8_t>(1 - count);
        coded_[size_++] = value;
    }

    /// The row, which is good until the next packet. That begins another.
    const_bytes take() { return coded_.span().first(std::exchange(size_, 0)); }

private:
    buffer<uint8_t> coded_;
    size_t size_ = 0;
};

}  // namespace qm
