/*
 * Reverses a packed row by way of a buffer of its own: load() fills it from a row, backwards, and
 * store() writes it to the same row or another. A load must come before a store, and both rows
 * need room for the width given to create().
 */
#pragma once

#include <bit>
#include <ranges>

#include "core/buffer.hpp"
#include "image/bits.hpp"
#include "image/pixel_row.hpp"
#include "process/access/segments.hpp"

namespace qm {

/// Holds one packed row from right to left.
class mirrored_row {
public:
    static Result<mirrored_row> create(int32_t width, int32_t bits, int32_t error = QM_ERR_NO_MEMORY) {
        const auto size = static_cast<int64_t>(pixel_bytes(width, bits));
        return mirrored_row(QM_TRY(buffer<uint8_t>::create(size, error)), width, bits);
    }

    void load(const_bytes row) {
        // Cuts off the padding bytes at the end, which would otherwise come first.
        row = row.first(reversed_.size());
        const auto backwards = row | std::views::reverse;
        if (bits_ == 1) {
            std::ranges::transform(backwards, reversed_.begin(), [](uint8_t eight) { return reversed_bits[eight]; });
        } else if (bits_ == 4) {
            // Reversing the bytes leaves the two pixels within a byte in their old order, so the
            // halves are swapped.
            std::ranges::transform(backwards, reversed_.begin(), [](uint8_t two) { return std::rotl(two, 4); });
        } else {
            with_depth(bits_, [&, width = width_]<int Bits>() {
                const const_pixel_row<Bits> source(row);
                const pixel_row<Bits> target(reversed_.span());
                for (size_t x = 0; x < width; ++x) target.set(x, source.get(width - 1 - x));
            });
        }
    }

    /// The padding of the row stays as it is.
    void store(bytes row) const {
        // What padded the last byte now stands in front.
        const size_t padding = bits_ < 8 ? reversed_.size() * (8 / bits_) - width_ : 0;
        // Thirteen 1-bit pixels fill two bytes, so the copy starts at 16 - 13 = 3.
        pixels_copy(row, 0, reversed_, padding, width_, bits_);
    }

private:
    mirrored_row(buffer<uint8_t> room, int32_t width, int32_t bits)
        : reversed_(std::move(room)), width_(width), bits_(bits) {}

    buffer<uint8_t> reversed_;
    size_t width_;
    int32_t bits_;
};

}  // namespace qm
