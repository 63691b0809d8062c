/*
 * Paces the wipes and copies pixels for them. Styles draw a step with the blit helpers and then
 * call the pacer, which spins until that step's share of the duration has passed.
 */
#include "display/wipes/stage.hpp"

#include "core/random.hpp"
#include "display/win32/render.hpp"

namespace qm {

bool wipe_pacer::wipe_pace(int64_t count, int64_t index) const {
    if (count <= 0 || index <= 0) return false;
    // Step 1 of 3 over 1000 ms is due at 334. The 64-bit product cannot overflow for 32-bit
    // counts.
    const uint64_t due = divide_rounding_up<uint64_t>(uint64_t{duration_} * index, count);

    // Summed from differences, so that the wait ends even when it outlasts the clock's range.
    uint32_t last = milliseconds_();
    // Unsigned subtraction survives one wrap of the clock: from 4294967290 to 4 is 10 ms.
    uint64_t elapsed = last - start_;
    if (elapsed >= due) return false;
    while (elapsed < due) {
        YieldProcessor();
        const uint32_t now = milliseconds_();
        elapsed += now - std::exchange(last, now);
    }
    return true;
}

void OS_bit_blt(HDC target, const rect& area, HDC source, QM_point from, DWORD operation) {
    if (!target || !source || !rect_is_valid(area)) return;
    BitBlt(target, area.left, area.top, rect_width(area), rect_height(area), source, from.x, from.y, operation);
}

void OS_stretch_blt(HDC target, const rect& area, HDC source, const rect& from) {
    if (!target || !source) return;
    // Drops surplus lines instead of blending them. The old mode is put back because the context
    // is the caller's.
    const int mode = SetStretchBltMode(target, COLORONCOLOR);
    StretchBlt(target, area.left, area.top, rect_width(area), rect_height(area), source, from.left, from.top,
               rect_width(from), rect_height(from), SRCCOPY);
    SetStretchBltMode(target, mode);
}

Status draw_off_screen(const display_view& view, HDC screen, const rect& area, HDC target) {
    OS_bit_blt(target, area, screen, {area.left, area.top});
    return dspl_image_render({view.image, view.group, view.window, target});
}

int32_t wipe_stage::cell() const {
    constexpr int32_t smallest_cell = 14;
    // The minimum also keeps the divisor `size - 1` in the bouncing balls above 0.
    return std::max(step, smallest_cell);
}

// A `count` of 0 would divide by zero.
int32_t random_below(int32_t count) { return random_next() % count; }

}  // namespace qm
