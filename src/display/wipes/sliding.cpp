// Styles that uncover, push or stretch the new image along the axes.
#include "display/wipes/styles.hpp"

namespace qm {
namespace {

/// The direction in which a wipe from one side advances.
struct wipe_axis {
    wipe_axis(const wipe_stage& on, wipe_side from)
        : stage(on),
          is_vertical(from == wipe_side::top || from == wipe_side::bottom),
          last(is_vertical ? on.bottom : on.right) {}

    /// Shows the lines from `first` to `end`, taken from the new image's lines from `source` on.
    void show(int32_t first, int32_t end, int32_t source) const {
        // Both bounds are inclusive, and the picture moves only along the axis of the wipe, with
        // the other source coordinate fixed at 0.
        if (is_vertical) {
            stage.show(stage.rows(first, end), {0, source});
        } else {
            stage.show(stage.columns(first, end), {source, 0});
        }
    }

    const wipe_stage& stage;
    const bool is_vertical;
    const int32_t last;
};

}  // namespace

void wipe_strips(const wipe_stage& stage, wipe_side from) {
    const wipe_axis axis(stage, from);
    const bool runs_backwards = from == wipe_side::right || from == wipe_side::bottom;
    const int32_t count = axis.last / stage.step + (from == wipe_side::right);
    const wipe_pacer pacer = stage.start();
    for (int32_t k = 0; k * stage.step < axis.last; ++k) {
        // With `last` 100 and step 30, the forward strips start at 0, 30, 60 and 90, the backward
        // ones at 70, 40, 10 and -20.
        const int32_t first = runs_backwards ? axis.last - (k + 1) * stage.step : k * stage.step;
        if (from != wipe_side::left) stage.paint_pending();
        // The end is inclusive, so neighbouring strips share one line. Target and source start at
        // the same line, which leaves the picture in place.
        axis.show(first, first + stage.step, first);
        if (from == wipe_side::left) stage.paint_pending();
        pacer.wipe_pace(count, k);
    }
}

void wipe_slide(const wipe_stage& stage, wipe_side from) {
    const wipe_axis axis(stage, from);
    // Rounded up past the axis, so that the last step covers it: `last` 100 and step 30 give 4
    // steps.
    const int32_t count = (axis.last + 1) / stage.step + 1;
    const wipe_pacer pacer = stage.start();
    for (int32_t k = axis.is_vertical ? 1 : 0; k <= count; ++k) {
        const int32_t moved = k * stage.step;
        stage.paint_pending();
        if (from == wipe_side::right) {
            // Starts at 120, 90, 60, 30 and 0 for `last` 100 and step 30. The first lies beyond
            // `last` and copies nothing.
            axis.show(count * stage.step - moved, axis.last, 0);
        } else if (from == wipe_side::bottom) {
            // Without the lower limit the final step would start at -20 and leave the picture 20
            // rows too high.
            axis.show(std::max(axis.last - moved, 0), axis.last, 0);
        } else {
            const int32_t front = std::min(moved, axis.last - 1);
            axis.show(0, front, axis.last - 1 - front);
        }
        pacer.wipe_pace(count, k);
    }
}

void wipe_zoom(const wipe_stage& stage, zoom_axes growing) {
    const rect whole{0, 0, stage.right - 1, stage.bottom - 1};
    const int32_t count = std::max(stage.width(), stage.height()) / 2;
    // Centres a span that grows with `i`: for `last` 100 and `count` 50, `i` 10 gives 40 to 60,
    // and `i` 50 gives 0 to 100. Passing `count` gives the full span at once.
    const auto grown = [count](int32_t last, int32_t i) {
        const int32_t margin = last / 2 * (count - i);
        return std::pair(margin / count, (i * last + margin) / count);
    };
    const wipe_pacer pacer = stage.start();
    for (int32_t i = 0; i <= count; i += stage.step) {
        const auto [left, right] = grown(whole.right, growing == zoom_axes::down ? count : i);
        const auto [top, bottom] = grown(whole.bottom, growing == zoom_axes::across ? count : i);
        stage.paint_pending();
        OS_stretch_blt(stage.screen, {left, top, right, bottom}, stage.fresh, whole);
        pacer.wipe_pace(count, i);
    }
    // The loop can stop short of full size when the step does not divide `count`: 50 with step 30
    // ends at 30.
    stage.show(whole);
}

void wipe_stretched_blinds(const wipe_stage& stage) {
    const int32_t cell = stage.cell();
    const wipe_pacer pacer = stage.start();
    for (int32_t k = 1; k <= cell; ++k) {
        for (int32_t top = 0; top <= stage.bottom; top += cell) {
            stage.paint_pending();
            // Squeezes a blind's full height into its first `k` rows.
            OS_stretch_blt(stage.screen, stage.rows(top, std::min(stage.bottom, top + k - 1)), stage.fresh,
                           stage.rows(top, std::min(stage.bottom - 1, top + cell - 1)));
        }
        pacer.wipe_pace(cell, k);
    }
    // A blind cut off at the bottom is still stretched: with `bottom` 100 and cell 14, the last
    // one spreads rows 98 and 99 over three rows.
    stage.show(stage.whole());
}

void wipe_sliding_blinds(const wipe_stage& stage) {
    const int32_t cell = stage.cell();
    const wipe_pacer pacer = stage.start();
    for (int32_t k = 1; k <= cell; ++k) {
        for (int32_t left = 0; left <= stage.right; left += cell) {
            stage.paint_pending();
            // The blind's last column appears first, and the picture then slides right until the
            // source start reaches `left`.
            stage.show(stage.columns(left, std::min(stage.right, left + k - 1)),
                       {std::min(stage.right - 1, left + cell - 1) - k + 1, 0});
        }
        pacer.wipe_pace(cell, k);
    }
    // A cut-off last blind ends out of place, because its source start is counted back from `right
    // - 1`.
    stage.show(stage.whole());
}

void wipe_growing_boxes(const wipe_stage& stage) {
    const int32_t cell = stage.cell();
    const wipe_pacer pacer = stage.start();
    for (int32_t k = 1; k <= cell; ++k) {
        for (int32_t y = 0; y <= stage.bottom; y += cell) {
            stage.paint_pending();
            for (int32_t x = 0; x <= stage.right; x += cell) {
                // The cell's lower right corner appears first. At `k` equal to `cell` source and
                // target coincide, so no closing copy is needed.
                stage.show({x, y, x + k - 1, y + k - 1}, {x + cell - k, y + cell - k});
            }
        }
        pacer.wipe_pace(cell, k);
    }
}

}  // namespace qm
