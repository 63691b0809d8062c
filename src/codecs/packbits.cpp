#include "codecs/packbits.hpp"

#include <algorithm>
#include <cstring>

#include "image/bits.hpp"

namespace qm {
namespace {

/// Writes the bytes from `offset` on of what a packet stands for: its operand, once or over and over.
void expand(const_bytes operand, bool repeats, size_t offset, bytes target) {
    if (!repeats) {
        std::ranges::copy(operand.subspan(offset, target.size()), target.begin());
    } else if (operand.size() == 1) {
        std::ranges::fill(target, operand[0]);
    } else {
        for (uint8_t& byte : target) byte = operand[offset++ % 2];
    }
}

}  // namespace

size_t packbits_decoder::take_carry(bytes row) {
    const size_t count = std::min(carry_size_, row.size());
    std::copy_n(carry_.begin(), count, row.begin());
    carry_size_ -= count;
    std::memmove(carry_.data(), carry_.data() + count, carry_size_);
    return count;
}

size_t packbits_decoder::decode_packets(const_bytes& input, size_t reserve, bytes row) {
    const size_t unit = options_.unit_size;
    const_bytes rest = input;
    size_t filled = 0;
    while (filled < row.size() && rest.size() > reserve) {
        const auto control = static_cast<int8_t>(options_.low_bit_first ? reversed_bits[rest[0]] : rest[0]);
        rest = rest.subspan(1);
        if (control == INT8_MIN && !options_.minus_128_repeats) continue;

        const bool repeats = control < 0;
        const const_bytes operand = rest.first(std::min(rest.size(), repeats ? unit : (control + 1) * unit));
        rest = rest.subspan(operand.size());
        if (repeats && operand.size() < unit) break;

        const size_t size = repeats ? (1 - control) * unit : operand.size();
        const size_t fitting = std::min(size, row.size() - filled);
        expand(operand, repeats, 0, row.subspan(filled, fitting));
        filled += fitting;
        if (fitting < size && options_.carries_over) {
            carry_size_ = size - fitting;
            expand(operand, repeats, fitting, bytes(carry_).first(carry_size_));
            if (options_.low_bit_first) reverse_bits_of_each(bytes(carry_).first(carry_size_));
        }
    }
    if (options_.low_bit_first) reverse_bits_of_each(row.first(filled));
    input = rest;
    return filled;
}

size_t packbits_decoder::decode_row(const_bytes& input, bytes row) {
    const size_t carried = take_carry(row);
    return carried + decode_packets(input, 0, row.subspan(carried));
}

size_t packbits_decoder::decode_row(buffered_reader& input, bytes row) {
    size_t filled = take_carry(row);
    while (filled < row.size()) {
        const const_bytes window = input.window(max_packet_size);
        if (window.empty()) break;

        // Unless the data ends here, a packet that the window may cut short waits for the next window.
        const size_t reserve = window.size() < max_packet_size ? 0 : max_packet_size - 1;
        const_bytes rest = window;
        filled += decode_packets(rest, reserve, row.subspan(filled));
        input.skip(rest.data() - window.data());
    }
    return filled;
}

}  // namespace qm
