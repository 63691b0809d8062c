// What every wipe style works with: the window, the new image off screen, and the clock.
#pragma once

#include "display/layout.hpp"
#include "display/win32/gdi.hpp"

namespace qm {

/// Where a wipe gets the time from.
struct wipe_clock {
    uint32_t (*milliseconds)();  ///< may wrap
    uint32_t (*seed)();          ///< for the styles that seed the generator
};

/// Spreads steps over a duration that starts when it is made.
class wipe_pacer {
public:
    wipe_pacer(const wipe_clock& clock, uint32_t duration)
        : milliseconds_(clock.milliseconds), start_(milliseconds_()), duration_(duration) {}

    /// Waits until step `index` of `count` is due. False when it was due already, so that the wipe is late.
    bool wipe_pace(int64_t count, int64_t index) const;

private:
    uint32_t (*milliseconds_)();
    uint32_t start_;
    uint32_t duration_;
};

/// All rectangles here include their right and bottom edges. One that ends before it starts copies nothing.
void OS_bit_blt(HDC target, const rect& area, HDC source, QM_point from, DWORD operation = SRCCOPY);

/// A source that runs from right to left is mirrored.
void OS_stretch_blt(HDC target, const rect& area, HDC source, const rect& from);

/// Draws an image into a context that stands for its window, over what the window shows.
Status draw_off_screen(const display_view& view, HDC screen, const rect& area, HDC target);

struct wipe_stage {
    const display_view& old_view;
    HDC screen;  ///< the window's
    HDC fresh;   ///< holds the new image

    /// The client area without scroll bars has this width and height, both above 0. They serve as the last column and
    /// row, so a wipe covers one pixel more than the window shows.
    int32_t right;
    int32_t bottom;

    int32_t step;
    uint32_t duration;
    const wipe_clock& clock;

    int32_t width() const { return right + 1; }
    int32_t height() const { return bottom + 1; }
    rect whole() const { return {0, 0, right, bottom}; }
    rect columns(int32_t first, int32_t last) const { return {first, 0, last, bottom}; }
    rect rows(int32_t first, int32_t last) const { return {0, first, right, last}; }

    /// The step of the styles whose pieces need some room.
    int32_t cell() const;

    wipe_pacer start() const { return {clock, duration}; }

    /// Shows an area of the new image in its place, or shows in an area what starts at `from`.
    void show(const rect& area) const { show(area, {area.left, area.top}); }
    void show(const rect& area, QM_point from) const { OS_bit_blt(screen, area, fresh, from); }

    /// Lets the window paint what was waiting to be painted.
    void paint_pending() const { OS_dspl_window_update(old_view.window); }
};

/// 0 to count - 1, from the library's generator.
int32_t random_below(int32_t count);

}  // namespace qm
