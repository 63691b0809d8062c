// The work of transpose_rows on one band. Each depth has a readable scalar kernel; 8-bit and 24-bit pixels also have
// vector ones (transpose_avx2.cpp), which give the same bytes and are chosen once for the processor.
#pragma once

#include <algorithm>
#include <span>

#include "image/pixel_row.hpp"
#include "process/geometry/transpose.hpp"

namespace qm {

/// Source rows, and the pieces of the result's rows that their columns become.
struct transposed_band {
    std::span<const uint8_t* const> rows;
    int32_t row_count = 0;
    int32_t width = 0;
    uint8_t* first_target = nullptr;
    ptrdiff_t target_step = 0;

    // Always inlined, as a function that the vector kernels and the scalar ones both compile must not be left to the
    // linker to choose one copy of.
    [[gnu::always_inline]] const uint8_t* row(int32_t i) const { return rows.data()[i]; }
    [[gnu::always_inline]] uint8_t* target(int32_t x) const { return first_target + x * target_step; }
};

// What both the scalar kernels and the vector ones compile has internal linkage, so that each file keeps its own copy:
// the linker could otherwise keep the copy compiled for AVX2 for all callers.
namespace {

/// A band is taken a piece at a time: this many columns of eight rows, down one column of pieces after another. A piece
/// reads few source rows and writes few rows of the result, so that the processor keeps their address translations at
/// hand, and down a column of pieces those rows of the result grow by whole cache lines.
inline constexpr int32_t transposed_piece_width = 64;
inline constexpr int32_t transposed_piece_height = 8;

/// Rows that lie far apart are a pattern that the processor's own prefetching does not follow, so the source bytes of
/// a later piece of the column and the next bytes of the result's rows are asked for ahead of their use.
inline constexpr int32_t source_rows_ahead = 2 * transposed_piece_height;
inline constexpr int32_t target_pixels_ahead = 4 * transposed_piece_height;
inline constexpr uintptr_t cache_line_size = 64;

inline void prefetch_bytes(const uint8_t* first, size_t size) {
    const uintptr_t end = reinterpret_cast<uintptr_t>(first) + size;
    for (uintptr_t line = reinterpret_cast<uintptr_t>(first) & ~(cache_line_size - 1); line < end;
         line += cache_line_size) {
        __builtin_prefetch(reinterpret_cast<const void*>(line));
    }
}

/// Calls `visit(x_begin, x_end, i_begin, i_end)` for each piece of the band.
template <int Bits, class Visit>
void for_each_piece(const transposed_band& band, Visit&& visit) {
    for (int32_t x = 0; x < band.width; x += transposed_piece_width) {
        const int32_t x_end = std::min(band.width, x + transposed_piece_width);
        const auto source_offset = static_cast<size_t>(pixel_bytes(x, Bits));
        const auto source_size = static_cast<size_t>(pixel_bytes(x_end, Bits)) - source_offset;
        for (int32_t i = 0; i < band.row_count; i += transposed_piece_height) {
            const int32_t i_end = std::min(band.row_count, i + transposed_piece_height);
            for (int32_t k = i + source_rows_ahead; k < std::min(band.row_count, i_end + source_rows_ahead); ++k) {
                prefetch_bytes(band.row(k) + source_offset, source_size);
            }
            if (i + target_pixels_ahead < band.row_count) {
                const auto target_offset = static_cast<size_t>(pixel_bytes(i + target_pixels_ahead, Bits));
                for (int32_t t = x; t < x_end; ++t) __builtin_prefetch(band.target(t) + target_offset, 1);
            }
            visit(x, x_end, i, i_end);
        }
    }
}

}  // namespace

/// Columns [x_begin, x_end) of rows [i_begin, i_end), a pixel at a time; for 8-bit and 24-bit pixels. It is compiled
/// with the scalar kernels alone, and the vector ones call that copy for what is left over.
template <int Bits>
void transpose_piece(const transposed_band& band, int32_t x_begin, int32_t x_end, int32_t i_begin, int32_t i_end);

using band_kernel = void (*)(const transposed_band& band);

struct transpose_kernels {
    band_kernel bytes;     // 8-bit pixels
    band_kernel triplets;  // 24-bit pixels
};

/// The scalar kernels, which define the result.
void transpose_bytes(const transposed_band& band);
void transpose_triplets(const transposed_band& band);

/// The same bytes, eight by eight pixels at a time, with AVX2.
void transpose_bytes_avx2(const transposed_band& band);
void transpose_triplets_avx2(const transposed_band& band);

/// The fastest kernels that the processor runs.
const transpose_kernels& fastest_transpose_kernels();

}  // namespace qm
