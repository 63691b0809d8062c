/*
 * Replaces each sample by the median of its neighbourhood, a row at a time. For each row the
 * filter collects one pointer per neighbour into the row window, and the selection then runs along
 * those pointers in vectors, the wide ones first where the processor has them. Pixels whose
 * neighbourhood crosses the bitmap's edge stay as they are.
 */
#include "image/image.hpp"
#include "os/cpu.hpp"
#include "process/access/depths.hpp"
#include "process/filter/median_select.hpp"
#include "process/filter/row_window.hpp"
#include "process/region/layer.hpp"

namespace qm {
namespace {

constexpr size_t sse2_lanes = 16;
static_assert(sse2_lanes <= row_window<uint8_t>::slack);

void select_row_medians(const median_windows& windows, bytes medians) {
    using lanes [[gnu::vector_size(sse2_lanes)]] = int8_t;
    using counts [[gnu::vector_size(sse2_lanes)]] = uint8_t;

    // The selection needs two cells: with one, half is 0, each trial would pass and the result
    // would be 255.
    if (windows.cell_count == 1) {
        std::copy_n(windows.cells[0], medians.size(), medians.begin());
        return;
    }
    static const bool has_avx2 = OS_cpu_has_avx2();
    // For 100 samples AVX2 makes 96, and one 16-byte vector makes the other 4, running 12 into the
    // slack.
    const size_t done = has_avx2 ? medians.size() / avx2_median_lanes * avx2_median_lanes : 0;
    if (done > 0) select_medians_avx2(windows, done, medians.data());
    select_medians<lanes, counts>(windows, done, medians.size(), medians.data());
}

Status iQM_IP_median(const bitmap_view& pixels, const rect* area, int32_t width, int32_t height) {
    const neighborhood size = QM_TRY(checked_neighborhood(width, height));
    QM_TRY(require_filter_depth(pixels, {8, 24}));

    const rect inner = convolve_rect_inset(pixels, working_rect(pixels, area), size);
    return filter_rows<uint8_t>(pixels, inner, size, filter_channel::all, [&](row_window<uint8_t>& window) {
        median_windows windows{};
        for (int32_t dy = -size.up(); dy <= size.down(); ++dy) {
            // The pointers are collected anew for each row, as a row's place in the window changes
            // with y.
            for (int32_t dx = -size.left(); dx <= size.right(); ++dx)
                windows.cells[windows.cell_count++] = window.at(inner.left + dx, window.y() + dy);
        }
        select_row_medians(windows, window.output());
    });
}

}  // namespace

QM_API int32_t QM_CALL QM_IP_median(HQUIL image, const QM_rect* area, int32_t width, int32_t height) {
    return framed(image, [&](image_record& record) {
        return through_region(record, area, [&](image_record& target, const rect* part) {
            return iQM_IP_median(target.pixels, part, width, height);
        });
    });
}

}  // namespace qm
