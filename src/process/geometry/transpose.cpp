/*
 * Turns a band of source rows into columns of the result. transpose_rows describes the band by row
 * pointers, a first target address and a signed step, so one set of kernels serves both
 * directions. Source pixel x of row i becomes pixel i of target row x. The depth then picks the
 * way: 1-bit pixels go through 8x8 blocks held in one integer, 8-bit and 24-bit ones through
 * kernels picked once for the processor, and other depths pixel by pixel.
 */
#include "process/geometry/transpose.hpp"

#include "core/arithmetic.hpp"
#include "os/cpu.hpp"
#include "process/geometry/transpose_kernels.hpp"

namespace qm {
namespace {

/// Bit k of byte i changes places with bit i of byte k: ever larger blocks are exchanged across the diagonal.
constexpr uint64_t transposed_8x8(uint64_t bits) {
    // An exchange by XOR: the mask marks the lower bit of each pair, and flipping both bits where
    // they differ swaps them. At distance 7, bit 1 of byte 0 (place 1) trades with bit 0 of byte 1
    // (place 8).
    const auto exchange = [&](uint64_t mask, int32_t distance) {
        const uint64_t difference = (bits ^ (bits >> distance)) & mask;
        bits ^= difference ^ (difference << distance);
    };
    exchange(0x00AA'00AA'00AA'00AA, 7);
    exchange(0x0000'CCCC'0000'CCCC, 14);
    exchange(0x0000'0000'F0F0'F0F0, 28);
    return bits;
}

void transpose_bits(const transposed_band& part) {
    for (int32_t column = 0; column < divide_rounding_up(part.width, 8); ++column) {
        // The last byte of a row may be partly filled: with a width of 10, column 1 holds pixels 8
        // and 9 only, and writing all eight would run past the target rows.
        const int32_t columns_here = std::min(part.width - column * 8, 8);
        for (int32_t first = 0; first < part.row_count; first += 8) {
            uint64_t block = 0;
            for (int32_t i = 0; i < std::min(part.row_count - first, 8); ++i) {
                // The first row goes into the top byte and pixel 0 is its top bit, so the turned
                // block can be read out in the same order. Rows missing at the end of the band
                // stay zero.
                block |= uint64_t{part.row(first + i)[column]} << (56 - 8 * i);
            }
            block = transposed_8x8(block);
            for (int32_t i = 0; i < columns_here; ++i) {
                part.target(column * 8 + i)[first / 8] = static_cast<uint8_t>(block >> (56 - 8 * i));
            }
        }
    }
}

}  // namespace

template <int Bits>
void transpose_piece(const transposed_band& band, int32_t x_begin, int32_t x_end, int32_t i_begin, int32_t i_end) {
    const auto source_size = static_cast<size_t>(pixel_bytes(band.width, Bits));
    const auto target_size = static_cast<size_t>(pixel_bytes(band.row_count, Bits));
    for (int32_t i = i_begin; i < i_end; ++i) {
        const const_pixel_row<Bits> row({band.row(i), source_size});
        // Each x lands in another target row, so the target view is made anew for every pixel.
        for (int32_t x = x_begin; x < x_end; ++x) pixel_row<Bits>({band.target(x), target_size}).set(i, row.get(x));
    }
}

// The vector kernels see only the declaration and link against these two; another vector depth
// would need its own line here.
template void transpose_piece<8>(const transposed_band&, int32_t, int32_t, int32_t, int32_t);
template void transpose_piece<24>(const transposed_band&, int32_t, int32_t, int32_t, int32_t);

namespace {

template <int Bits>
void transpose_pixels(const transposed_band& band) {
    for_each_piece<Bits>(band, [&](int32_t x_begin, int32_t x_end, int32_t i_begin, int32_t i_end) {
        transpose_piece<Bits>(band, x_begin, x_end, i_begin, i_end);
    });
}

}  // namespace

void transpose_bytes(const transposed_band& band) { transpose_pixels<8>(band); }

void transpose_triplets(const transposed_band& band) { transpose_pixels<24>(band); }

const transpose_kernels& fastest_transpose_kernels() {
    static constexpr transpose_kernels scalar{transpose_bytes, transpose_triplets};
    static constexpr transpose_kernels avx2{transpose_bytes_avx2, transpose_triplets_avx2};
    // Initialised on the first call, so the processor is asked once; both tables are static, which
    // keeps the returned reference valid.
    static const transpose_kernels& chosen = OS_cpu_has_avx2() ? avx2 : scalar;
    return chosen;
}

void transpose_rows(std::span<const uint8_t* const> rows, const bitmap_view& result, int32_t first, bool runs_upward) {
    if (result.is_empty()) return;
    const auto stride = static_cast<ptrdiff_t>(result.stride());
    // Going down the result means going back in memory: row(0) is left by -stride, stored_row(0)
    // by +stride.
    const bytes first_row = runs_upward ? result.stored_row(0) : result.row(0);
    // The result's height is the source's width. For 24-bit pixels, a `first` of 256 moves the
    // target 768 bytes along each row.
    const transposed_band band{.rows = rows,
                               .row_count = static_cast<int32_t>(rows.size()),
                               .width = result.height(),
                               .first_target = &first_row[static_cast<size_t>(pixel_bytes(first, result.bits()))],
                               .target_step = runs_upward ? stride : -stride};
    with_depth(result.bits(), [&]<int Bits>() {
        if constexpr (Bits == 1) {
            transpose_bits(band);
        } else if constexpr (Bits == 8) {
            fastest_transpose_kernels().bytes(band);
        } else if constexpr (Bits == 24) {
            fastest_transpose_kernels().triplets(band);
        } else {
            transpose_pixels<Bits>(band);
        }
    });
}

}  // namespace qm
