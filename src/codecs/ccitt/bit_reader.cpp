/*
 * Refills the bit window across the blocks of a byte source, and reads single bits and finds EOLs
 * through it. refill() comes here when fewer than eight bytes of the current block are left.
 */
#include "codecs/ccitt/bit_reader.hpp"

#include <algorithm>
#include <bit>

namespace qm::ccitt {

bit_reader bit_reader::refilled_bytewise(bit_reader reader) {
    while (reader.count_ < window_bits - 8 && reader.source_) {
        if (reader.next_ != reader.end_) {
            reader.count_ += 8;
            // The raised count puts the byte right below the bits held: with 10 held it becomes
            // 18, and the shift is 46.
            reader.window_ |= uint64_t{*reader.next_++} << (window_bits - reader.count_);
        } else if (const const_bytes more = reader.source_->next(); !more.empty()) {
            reader.next_ = more.data();
            reader.end_ = more.data() + more.size();
        } else {
            reader.source_ = nullptr;
        }
    }
    return reader;
}

std::optional<bool> bit_reader::read_bit() {
    const bool bit = peek(1) != 0;
    if (count_ == 0) return std::nullopt;
    skip(1);
    return bit;
}

bool bit_reader::find_eol(int32_t zeros_read) {
    for (refill(); count_ > 0; refill()) {
        const uint32_t zeros = std::min<uint32_t>(std::countl_zero(window_), count_);
        // The cap keeps a long run of zeros from overflowing and still lets it match below.
        zeros_read = std::min(zeros_read + static_cast<int32_t>(zeros), eol_zeros);
        skip(zeros);
        if (count_ == 0) continue;

        skip(1);
        if (zeros_read == eol_zeros) return true;
        zeros_read = 0;
    }
    has_ended_ = true;
    return false;
}

}  // namespace qm::ccitt
