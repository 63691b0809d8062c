// Styles in which small figures move over the window and leave the new image behind.
#include <span>

#include "display/wipes/styles.hpp"

namespace qm {
namespace {

constexpr color black{};
constexpr color white{255, 255, 255};

/// Walks a straight line, one pixel of its longer extent per unit of progress.
struct line_walker {
    QM_point start{};
    QM_point end{};
    int32_t progress = 0;

    int32_t length() const { return std::max({std::abs(end.x - start.x), std::abs(end.y - start.y), 1}); }
    bool has_ended() const { return progress > length(); }

    QM_point position() const {
        const int32_t across = end.x - start.x;
        const int32_t down = end.y - start.y;
        const auto along = [&](int32_t extent) { return extent < 1 ? -progress : progress; };
        const auto beside = [&](int32_t extent) { return extent * progress / length(); };
        if (std::abs(down) > std::abs(across)) return {start.x + beside(across), start.y + along(down)};
        return {start.x + along(across), start.y + beside(down)};
    }
};

/// A shape in a small bitmap: black on white to cut it out of a picture, and white on black to keep only it.
class stencil {
public:
    /// `draw(context, shade)` draws the shape.
    stencil(HDC like, int32_t width, int32_t height, auto draw)
        : width_(width), height_(height), cutting_(like, width, height), keeping_(like, width, height) {
        PatBlt(cutting_, 0, 0, width, height, WHITENESS);
        draw(cutting_, black);
        draw(keeping_, white);
    }

    rect at(QM_point corner) const { return {corner.x, corner.y, corner.x + width_ - 1, corner.y + height_ - 1}; }

    void cut(HDC target, QM_point corner) const { OS_bit_blt(target, at(corner), cutting_, {}, SRCAND); }

    /// Fills `patch` with the shape's part of a picture, and black around it.
    void lift(HDC patch, HDC picture, QM_point corner) const {
        OS_bit_blt(patch, at({}), picture, corner);
        OS_bit_blt(patch, at({}), keeping_, {}, SRCAND);
    }

    /// Replaces the shape's part of `target` by a patch that is black outside the shape.
    void lay(HDC target, QM_point corner, HDC patch) const {
        cut(target, corner);
        OS_bit_blt(target, at(corner), patch, {}, SRCPAINT);
    }

private:
    int32_t width_;
    int32_t height_;
    memory_context cutting_;
    memory_context keeping_;
};

struct ball {
    QM_point corner;
    line_walker walk;
};

class ball_court {
public:
    explicit ball_court(const wipe_stage& stage)
        : stage_(stage),
          disc_(stage.screen, stage.cell(), stage.cell(),
                [size = stage.cell()](HDC target, color shade) { OS_ellipse_fill(target, {0, 0, size, size}, shade); }),
          patch_(stage.screen, stage.cell(), stage.cell()) {}

    /// The corner of a ball that touches the right edge.
    int32_t far_side() const { return stage_.right - stage_.cell() + 1; }

    /// The ball shows black where its old and new places overlap, and leaves the new image in the rest of the old one.
    void move(ball& moving) const {
        constexpr int32_t pixels_per_move = 2;
        const QM_point from = std::exchange(moving.corner, moving.walk.position());
        disc_.lift(patch_, stage_.fresh, from);
        disc_.cut(patch_, {moving.corner.x - from.x, moving.corner.y - from.y});
        disc_.lay(stage_.screen, from, patch_);
        moving.walk.progress += pixels_per_move;
    }

