/*
 * Finds groups of touching pixels in one pass down the bitmap, holding just two rows of runs at a
 * time. deskew_boxes_collect cuts a row into runs and hands it to label_row with the runs of the
 * row before. There a run takes over the label of a run above that it touches, or opens a new box,
 * and box_forest joins the boxes of groups that turn out to be one.
 */
#include "process/geometry/components.hpp"

#include "process/access/segments.hpp"

namespace qm {
namespace {

/// Boxes that grow and merge. A label stays good after a merge: it leads to the box that took it in.
class box_forest {
public:
    size_t live_count() const { return live_count_; }

    /// Must precede add().
    Status reserve(size_t more) {
        const size_t needed = count_ + more;
        return needed <= nodes_.size() ? Status() : nodes_.resize(int64_t{2} * needed);
    }

    uint32_t add(const rect& box) {
        nodes_[count_] = {box, count_};
        ++live_count_;
        return count_++;
    }

    void grow(uint32_t label, const rect& added) {
        rect& box = nodes_[root_of(label)].box;
        box = {std::min(box.left, added.left), std::min(box.top, added.top), std::max(box.right, added.right),
               std::max(box.bottom, added.bottom)};
    }

    void merge(uint32_t label, uint32_t other) {
        label = root_of(label);
        other = root_of(other);
        if (label == other) return;
        grow(label, nodes_[other].box);
        nodes_[other].parent = label;
        --live_count_;
    }

    Result<buffer<rect>> live_boxes() const {
        auto boxes = QM_TRY(buffer<rect>::create(static_cast<int64_t>(live_count_)));
        size_t next = 0;
        for (uint32_t label = 0; label < count_; ++label) {
            if (nodes_[label].parent == label) boxes[next++] = nodes_[label].box;
        }
        return boxes;
    }

private:
    struct node {
        rect box;
        uint32_t parent;
    };

    uint32_t root_of(uint32_t label) {
        while (nodes_[label].parent != label) {
            // Halves the path on the way up: in a chain 5, 3, 1 label 5 is hung straight under 1,
            // so later look-ups are shorter.
            nodes_[label].parent = nodes_[nodes_[label].parent].parent;
            label = nodes_[label].parent;
        }
        return label;
    }

    buffer<node> nodes_;
    uint32_t count_ = 0;
    size_t live_count_ = 0;
};

struct ink_run {
    int32_t first, last;
    uint32_t label;
};

void label_row(std::span<ink_run> runs, std::span<const ink_run> above, int32_t y, box_forest& boxes) {
    for (ink_run& run : runs) {
        const rect box{run.first, y, run.last, y};
        // A run above that ends at 5 still touches one that starts at 6, by a corner, but not one
        // that starts at 7. It stays in `above` after use, since the next run may touch it too.
        const auto touches = [&](size_t i) { return i < above.size() && above[i].first - 1 <= run.last; };
        while (!above.empty() && above.front().last + 1 < run.first) above = above.subspan(1);

        run.label = touches(0) ? above.front().label : boxes.add(box);
        boxes.grow(run.label, box);
        for (size_t i = 1; touches(i); ++i) boxes.merge(run.label, above[i].label);
    }
}

}  // namespace

Result<buffer<rect>> deskew_boxes_collect(const bitmap& pixels, bool ink) {
    const int64_t width = pixels.width();
    const int64_t height = pixels.height();
    const int64_t row_limit = std::min(height, 2 * width);
    // On a page 1000 wide and 100 high, runs that start at column 200 or later are skipped, while
    // one that starts at 199 keeps its full length.
    const int64_t column_limit = width > 2 * height ? 2 * height : width - 1;

    runs_builder row = QM_TRY(runs_builder::create(pixels.width()));
    // Runs of one value have a gap between them, so a row 5 wide holds at most 3, which is 5 / 2 +
    // 1.
    auto runs = QM_TRY(buffer<ink_run>::create(width / 2 + 1));
    auto runs_above = QM_TRY(buffer<ink_run>::create(width / 2 + 1));
    size_t count_above = 0;

    box_forest boxes;
    for (int32_t y = 0; y < row_limit && boxes.live_count() <= most_boxes; ++y) {
        size_t count = 0;
        runs_row_from_bitmap(pixels, y, row);
        for_each_run(row.changes(), row.width(), [&](int32_t first, int32_t end, bool bit) {
            if (bit == ink && first < column_limit) runs[count++] = {first, end - 1, 0};
        });

        // add() does not check for room, and in the worst case no run touches one above and all of
        // them open a box.
        QM_TRY(boxes.reserve(count));
        label_row(runs.span().first(count), runs_above.span().first(count_above), y, boxes);
        runs.swap(runs_above);
        count_above = count;
    }
    return boxes.live_boxes();
}

}  // namespace qm
