/*
 * Fills and copies runs of bits that may start and end inside a byte. Both functions split a run
 * into a partial first byte, whole bytes and a partial last byte. The partial ones go through
 * merge(), which keeps the bits outside its mask, and the whole ones are overwritten.
 */
#include "image/bits.hpp"

#include <algorithm>

namespace qm {
namespace {

/// The bits `first` to `first + count - 1` of one byte.
constexpr uint8_t bit_mask(size_t first, size_t count) {
    // `first` 2 and `count` 3 give 0x3F & ~0x07 = 0x38.
    return static_cast<uint8_t>((0xFFU >> first) & ~(0xFFU >> (first + count)));
}

void merge(uint8_t& target, uint8_t source, uint8_t mask) { target = (target & ~mask) | (source & mask); }

/// Up to 8 bits from any position, moved to the top of a byte.
uint8_t bits_at(const_bytes row, size_t first, size_t count) {
    const size_t shift = first % 8;
    // Read only when the bits reach into it, so a run that ends with the row does not touch the
    // byte after it.
    const uint32_t next = shift + count > 8 ? row[first / 8 + 1] : 0;
    return static_cast<uint8_t>((row[first / 8] << shift) | (next >> (8 - shift)));
}

/// Fills whole bytes from a source that begins `shift` bits (1 to 7) into its first byte and is one byte longer.
void copy_shifted(bytes target, const_bytes source, size_t shift) {
    size_t i = 0;
    for (; i + 8 <= target.size(); i += 8) {
        // Eight bytes shifted left lack their lowest `shift` bits, which come from the ninth.
        store_be<uint64_t>(&target[i], (load_be<uint64_t>(&source[i]) << shift) | (source[i + 8] >> (8 - shift)));
    }
    for (; i < target.size(); ++i) target[i] = bits_at(source, i * 8 + shift, 8);
}

}  // namespace

void bits_fill(bytes row, size_t first, size_t end, bool value) {
    // This also keeps `end - 1` from wrapping when `end` is 0.
    if (first >= end) return;
    const uint8_t pattern = value ? 0xFF : 0;
    const size_t first_byte = first / 8;
    const size_t last_byte = (end - 1) / 8;
    // Within one byte a single mask must respect both ends; the length of the middle part below
    // would wrap.
    if (first_byte == last_byte) return merge(row[first_byte], pattern, bit_mask(first % 8, end - first));

    merge(row[first_byte], pattern, bit_mask(first % 8, 8 - first % 8));
    std::ranges::fill(row.subspan(first_byte + 1, last_byte - first_byte - 1), pattern);
    merge(row[last_byte], pattern, bit_mask(0, end - last_byte * 8));
}

void bits_copy(bytes target, size_t target_first, const_bytes source, size_t source_first, size_t count) {
    const auto advance = [&](size_t bits) {
        target_first += bits;
        source_first += bits;
        count -= bits;
    };
    const auto copy_within_byte = [&](size_t bits) {
        if (bits == 0) return;
        const size_t offset = target_first % 8;
        merge(target[target_first / 8], bits_at(source, source_first, bits) >> offset, bit_mask(offset, bits));
        advance(bits);
    };

    // Brings the target to a byte boundary: offset 3 takes 5 bits, offset 0 none.
    copy_within_byte(std::min(count, (8 - target_first % 8) % 8));
    if (count >= 8) {
        const bytes whole = target.subspan(target_first / 8, count / 8);
        if (source_first % 8 == 0) {
            std::ranges::copy(source.subspan(source_first / 8, whole.size()), whole.begin());
        } else {
            copy_shifted(whole, source.subspan(source_first / 8, whole.size() + 1), source_first % 8);
        }
        advance(whole.size() * 8);
    }
    // Fewer than 8 bits are left here.
    copy_within_byte(count);
}

}  // namespace qm
