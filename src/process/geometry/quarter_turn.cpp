// Quarter turns. The source is taken in bands of rows, each of which becomes a band of columns, so that both bitmaps
// are touched a few cache lines at a time.
#include <array>

#include "process/colour/histogram.hpp"
#include "process/geometry/flip.hpp"
#include "process/geometry/reshape.hpp"
#include "process/geometry/rotate.hpp"

namespace qm {
namespace {

constexpr int32_t band_size = 64;

/// Source rows, and the pieces of the result's rows that their columns become.
struct band {
    std::array<const uint8_t*, band_size> rows{};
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

void transpose(const band& part, int32_t bits) {
    with_depth(bits, [&]<int Bits>() {
        if constexpr (Bits == 1) {
            transpose_bits(part);
        } else {
            transpose_pixels<Bits>(part);
        }
    });
}

Status fill_turned(const bitmap& source, const bitmap_view& result, bool is_clockwise) {
    const size_t scratch_size = source.has_runs() ? source.stride() : 0;
    auto scratch = QM_TRY(buffer<uint8_t>::create(int64_t{band_size} * scratch_size));

    // A step of progress is a row, or as many packed rows as make a byte of the result.
    const int32_t rows_per_step = source.bits() < 8 && !source.has_runs() ? 8 / source.bits() : 1;
    const progress_meter progress(divide_rounding_up(source.height(), rows_per_step));
    int32_t step = 0;

    const auto stride = static_cast<ptrdiff_t>(result.stride());
    band part{.width = source.width(), .target_step = is_clockwise ? -stride : stride};
    for (int32_t first = 0; first < source.height(); first += part.row_count) {
        part.row_count = std::min(band_size, source.height() - first);
        for (int32_t i = 0; i < part.row_count; ++i) {
            const int32_t y = is_clockwise ? source.height() - 1 - (first + i) : first + i;
            part.rows[i] = source.packed_row(y, scratch.span().subspan(i * scratch_size)).data();
        }
        if (part.width > 0) {
            const bytes first_row = is_clockwise ? result.row(0) : result.stored_row(0);
            part.first_target = &first_row[static_cast<size_t>(pixel_bytes(first, source.bits()))];
            transpose(part, source.bits());
        }
        while (step < divide_rounding_up(first + part.row_count, rows_per_step)) QM_TRY(progress.report(step++));
    }
    return {};
}

/// Judged by every tenth row.
bool is_mostly_zeros(const image_record& image) {
    constexpr int32_t row_step = 10;
    std::array<uint32_t, 2> counts{};
    for (int32_t i = 0; i < divide_rounding_up(image.pixels.height(), row_step); ++i) {
        HISTO_count_segment(image, counts, {i * row_step, 0, image.pixels.width()}, QM_CHANNEL_INTENSITY);
    }
    return counts[0] > counts[1];
}

Status turn_quarter(image_record& image, bool is_clockwise) {
    const bitmap& source = image.pixels;
    const auto turn = [&]() -> Status {
        QM_TRY(image.require_unlocked());
        bitmap result = QM_TRY(reshaped_bitmap(source, source.height(), source.width(), rotated_storage(source)));
        QM_TRY(fill_turned(source, result, is_clockwise));
        image.replace_bitmap(QM_TRY(held_like(source, std::move(result))));
        return {};
    };
    return source.has_runs() && is_mostly_zeros(image) ? between_polarity_passes(image, turn) : turn();
}

Status turn_by(image_record& image, int32_t quarter_turns) {
    switch (quarter_turns) {
        case QM_TURN_RIGHT: return turn_quarter(image, true);
        case QM_TURN_HALF: return turn_half(image);
        case QM_TURN_LEFT: return turn_quarter(image, false);
        default: return fail(QM_ERR_OUT_OF_LIMITS, quarter_turns);
    }
}

}  // namespace

Status iQM_IP_rotate_multiple_90(image_record& image, int32_t quarter_turns) {
    image.notify(QM_CHANGE_WILL_TURN, quarter_turns);
    if (quarter_turns == QM_TURN_HALF && image.pixels.bits() == 16) {
        // The modules that look after 16-bit images follow a half turn as its two flips.
        QM_TRY(iQM_IP_flip(image, QM_FLIP_HORIZONTAL));
        return iQM_IP_flip(image, QM_FLIP_VERTICAL);
    }

    const Status turned = turn_by(image, quarter_turns);
    image.notify(QM_CHANGE_TURNED, quarter_turns);
    return turned;
}

QM_API int32_t QM_CALL QM_IP_rotate_multiple_90(HQUIL image, int32_t quarter_turns) {
    return framed(image, [&](image_record& record) { return iQM_IP_rotate_multiple_90(record, quarter_turns); });
}

}  // namespace qm
