// Styles that show the new image in square blocks.
#include <cmath>

#include "core/random.hpp"
#include "display/wipes/styles.hpp"

namespace qm {
namespace {

// 3.141592654 / 180, not the exact ratio: the blocks that a sweep takes at each angle depend on it.
constexpr double radians_per_degree = 0.017453292522222223;
constexpr int32_t quarter_turn = 90;
constexpr int32_t half_turn = 180;
constexpr int32_t full_turn = 360;

// Blocks count from the top left and measure `step` pixels a side, which must not be zero. The
// extra one covers the remainder: a width of 100 with a step of 16 gives 6 + 1 = 7 columns, which
// reach 112. The stage must outlive the grid, which keeps a reference to it.
struct block_grid {
    /// Enough blocks to reach past this column and this row.
    block_grid(const wipe_stage& on, int32_t right, int32_t bottom)
        : stage(on), columns(right / on.step + 1), rows(bottom / on.step + 1), total(columns * rows) {}
    explicit block_grid(const wipe_stage& on) : block_grid(on, on.width(), on.height()) {}

    /// The edges count in blocks.
    void show(const rect& blocks) const {
        // The right and bottom blocks are included, and so are the last pixels: blocks 2 to 3 of
        // 16 pixels span 32 to 63.
        const int32_t size = stage.step;
        stage.show(
            {blocks.left * size, blocks.top * size, (blocks.right + 1) * size - 1, (blocks.bottom + 1) * size - 1});
    }
    void show(int32_t column, int32_t row) const { show({column, row, column, row}); }

    double center_x() const { return columns * 0.5; }
    double center_y() const { return rows * 0.5; }

    const wipe_stage& stage;
    const int32_t columns;
    const int32_t rows;
    const int32_t total;
};

/// Shows each block of a grid once.
class block_record {
public:
    static Result<block_record> create(const block_grid& grid) {
        return block_record(grid, QM_TRY(buffer<uint32_t>::create(grid.total)));
    }

    /// False when it was shown before.
    bool show(int32_t column, int32_t row) {
        // Marks and tests in one step. The flags lie row after row, and the caller keeps both
        // indices inside the grid.
        if (std::exchange(is_shown_[row * grid_.columns + column], true)) return false;
        grid_.show(column, row);
        return true;
    }

    void show_rest() {
        for (int32_t column = 0; column < grid_.columns; ++column) {
            for (int32_t row = 0; row < grid_.rows; ++row) show(column, row);
        }
    }

private:
    block_record(const block_grid& grid, buffer<uint32_t> is_shown) : grid_(grid), is_shown_(std::move(is_shown)) {}

