#include <algorithm>
#include <array>

#include "process/colour/histogram.hpp"
#include "process/geometry/flip.hpp"
#include "process/geometry/reshape.hpp"
#include "process/geometry/rotate.hpp"
#include "process/geometry/transpose.hpp"

namespace qm {
namespace {

/// The turn writes every whole byte of the result's pixels, so a result that is not cleared first needs only the byte
/// that a row's last pixels share with its padding, and the padding, cleared; the kernels of pixels smaller than a byte
/// set their bits into the bytes that are there.
void clear_row_ends(const bitmap_view& result) {
    const auto whole_bytes = static_cast<size_t>(uint64_t{static_cast<uint32_t>(result.width())} * result.bits() / 8);
    for (int32_t y = 0; y < result.height(); ++y) std::ranges::fill(result.stored_row(y).subspan(whole_bytes), 0);
}

Status fill_turned(const bitmap& source, const bitmap_view& result, bool is_clockwise) {
    const size_t scratch_size = source.has_runs() ? source.stride() : 0;
    auto scratch = QM_TRY(buffer<uint8_t>::create(int64_t{transposed_band_size} * scratch_size));

    // A step of progress is a row, or as many packed rows as make a byte of the result.
    const int32_t rows_per_step = source.bits() < 8 && !source.has_runs() ? 8 / source.bits() : 1;
    const progress_meter progress(divide_rounding_up(source.height(), rows_per_step));
    int32_t step = 0;

    std::array<const uint8_t*, transposed_band_size> rows{};
    for (int32_t first = 0, count = 0; first < source.height(); first += count) {
        count = std::min(transposed_band_size, source.height() - first);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t y = is_clockwise ? source.height() - 1 - (first + i) : first + i;
            rows[i] = source.packed_row(y, scratch.span().subspan(i * scratch_size)).data();
        }
        transpose_rows(std::span(rows).first(count), result, first, !is_clockwise);
        while (step < divide_rounding_up(first + count, rows_per_step)) QM_TRY(progress.report(step++));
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
        bitmap result =
            QM_TRY(reshaped_bitmap(source, source.height(), source.width(), rotated_storage(source), fill::none));
        clear_row_ends(result);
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
