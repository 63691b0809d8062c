// Twist and diffuse, which rearrange the pixels within square cells.
#include "core/random.hpp"
#include "process/access/area.hpp"
#include "process/access/depths.hpp"
#include "process/region/masked_copy.hpp"
#include "quillmark/effects.h"

namespace qm {
namespace {

/// The second integer of an area too small for the cells; a wrong amount has none.
constexpr int32_t area_too_small = 1;

/// Cells of `size` pixels a side, `step` apart; only the second row of them has a distance of its own from the first.
struct cell_walk {
    int32_t size;
    int32_t step;
    int32_t second_row;

    bool fits(const rect& area) const { return size <= rect_width(area) && size <= rect_height(area); }

    bool has_cells_in_row(int32_t index) const {
        return index == 0 || (index >= second_row && (index - second_row) % step == 0);
    }

    /// Calls `rework(cell)` for the cells that lie wholly within `area`. Progress counts the rows where one could
    /// begin.
    Status over(const rect& area, auto rework) const {
        const int32_t last = std::max(size - 1, 0);
        return for_each_row(rect_height(area) - last, [&](int32_t index) {
            if (!has_cells_in_row(index)) return;
            const int32_t top = area.top + index;
            for (int64_t left = area.left; left + last <= area.right; left += step) {
                rework(rect{static_cast<int32_t>(left), top, static_cast<int32_t>(left + last), top + last});
            }
        });
    }
};

pixel_order next_order(int32_t mode) {
    return pixel_order{mode == QM_TWIST_RANDOM ? random_next() * QM_TWIST_RANDOM / random_max : mode};
}

Status iQM_FX_twist(image_record& image, const rect* area, int32_t mode, int32_t size) {
    if (image.pixels.bits() == 16) return fail(QM_ERR_BIT_COUNT_UNSUPPORTED, image.pixels.bits());
    if (size < 1) return fail(QM_ERR_OUT_OF_LIMITS, size);
    const rect twisted = working_rect(image.pixels, area);
    const cell_walk walk{.size = size, .step = size, .second_row = size};
    if (!walk.fits(twisted)) return fail(QM_ERR_CLIP_RECTANGLE, size);

    auto work = QM_TRY(buffer<uint32_t>::create(int64_t{size} * size));
    return with_packed_rows(image, [&] {
        return walk.over(
            twisted, [&](const rect& cell) { DIB_area_pixels_reorder(image.pixels, cell, next_order(mode), work); });
    });
}

using cell_path = std::array<pixel_offset, QM_DIFFUSE_MAX_AMOUNT * QM_DIFFUSE_MAX_AMOUNT>;

/// Every position of a cell once, in random order.
std::span<const pixel_offset> FX_path_shuffle(cell_path& path, int32_t size) {
    const int32_t count = size * size;
    for (int32_t k = 0; k < count; ++k) path[k] = {k % size, k / size};
    for (int32_t k = 0; k < count; ++k) std::swap(path[k], path[random_next() * (count - 1) / random_max]);
    return std::span(path).first(count);
}

Status iQM_FX_diffuse(image_record& image, const rect* area, int32_t amount) {
    if (amount < 0 || amount > QM_DIFFUSE_MAX_AMOUNT) return fail(QM_ERR_OUT_OF_LIMITS, amount);
    QM_TRY(require_gray_or_color(image.pixels));
    const rect diffused = working_rect(image.pixels, area);
    const cell_walk walk{.size = amount, .step = std::max(amount - amount / 3, 1), .second_row = amount / 2};
    if (!walk.fits(diffused)) return fail(QM_ERR_OUT_OF_LIMITS, 0, area_too_small);

    cell_path path{};
    return walk.over(diffused, [&](const rect& cell) {
        DIB_area_pixels_reverse_path(image.pixels, cell, FX_path_shuffle(path, amount));
    });
}

}  // namespace

QM_API int32_t QM_CALL QM_FX_twist(HQUIL image, const QM_rect* area, int32_t mode, int32_t size) {
    return framed(image,
                  [&](image_record& record) { return through_whole_copy(record, area, iQM_FX_twist, mode, size); });
}

QM_API int32_t QM_CALL QM_FX_diffuse(HQUIL image, const QM_rect* area, int32_t amount) {
    return framed(image,
                  [&](image_record& record) { return through_whole_copy(record, area, iQM_FX_diffuse, amount); });
}

}  // namespace qm
