#include "process/geometry/flip.hpp"

#include <bit>
#include <ranges>

#include "image/bits.hpp"
#include "process/access/segments.hpp"
#include "quillmark/module/process.h"

namespace qm {
namespace {

/// Holds one packed row from right to left.
class mirrored_row {
public:
    static Result<mirrored_row> create(const bitmap_view& pixels, int32_t error = QM_ERR_NO_MEMORY) {
        const auto size = static_cast<int64_t>(pixel_bytes(pixels.width(), pixels.bits()));
        return mirrored_row(QM_TRY(buffer<uint8_t>::create(size, error)), pixels);
    }

    void load(const_bytes row) {
        row = row.first(reversed_.size());
        const auto backwards = row | std::views::reverse;
        if (bits_ == 1) {
            std::ranges::transform(backwards, reversed_.begin(), [](uint8_t eight) { return reversed_bits[eight]; });
        } else if (bits_ == 4) {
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
        pixels_copy(row, 0, reversed_, padding, width_, bits_);
    }

private:
    mirrored_row(buffer<uint8_t> room, const bitmap_view& pixels)
        : reversed_(std::move(room)), width_(pixels.width()), bits_(pixels.bits()) {}

    buffer<uint8_t> reversed_;
    size_t width_;
    int32_t bits_;
};

Status mirror_packed(const bitmap_view& pixels) {
    const bool is_bitonal = pixels.bits() == 1;
    mirrored_row mirrored = QM_TRY(mirrored_row::create(pixels, is_bitonal ? QM_ERR_ALLOC_FAILED : QM_ERR_NO_MEMORY));
    const size_t width = pixels.width();
    return for_each_row(pixels.height(), [&](int32_t i) {
        // The order shows after a stop.
        const bytes row = pixels.bits() == 4 ? pixels.row(i) : pixels.stored_row(i);
        mirrored.load(row);
        mirrored.store(row);
        if (is_bitonal) bits_fill(row, width, (width + 7) / 8 * 8, false);
    });
}

Status exchange_packed_rows(const bitmap_view& pixels) {
    return for_each_row(pixels.height() / 2,
                        [&](int32_t i) { std::ranges::swap_ranges(pixels.row(i), pixels.stored_row(i)); });
}

Status turn_packed_half(const bitmap_view& pixels) {
    mirrored_row upper = QM_TRY(mirrored_row::create(pixels));
    mirrored_row lower = QM_TRY(mirrored_row::create(pixels));
    const auto exchange = [&](int32_t i) {
        upper.load(pixels.row(i));
        lower.load(pixels.stored_row(i));
        upper.store(pixels.stored_row(i));
        lower.store(pixels.row(i));
    };
    QM_TRY(for_each_row(pixels.height() / 2, exchange));
    if (pixels.height() % 2 != 0) exchange(pixels.height() / 2);
    return {};
}

/// Mirrors each run list into the same row of a new bitmap, or into the opposite one. Progress counts from
/// `first_step`.
Status mirror_runs(image_record& image, bool is_upside_down, int32_t first_step) {
    const bitmap& source = image.pixels;
    bitmap result = QM_TRY(image.new_bitmap(source.width(), source.height()));
    runs_builder builder = QM_TRY(runs_builder::create(source.width()));

    const progress_meter progress(source.height());
    for (int32_t y = 0; y < source.height(); ++y) {
        const auto changes = source.runs(y).changes();
        builder.clear();
        builder.set_from(0, changes.size() % 2 == 0);
        for (const int32_t column : changes | std::views::reverse) builder.flip_from(source.width() - column);
        QM_TRY(result.store_row(is_upside_down ? source.height() - 1 - y : y, builder.changes()));
        QM_TRY(progress.report(first_step + y));
    }
    QM_TRY(result.compact_runs());
    image.replace_bitmap(std::move(result));
    return {};
}

Status flip(image_record& image, int32_t direction) {
    bitmap& pixels = image.pixels;
    if (direction == QM_FLIP_HORIZONTAL)
        return pixels.has_runs() ? mirror_runs(image, false, 1) : mirror_packed(pixels);
    if (direction != QM_FLIP_VERTICAL) return fail(QM_ERR_OUT_OF_LIMITS, direction);
    if (!pixels.has_runs()) return exchange_packed_rows(pixels);
    pixels.reverse_run_rows();
    return {};
}

}  // namespace

Status iQM_IP_flip(image_record& image, int32_t direction) {
    image.notify(QM_CHANGE_WILL_FLIP, direction);
    QM_TRY(flip(image, direction));
    image.notify(QM_CHANGE_FLIPPED, direction);
    return {};
}

Status turn_half(image_record& image) {
    return image.pixels.has_runs() ? mirror_runs(image, true, 0) : turn_packed_half(image.pixels);
}

QM_API int32_t QM_CALL QM_IP_flip(HQUIL image, int32_t direction) {
    return framed(image, [&](image_record& record) { return iQM_IP_flip(record, direction); });
}

QM_API int32_t QM_CALL iQM_IP_flip(HQUIL image, int32_t direction) {
    return unframed(image, [&](image_record& record) { return iQM_IP_flip(record, direction); });
}

}  // namespace qm