    const block_grid& grid_;
    buffer<uint32_t> is_shown_;
};

/// The quarters of a clock face, from 12 o'clock on.
enum quarter { top_right, bottom_right, bottom_left, top_left };

/// Shows the blocks that the hand passes in the degree that ends at `angle`, 1 to 90, of a quarter.
void show_wedge(const block_grid& grid, quarter part, int32_t angle) {
    // One degree becomes a run of blocks on each line from the centre outward, with ends that
    // follow from the tangent. In a 10 by 10 grid, degree 45 of top_right lies 5 - 3 = 2 from the
    // centre on row 3, so its run goes from column truncated(2 * tan 44° + 5) = 6 to truncated(2 *
    // tan 45° + 5) = 7.
    const double slope_before = std::tan((angle - 1) * radians_per_degree);
    // The tangent has no finite value at 90 degrees. There the run goes to the grid's edge
    // instead.
    const double slope = angle < quarter_turn ? std::tan(angle * radians_per_degree) : 0;
    const bool is_by_rows = part == top_right || part == bottom_left;
    const bool advances = part == top_right || part == bottom_right;
    const bool goes_outward_to_zero = part == top_right || part == top_left;
    const int32_t lines = is_by_rows ? grid.rows : grid.columns;
    const int32_t last = (is_by_rows ? grid.columns : grid.rows) - 1;
    const double center = is_by_rows ? grid.center_x() : grid.center_y();

    for (int32_t line = lines / 2; line >= 0 && line < lines; line += goes_outward_to_zero ? -1 : 1) {
        const double distance = is_by_rows ? grid.center_y() - line : line - grid.center_x();
        const int32_t before = truncated(distance * slope_before + center);
        const int32_t now = angle < quarter_turn ? truncated(distance * slope + center) : advances ? last : 0;
        // A run is given from low to high, so where the hand moves towards 0 its new position
        // comes first. The block at the previous position is included again, which leaves no gap
        // between degrees.
        const int32_t first = advances ? before : std::max(now, 0);
        const int32_t end = advances ? std::min(now, last) : before;
        grid.show(is_by_rows ? rect{first, line, end, line} : rect{line, first, line, end});
    }
}

/// One try of the random clock: a block from the part of the face that the hand has reached, shown if it was passed.
void try_block(const block_grid& grid, block_record& blocks, int32_t angle, double sine, double cosine) {
    // Early draws are limited to the side that the hand can have reached, which wastes fewer
    // tries: of 10 columns, the last 6 take part below 180 degrees.
    const int32_t column =
        angle < half_turn ? grid.columns - 1 - random_below(grid.columns / 2 + 1) : random_below(grid.columns);
    const int32_t row = random_below(angle < quarter_turn ? grid.rows / 2 + 1 : grid.rows);
    const double across = column - grid.center_x();
    const double up = grid.center_y() - row;
    // The test below splits the face along a whole line through the centre, so it would also
    // accept blocks on the left that the hand has yet to reach.
    if (sine > 0 && across < 0) return;
    // Zero or negative on the side that the hand has left behind. At 90 degrees, with a sine of 1
    // and a cosine of 0, a block 3 across and 2 up gives -2 and is shown; one 2 down gives 2 and
    // waits.
    if (across * cosine - up * sine <= 0) blocks.show(column, row);
}

}  // namespace

void wipe_diagonal(const wipe_stage& stage, wipe_side across, wipe_side down) {
    const int32_t size = stage.step;
    const int32_t columns = divide_rounding_up(stage.right, size);
    const int32_t rows = divide_rounding_up(stage.bottom, size);
    const int32_t count = stage.height() / size + stage.width() / size + 1;
    const wipe_pacer pacer = stage.start();
    // Diagonal k holds the blocks whose column and row add up to k - 1, so k = 0 shows nothing.
    // With 3 columns and 2 rows, k = 2 shows columns 1 and 0, and k = 4 just the far corner,
    // column 2 of row 1.
    for (int32_t k = 0; k < columns + rows; ++k) {
        for (int32_t row = std::max(k - columns, 0); row < std::min(k, rows); ++row) {
            const int32_t column = k - 1 - row;
            // Blocks are measured from the side where the wipe starts, so a partial block falls at
            // the opposite end.
            const int32_t x = across == wipe_side::right ? stage.right - (column + 1) * size : column * size;
            const int32_t y = down == wipe_side::bottom ? stage.bottom - (row + 1) * size : row * size;
            stage.show({x, y, x + size, y + size});
        }
        pacer.wipe_pace(count, k);
    }
}

Status wipe_random_blocks(const wipe_stage& stage) {
    // Far more than chance needs. In a huge grid the generator may never name some blocks.
    constexpr int64_t most_tries_per_block = 64;
    random_seed(stage.clock.seed());
    const block_grid grid(stage, stage.right, stage.bottom);
    block_record blocks = QM_TRY(block_record::create(grid));
    // The square root balances the size of a batch against their number: 99 blocks give batches of
    // 10 and 9 steps. A single block still gives 1, so the remainder below is defined.
    const int32_t batch = truncated(std::sqrt(grid.total + 1.0));

    const wipe_pacer pacer = stage.start();
    int32_t shown = 0;
    for (int64_t tries = most_tries_per_block * grid.total; tries > 0 && shown < grid.total; --tries) {
        const int32_t column = random_below(grid.columns);
        const int32_t row = random_below(grid.rows);
        if (blocks.show(column, row) && ++shown % batch == 0) pacer.wipe_pace(grid.total / batch, shown / batch);
    }
    blocks.show_rest();
    return {};
}

Status wipe_random_drip(const wipe_stage& stage) {
    const block_grid grid(stage);
    auto lengths = QM_TRY(buffer<int32_t>::create(grid.columns));
    const wipe_pacer pacer = stage.start();
    for (int32_t shown = 0; shown < grid.total;) {
        const int32_t column = random_below(grid.columns);
        // A full column is passed over without counting. `shown` rises with the lengths, so it
        // reaches the total when the last column is full.
        if (lengths[column] == grid.rows) continue;
        grid.show(column, lengths[column]++);
        // The step is roughly the average depth of the columns: block 25 of a grid with 10 columns
        // gives 25 / 10 + 1 = 3.
        pacer.wipe_pace(grid.rows + 1, ++shown / grid.columns + 1);
    }
    return {};
}

Status wipe_random_curtain(const wipe_stage& stage) {
    constexpr int32_t batch_count = 400;
    constexpr int32_t smallest_batch = 2;
    constexpr int32_t blocks_when_late = 3;
    const block_grid grid(stage);
    auto lengths = QM_TRY(buffer<int32_t>::create(grid.columns));
    // A larger grid is paced about 400 times: 1200 blocks give batches of 3.
    const int32_t batch = grid.total < batch_count ? smallest_batch : grid.total / batch_count;

    const wipe_pacer pacer = stage.start();
    bool is_on_time = true;
    for (int32_t shown = 0, batch_end = batch; shown < grid.total;) {
        const int32_t column = random_below(grid.columns);
        // A late wipe catches up by 3 blocks at once, but not past the last row. Zero means that
        // the column is full.
        const int32_t added = std::min(is_on_time ? 1 : blocks_when_late, grid.rows - lengths[column]);
        if (added == 0) continue;
        lengths[column] += added;
        shown += added;

        const int32_t left = column * stage.step;
        const int32_t hem = std::min(lengths[column] * stage.step - 1, stage.bottom);
        // The offset shrinks to 0 as the column fills, so the new image slides down with its lower
        // end first: with a bottom of 100, a hem of 31 gives 69.
        stage.show({left, 0, left + stage.step - 1, hem}, {left, stage.bottom - hem});
        if (shown < batch_end) continue;
        batch_end += batch;
        is_on_time = pacer.wipe_pace(grid.rows + 1, shown / grid.columns + 1);
    }
    return {};
}

void wipe_clock_sweep(const wipe_stage& stage) {
    random_seed(stage.clock.seed());
    const block_grid grid(stage);
    const wipe_pacer pacer = stage.start();
    for (const quarter part : {top_right, bottom_right, bottom_left, top_left}) {
        for (int32_t angle = 1; angle <= quarter_turn; ++angle) {
            show_wedge(grid, part, angle);
            // The order of the enumerators matters: degree 45 of bottom_right is step 1 * 90 + 45
            // = 135.
            pacer.wipe_pace(full_turn, part * quarter_turn + angle);
        }
    }
}

void wipe_double_clock_sweep(const wipe_stage& stage) {
    random_seed(stage.clock.seed());
    const block_grid grid(stage);
    const wipe_pacer pacer = stage.start();
    // Two hands half a turn apart cover the face in 180 steps. `part` is 0 or 1 here, which keeps
    // the step within that count.
    for (const auto& [part, opposite] : {std::pair(top_right, bottom_left), std::pair(bottom_right, top_left)}) {
        for (int32_t angle = 1; angle <= quarter_turn; ++angle) {
            show_wedge(grid, part, angle);
            show_wedge(grid, opposite, angle);
            pacer.wipe_pace(half_turn, part * quarter_turn + angle);
        }
    }
}

Status wipe_random_clock_sweep(const wipe_stage& stage) {
    constexpr int32_t first_angle = 5;
    constexpr int32_t paced_angles = 380;
    constexpr int32_t blocks_per_try = 25;
    constexpr int64_t last_tries_per_block = 4;
    random_seed(stage.clock.seed());
    const block_grid grid(stage);
    block_record blocks = QM_TRY(block_record::create(grid));

    const wipe_pacer pacer = stage.start();
    for (int32_t angle = first_angle; angle <= full_turn; ++angle) {
        // The full turn wraps to angle 0, where try_block accepts the left half of the face.
        const double radians = angle % full_turn * radians_per_degree;
        const double sine = std::sin(radians);
        const double cosine = std::cos(radians);
        // With 1000 blocks, a degree gets 40 tries and the full turn 4000, which fill holes before
        // show_rest. Below 25 blocks, the tries start at the full turn.
        const int64_t tries = angle < full_turn ? grid.total / blocks_per_try : last_tries_per_block * grid.total;
        for (int64_t i = 0; i < tries; ++i) {
            try_block(grid, blocks, angle, sine, cosine);
            pacer.wipe_pace(paced_angles, angle);
        }
    }
    blocks.show_rest();
    return {};
}

}  // namespace qm