    void move_or_bounce(ball& moving) const {
        if (!moving.walk.has_ended()) return move(moving);
        const QM_point turn = moving.walk.end;
        moving.walk = {turn, {moving.walk.start.x, turn.y + stage_.cell() - 1}};
    }

private:
    const wipe_stage& stage_;
    stencil disc_;
    memory_context patch_;
};

constexpr int32_t beetle_width = 12;
constexpr int32_t beetle_height = 13;

constexpr RECT wipe_beetle_shape_a[] = {{1, 1, 3, 4},  {2, 3, 4, 5},  {0, 5, 3, 8},  {2, 8, 4, 10},
                                        {1, 9, 3, 12}, {4, 0, 6, 4},  {4, 9, 6, 13}, {6, 3, 8, 5},
                                        {7, 1, 9, 4},  {7, 5, 10, 8}, {6, 8, 8, 10}, {7, 9, 9, 12}};
constexpr RECT wipe_beetle_shape_b[] = {{0, 2, 2, 5},  {2, 3, 4, 5}, {0, 7, 2, 10}, {2, 5, 3, 8},  {2, 8, 4, 13},
                                        {3, 0, 5, 3},  {4, 3, 6, 4}, {4, 9, 6, 10}, {6, 0, 8, 5},  {5, 10, 7, 13},
                                        {6, 8, 8, 10}, {7, 5, 8, 8}, {8, 3, 10, 6}, {8, 8, 10, 11}};
constexpr RECT wipe_beetle_shape_c[] = {{0, 3, 2, 6},   {0, 8, 2, 11}, {2, 0, 4, 5},  {2, 5, 3, 8},  {2, 8, 4, 10},
                                        {3, 10, 5, 13}, {4, 3, 6, 4},  {4, 9, 6, 10}, {5, 0, 7, 3},  {6, 8, 8, 13},
                                        {6, 3, 8, 5},   {7, 5, 8, 8},  {8, 2, 10, 5}, {8, 7, 10, 10}};

/// One frame of a beetle's gait: a yellow shape, and the same to its right as a shadow.
struct beetle_frame {
    beetle_frame(HDC like, std::span<const RECT> shape, std::initializer_list<int32_t> shadow_offsets)
        : outline(like, beetle_width, beetle_height,
                  [&](HDC target, color shade) { draw(target, shape, shadow_offsets, shade, shade); }),
          sprite(like, beetle_width, beetle_height) {
        constexpr color yellow{0, 255, 255};
        constexpr color olive{0, 127, 127};
        draw(sprite, shape, shadow_offsets, yellow, olive);
    }

    static void draw(HDC target, std::span<const RECT> shape, std::initializer_list<int32_t> shadow_offsets, color body,
                     color shadow) {
        const auto draw_at = [&](int32_t offset, color shade) {
            for (RECT part : shape) {
                OffsetRect(&part, offset, 0);
                OS_rect_fill(target, part, {.fill = shade});
            }
        };
        for (const int32_t offset : shadow_offsets) draw_at(offset, shadow);
        draw_at(0, body);
    }

    stencil outline;
    memory_context sprite;
};

class beetle_painter {
public:
    explicit beetle_painter(const wipe_stage& stage)
        : stage_(stage),
          frames_{{stage.screen, wipe_beetle_shape_a, {2}},
                  {stage.screen, wipe_beetle_shape_b, {2, 1}},
                  {stage.screen, wipe_beetle_shape_c, {2, 1}}},
          patch_(stage.screen, beetle_width, beetle_height),
          work_(stage.screen, beetle_width + 1, beetle_height) {}

    /// With time to spare, the step is put together off screen, where it cannot flicker.
    void wipe_beetle_step(line_walker& beetle, size_t step, bool is_on_time) const {
        const QM_point at = beetle.position();
        if (beetle.has_ended() || at.x + beetle_width + 1 < 0) return;
        const beetle_frame& frame = frames_[step % frame_count];
        const beetle_frame& previous = frames_[(step + frame_count - 1) % frame_count];
        const HDC target = is_on_time ? work_ : stage_.screen;
        const QM_point corner = is_on_time ? QM_point{} : at;

        if (is_on_time) OS_bit_blt(work_, {0, 0, beetle_width, beetle_height - 1}, stage_.screen, at);
        previous.outline.lift(patch_, stage_.fresh, {at.x + 1, at.y});
        frame.outline.cut(patch_, {-1, 0});
        previous.outline.lay(target, {corner.x + 1, corner.y}, patch_);
        frame.outline.lay(target, corner, frame.sprite);
        if (is_on_time)
            OS_bit_blt(stage_.screen, {at.x, at.y, at.x + beetle_width, at.y + beetle_height - 1}, work_, {});

        ++beetle.progress;
        if (!beetle.has_ended()) return;
        frame.outline.lift(patch_, stage_.fresh, at);
        frame.outline.lay(stage_.screen, at, patch_);
    }

private:
    static constexpr size_t frame_count = 3;

