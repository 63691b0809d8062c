// Styles that treat the images as sheets of paper.
#include "display/wipes/styles.hpp"

namespace qm {
namespace {

constexpr color black{};

/// A sheet's roll, which shows the part of the sheet to its right, mirrored and foreshortened at both sides.
class curl {
public:
    // At least 2, because the curl styles advance by half of it and would stand still at 0.
    static int32_t step_of(const wipe_stage& stage) { return std::max(stage.step, 2); }

    curl(const wipe_stage& stage, int32_t position) : stage_(stage), position_(position) {
        constexpr int32_t steps_per_roll = 16;
        // The roll shows four quarters' reach of the sheet. Limiting that by the columns left on
        // the right keeps position + 4 * quarter_ within the sheet, so the roll thins out towards
        // the right edge.
        quarter_ = std::min(steps_per_roll * step_of(stage), stage.right - position) / 4;
    }

    int32_t left() const { return position_ - quarter_ - quarter_ / 2; }
    int32_t right() const { return position_ + quarter_ / 2; }

    void draw(HDC target, HDC sheet) const {
        // With a position of 100 and a quarter of 8, the edges are 104, 100, 92 and 88. The two
        // sides squeeze 8 columns of the sheet into 4 and the middle keeps its 8. Naming the
        // higher source column first mirrors them.
        const int32_t edges[] = {right(), position_, position_ - quarter_, left()};
        for (int32_t i = 1; i < std::ssize(edges); ++i) {
            OS_stretch_blt(target, stage_.columns(edges[i], edges[i - 1]), sheet,
                           stage_.columns(position_ + (i + 1) * quarter_, position_ + i * quarter_));
        }
    }

private:
    const wipe_stage& stage_;
    int32_t position_;
    int32_t quarter_;
};

void copy_columns(const wipe_stage& stage, HDC target, HDC source, int32_t first, int32_t last) {
    OS_bit_blt(target, stage.columns(first, last), source, {first, 0});
}

}  // namespace

Status wipe_page_turn(const wipe_stage& stage) {
    const memory_context old_page(stage.screen, stage.width(), stage.height());
    // A failure here is held back until the end: the page still turns and the new image is shown.
    const Status drawn = draw_off_screen(stage.old_view, stage.screen, stage.whole(), old_page);
    const auto inside_frame = [&](int32_t first, int32_t last) { return rect{first, 1, last, stage.bottom - 2}; };
    const int32_t spine = stage.right / 2;
    const int32_t count = stage.width() / stage.step + 1;

    const wipe_pacer pacer = stage.start();
    int32_t k = 0;
    // The edge starts a whole number of steps from the spine, so that it lands exactly on it and
    // the second half can go on from there. With a right of 640 and a step of 16, it starts at 320
    // + 319 / 16 * 16 = 624.
    int32_t edge = spine + (stage.right - 1 - spine) / stage.step * stage.step;
    int32_t previous_edge = stage.right;
    for (; edge > spine; previous_edge = std::exchange(edge, edge - stage.step)) {
        stage.paint_pending();
        stage.show(stage.columns(edge, previous_edge));
        // The old right half is squeezed towards the spine, while the new image appears in the
        // columns that the edge has left.
        OS_stretch_blt(stage.screen, inside_frame(spine, edge), old_page, inside_frame(spine, stage.right));
        OS_frame_rect(stage.screen, {spine - 1, 0, edge + 1, stage.bottom}, black);
        pacer.wipe_pace(count, k++);
    }
    stage.show(stage.columns(spine, previous_edge));

    for (; edge > 0; edge -= stage.step) {
        stage.paint_pending();
        // The new left half grows from the spine over the old one, stretched to the width reached
        // so far.
        OS_stretch_blt(stage.screen, inside_frame(edge, spine), stage.fresh, inside_frame(0, spine));
        OS_frame_rect(stage.screen, {edge - 1, 0, spine + 2, stage.bottom}, black);
        pacer.wipe_pace(count, k++);
    }
    // Replaces the last stretched copy and its frame with the image in its real proportions.
    stage.show({0, 0, spine + 1, stage.bottom - 1});
    return drawn;
}

void wipe_curl_from_left(const wipe_stage& stage) {
    const memory_context work(stage.screen, stage.width(), stage.height());
    const wipe_pacer pacer = stage.start();
    int32_t previous_left = 0;
    for (int32_t k = 0; k < stage.right; k += curl::step_of(stage) / 2) {
        const curl roll(stage, k);
        roll.draw(work, stage.fresh);
        if (roll.left() > 0) copy_columns(stage, work, stage.fresh, previous_left, roll.left());
        OS_frame_rect(work, {roll.left() + 1, 0, roll.right() + 2, stage.bottom}, black);
        // The roll, its frame and the flat strip behind it are put together in `work` and reach
        // the screen in one copy, so no half-drawn roll is seen.
        copy_columns(stage, stage.screen, work, previous_left, roll.right() + 1);
        stage.paint_pending();
        pacer.wipe_pace(stage.right, k);
        previous_left = roll.left();
    }
    stage.show(stage.columns(previous_left, stage.right));
}

void wipe_curl_from_right(const wipe_stage& stage) {
    const memory_context work(stage.screen, stage.width(), stage.height());
    const memory_context old_page(stage.screen, stage.width(), stage.height());
    // Taken before the screen changes, because this roll shows the back of the old sheet while the
    // new image appears to its right.
    copy_columns(stage, old_page, stage.screen, 0, stage.right);
    const int32_t step = curl::step_of(stage);

    const wipe_pacer pacer = stage.start();
    int32_t previous_right = stage.right;
    for (int32_t k = stage.right; k > -step; k -= step / 2) {
        const curl roll(stage, k);
        roll.draw(work, old_page);
        if (roll.right() < stage.right) copy_columns(stage, work, stage.fresh, roll.right(), previous_right);
        OS_frame_rect(work, {roll.left(), 0, roll.right(), stage.bottom}, black);
        copy_columns(stage, stage.screen, work, roll.left(), previous_right);
        stage.paint_pending();
        pacer.wipe_pace(stage.right + step, stage.right - k - step);
        previous_right = roll.right();
    }
    // The loop stops before the roll has left the sheet, so the columns it still covers are shown
    // here.
    stage.show(stage.columns(0, previous_right));
}

}  // namespace qm
