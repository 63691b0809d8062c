/*
 * Moves pixel values and row segments between a bitmap and byte buffers, either unpacked, with
 * whole bytes for each pixel, or packed as stored. The functions that read a bitmap branch on
 * has_runs() first and take run rows from their lists of change columns; those that write go
 * straight to packed rows. The two runs_row functions instead fill a builder, whose changes the
 * caller can then store. No state is kept between calls.
 */
#include "process/access/segments.hpp"

#include <algorithm>
#include <cstring>

#include "image/bits.hpp"

namespace qm {

uint32_t pixel_value_of(const uint8_t* unpacked, int32_t bits) {
    // memcpy fills the low bytes on a little-endian machine, and the zeros complete the value. The
    // 24-bit bytes 0x10, 0x20, 0x30 give 0x302010.
    uint32_t value = 0;
    std::memcpy(&value, unpacked, unpacked_pixel_size(bits));
    return value;
}

void pixel_value_store(uint32_t value, int32_t bits, uint8_t* unpacked) {
    std::memcpy(unpacked, &value, unpacked_pixel_size(bits));
}

uint32_t DIB_pixel_get(const bitmap& pixels, int32_t x, int32_t y) {
    if (pixels.has_runs()) return pixels.runs(y).pixel(x);
    return with_depth(pixels.bits(), [&]<int Bits>() { return pixel_row<Bits>(pixels.row(y)).get(x); });
}

void DIB_pixel_set(const bitmap_view& pixels, int32_t x, int32_t y, uint32_t value) {
    with_depth(pixels.bits(), [&]<int Bits>() { pixel_row<Bits>(pixels.row(y)).set(x, value); });
}

void DIB_row_segment_get(const bitmap& pixels, const row_segment& segment, bytes unpacked) {
    // The unpack helpers get no count, so the length of this span tells them how many pixels to
    // move.
    unpacked = unpacked.first(unpacked_size(segment.count, pixels.bits()));
    if (pixels.has_runs()) {
        for_each_run_in(pixels, segment, [&](int32_t first, int32_t end, bool bit) {
            std::ranges::fill(unpacked.subspan(first, end - first), uint8_t{bit});
        });
    } else if (pixels.bits() == 1) {
        unpack_indices<1>(pixels.row(segment.row), segment.column, unpacked);
    } else if (pixels.bits() == 4) {
        unpack_indices<4>(pixels.row(segment.row), segment.column, unpacked);
    } else {
        std::ranges::copy(segment_bytes(pixels, segment), unpacked.begin());
    }
}

void DIB_row_segment_set(const bitmap_view& pixels, const row_segment& segment, const_bytes unpacked) {
    unpacked = unpacked.first(unpacked_size(segment.count, pixels.bits()));
    if (pixels.bits() == 1) {
        pack_indices<1>(unpacked, pixels.row(segment.row), segment.column);
    } else if (pixels.bits() == 4) {
        pack_indices<4>(unpacked, pixels.row(segment.row), segment.column);
    } else {
        std::ranges::copy(unpacked, segment_bytes(pixels, segment).begin());
    }
}

void DIB_row_segment_get_packed(const bitmap& pixels, const row_segment& segment, bytes packed) {
    packed = packed.first(static_cast<size_t>(pixel_bytes(segment.count, pixels.bits())));
    // An empty span has no last byte, so back() below must not be reached.
    if (packed.empty()) return;
    if (pixels.has_runs()) {
        // With all bits cleared only the runs of ones need drawing, and the unused end of the last
        // byte is 0 as well.
        std::ranges::fill(packed, 0);
        for_each_run_in(pixels, segment, [&](int32_t first, int32_t end, bool bit) {
            if (bit) bits_fill(packed, first, end, true);
        });
    } else {
        // pixels_copy leaves bits outside the segment alone, so this must come before it. Three
        // 4-bit pixels fill one byte and half of the next.
        packed.back() = 0;
        pixels_copy(packed, 0, pixels.row(segment.row), segment.column, segment.count, pixels.bits());
    }
}

void DIB_row_segment_set_packed(const bitmap_view& pixels, const row_segment& segment, const_bytes packed) {
    pixels_copy(pixels.row(segment.row), segment.column, packed, 0, segment.count, pixels.bits());
}

void pixels_copy(bytes target, size_t target_first, const_bytes source, size_t source_first, size_t count,
                 int32_t bits) {
    if (bits >= 8) {
        const size_t size = bits / 8;
        std::ranges::copy(source.subspan(source_first * size, count * size),
                          target.subspan(target_first * size, count * size).begin());
        return;
    }

    // Bit positions in a long 4-bit row would not fit a 32-bit size_t, so whole bytes are skipped and copied in pieces.
    constexpr size_t longest_piece = size_t{1} << 28;
    const size_t per_byte = 8 / bits;
    for (size_t done = 0; done < count; done += longest_piece) {
        // At 4 bits, pixel 5 lies in byte 2 from bit 4 on. A full piece is a whole number of
        // bytes, so the bit offset stays the same from piece to piece.
        const size_t to = target_first + done;
        const size_t from = source_first + done;
        bits_copy(target.subspan(to / per_byte), to % per_byte * bits, source.subspan(from / per_byte),
                  from % per_byte * bits, std::min(count - done, longest_piece) * bits);
    }
}

void DIB_row_segment_fill(const bitmap_view& pixels, const row_segment& segment, uint32_t value) {
    // A negative count would become a huge size_t in the sum below.
    if (segment.count < 1) return;
    const size_t first = segment.column;
    const size_t end = first + segment.count;
    const bytes row = pixels.row(segment.row);
    if (pixels.bits() == 1) return bits_fill(row, first, end, value & 1);
    with_depth(pixels.bits(), [&]<int Bits>() {
        const pixel_row<Bits> target(row);
        for (size_t x = first; x < end; ++x) target.set(x, value);
    });
}

void runs_row_from_bytes(const_bytes unpacked, runs_builder& builder) {
    const const_bytes row = unpacked.first(builder.width());
    builder.clear();
    // A row starts as ones, so the first change is at the first 0. The bytes 1 1 0 0 1 give
    // changes at 2 and 4, and a row that begins with 0 has a change at column 0.
    uint8_t run_ender = 0;
    for (auto at = std::ranges::find(row, run_ender); at != row.end(); at = std::find(at, row.end(), run_ender)) {
        builder.flip_from(static_cast<int32_t>(at - row.begin()));
        run_ender ^= 1;
    }
}

void runs_row_from_bitmap(const bitmap& pixels, int32_t y, runs_builder& builder) {
    if (!pixels.has_runs()) return builder.assign_bits(pixels.row(y));
    // The flips build on what the builder holds, so its old row has to go first.
    builder.clear();
    for (const int32_t column : pixels.runs(y).changes()) builder.flip_from(column);
}

}  // namespace qm