    const wipe_stage& stage_;
    beetle_frame frames_[frame_count];
    memory_context patch_;
    memory_context work_;
};

/// In each row, every beetle walks left to where its neighbour started.
Result<buffer<line_walker>> scatter_beetles(const wipe_stage& stage) {
    const int32_t gaps = std::max(2 * stage.width() / (beetle_width * stage.cell()), 1);
    const int32_t rows = divide_rounding_up(stage.height(), beetle_height);
    auto beetles = QM_TRY(buffer<line_walker>::create(int64_t{gaps + 1} * rows));
    line_walker* beetle = beetles.begin();
    for (int32_t y = 0; y < stage.height(); y += beetle_height) {
        int32_t goal = -beetle_width;
        for (int32_t i = 0; i <= gaps; ++i) {
            const int32_t x = random_below(stage.right / gaps) + i * stage.right / gaps;
            *beetle++ = {{x, y}, {std::exchange(goal, x), y}};
        }
    }
    return beetles;
}

}  // namespace

void wipe_bouncing_balls(const wipe_stage& stage) {
    constexpr uint32_t unpaced_milliseconds = 1000;
    constexpr int32_t legs_off_screen = 6;
    const ball_court court(stage);
    const int32_t size = stage.cell();
    const int32_t far_side = court.far_side();
    const int64_t legs = stage.bottom / (size - 1) + legs_off_screen;
    const uint32_t duration = stage.duration - std::min(stage.duration, unpaced_milliseconds);
    const auto zigzag_duration = static_cast<uint32_t>(legs * duration / (legs + 1));

    // The second ball follows four legs behind, and sweeps the gaps that the first leaves.
    const int32_t leg = size - 1;
    ball first{{0, 1 - leg}, {{0, -leg}, {far_side, 0}}};
    ball second{{far_side - 1, 1 - 5 * leg}, {{far_side, -5 * leg}, {0, -4 * leg}}};
    const wipe_pacer zigzag(stage.clock, zigzag_duration);
    for (int64_t k = 1; first.walk.start.y < stage.bottom || second.walk.start.y < stage.bottom; ++k) {
        court.move_or_bounce(first);
        court.move_or_bounce(second);
        zigzag.wipe_pace(std::max<int64_t>(legs * stage.right / 2, 1), k);
    }

    // Then both run down the edges, where the bounces have left notches.
    first.walk = {{0, -leg}, {0, stage.bottom + size}};
    second.walk = {{far_side, -leg}, {far_side, stage.bottom + size}};
    const wipe_pacer descent(stage.clock, duration - zigzag_duration);
    for (int64_t k = 1; !first.walk.has_ended(); ++k) {
        court.move(first);
        court.move(second);
        descent.wipe_pace(stage.bottom / 2, k);
    }
}

Status wipe_crawling_beetles(const wipe_stage& stage) {
    auto beetles = QM_TRY(scatter_beetles(stage));
    const line_walker& longest = *std::ranges::max_element(beetles, {}, &line_walker::length);
    const beetle_painter painter(stage);

    const wipe_pacer pacer = stage.start();
    bool is_on_time = false;
    for (size_t step = 0; longest.progress < longest.length(); ++step) {
        stage.paint_pending();
        for (line_walker& beetle : beetles) painter.wipe_beetle_step(beetle, step, is_on_time);
        is_on_time = pacer.wipe_pace(longest.length(), longest.progress);
    }
    stage.show(stage.whole());
    return {};
}

}  // namespace qm
