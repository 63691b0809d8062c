#include "process/geometry/transpose.hpp"

#include <array>

#include "core/arithmetic.hpp"
#include "image/pixel_row.hpp"

namespace qm {
namespace {

/// Source rows, and the pieces of the result's rows that their columns become.
struct band {
    std::array<const uint8_t*, transposed_band_size> rows{};
    int32_t row_count = 0;
    int32_t width = 0;
    uint8_t* first_target = nullptr;
    ptrdiff_t target_step = 0;

    uint8_t* target(int32_t x) const { return first_target + x * target_step; }
};

/// Bit k of byte i changes places with bit i of byte k: ever larger blocks are exchanged across the diagonal.
constexpr uint64_t transposed_8x8(uint64_t bits) {
    const auto exchange = [&](uint64_t mask, int32_t distance) {
        const uint64_t difference = (bits ^ (bits >> distance)) & mask;
        bits ^= difference ^ (difference << distance);
    };
    exchange(0x00AA'00AA'00AA'00AA, 7);
    exchange(0x0000'CCCC'0000'CCCC, 14);
    exchange(0x0000'0000'F0F0'F0F0, 28);
    return bits;
}

void transpose_bits(const band& part) {
    for (int32_t column = 0; column < divide_rounding_up(part.width, 8); ++column) {
        const int32_t columns_here = std::min(part.width - column * 8, 8);
        for (int32_t first = 0; first < part.row_count; first += 8) {
            uint64_t block = 0;
            for (int32_t i = 0; i < std::min(part.row_count - first, 8); ++i) {
                block |= uint64_t{part.rows[first + i][column]} << (56 - 8 * i);
            }
            block = transposed_8x8(block);
            for (int32_t i = 0; i < columns_here; ++i) {
                part.target(column * 8 + i)[first / 8] = static_cast<uint8_t>(block >> (56 - 8 * i));
            }
        }
    }
}

template <int Bits>
void transpose_pixels(const band part) {
    const auto source_size = static_cast<size_t>(pixel_bytes(part.width, Bits));
    const auto target_size = static_cast<size_t>(pixel_bytes(part.row_count, Bits));
    for (int32_t x = 0; x < part.width; ++x) {
        const bytes target(part.target(x), target_size);
        int32_t i = 0;
        if constexpr (Bits == 24) {
            // Four bytes move at once wherever the fourth exists in the source and is overwritten in the target.
            const int32_t wide_count = x + 1 < part.width ? part.row_count - 1 : 0;
#pragma GCC unroll 4
            for (; i < wide_count; ++i) std::memcpy(&target[i * size_t{3}], part.rows[i] + x * size_t{3}, 4);
        }
        for (; i < part.row_count; ++i) {
            pixel_row<Bits>(target).set(i, const_pixel_row<Bits>({part.rows[i], source_size}).get(x));
        }
    }
}

}  // namespace

void transpose_rows(std::span<const uint8_t* const> rows, const bitmap_view& result, int32_t first, bool runs_upward) {
    if (result.is_empty()) return;
    const auto stride = static_cast<ptrdiff_t>(result.stride());
    const bytes first_row = runs_upward ? result.stored_row(0) : result.row(0);
    band part{.row_count = static_cast<int32_t>(rows.size()),
              .width = result.height(),
              .first_target = &first_row[static_cast<size_t>(pixel_bytes(first, result.bits()))],
              .target_step = runs_upward ? stride : -stride};
    std::ranges::copy(rows, part.rows.begin());
    with_depth(result.bits(), [&]<int Bits>() {
        if constexpr (Bits == 1) {
            transpose_bits(part);
        } else {
            transpose_pixels<Bits>(part);
        }
    });
}

}  // namespace qm
