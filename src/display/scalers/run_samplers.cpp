// The samplers of run lists. Their work on a row goes by its visible runs, not by its pixels.
#include "display/scalers/cells.hpp"
#include "image/bits.hpp"

namespace qm {
namespace {

/// Finds the scaled columns that a change of a run list affects.
class column_finder {
public:
    static Result<column_finder> create(std::span<const int32_t> edges) {
        column_finder finder;
        finder.first_ = edges.front();
        finder.last_ = edges.back();
        QM_TRY(finder.edges_before_.resize(finder.last_ - finder.first_ + 1));
        uint32_t count = 0;
        for (int32_t column = finder.first_; column <= finder.last_; ++column) {
            while (edges[count] < column) ++count;
            finder.edges_before_[column - finder.first_] = count;
        }
        return finder;
    }

    /// The changes after the first edge and up to the last, and the value of the row at the first edge.
    std::pair<std::span<const uint16_t>, bool> visible(runs_row row) const {
        const std::span<const uint16_t> changes = row.changes();
        const auto begin = std::ranges::upper_bound(changes, first_);
        return {{begin, std::upper_bound(begin, changes.end(), last_)}, (begin - changes.begin()) % 2 == 0};
    }

    /// The index of the first edge that is not left of a visible change.
    uint32_t edge_from(int32_t change) const { return edges_before_[change - first_]; }

private:
    int32_t first_ = 0;
    int32_t last_ = 0;
    buffer<uint32_t> edges_before_;
};

class run_point_sampler final : public row_sampler {
public:
    run_point_sampler(const sampler_request& request, column_finder finder)
        : pixels_(request.image.pixels), count_(request.columns.count()), finder_(std::move(finder)) {}

    void fetch(source_rows rows, bytes samples) override {
        const auto [changes, starts_with_one] = finder_.visible(pixels_.runs(rows.bottom));
        const bytes row = samples.first(divide_rounding_up(count_, 8));
        std::ranges::fill(row, starts_with_one ? 0xFF : 0);
        for (size_t i = 0; i < changes.size(); i += 2) {
            const size_t end = i + 1 < changes.size() ? finder_.edge_from(changes[i + 1]) : count_;
            bits_fill(row, finder_.edge_from(changes[i]), end, !starts_with_one);
        }
    }

private:
    const bitmap& pixels_;
    const size_t count_;
    const column_finder finder_;
};

/// A change to 1 at column c adds e - c ones to the left of every later edge e, and a change to 0 takes as many away.
/// So each change is noted at its next edge only, as a slope and an offset, and one sweep adds them up.
class run_cell_sampler final : public cell_sampler {
public:
    static Result<owned_sampler> create(sampler_request& request, column_finder finder) {
        auto sampler = std::make_unique<run_cell_sampler>(request, std::move(finder));
        QM_TRY(sampler->allocate());
        QM_TRY(sampler->slopes_.resize(std::ssize(sampler->columns_.edges())));
        return sampler;
    }

    run_cell_sampler(sampler_request& request, column_finder finder)
        : cell_sampler(request), finder_(std::move(finder)) {}

private:
    void count_ones(source_rows rows, std::span<int64_t> left_of_edge) override {
        const std::span<int32_t> slopes = slopes_.span();
        for (int32_t y = rows.bottom; y > rows.bottom - rows.count; --y) {
            const auto [changes, starts_with_one] = finder_.visible(pixels_.runs(y));
            slopes[0] += starts_with_one;
            int32_t sign = starts_with_one ? -1 : 1;
            for (const int32_t change : changes) {
                const uint32_t edge = finder_.edge_from(change);
                slopes[edge] += sign;
                left_of_edge[edge] -= sign * change;
                sign = -sign;
            }
        }

        const std::span<const int32_t> edges = columns_.edges();
        int64_t slope = 0;
        int64_t offset = 0;
        for (size_t i = 0; i < edges.size(); ++i) {
            slope += std::exchange(slopes[i], 0);
            offset += left_of_edge[i];
            left_of_edge[i] = slope * edges[i] + offset;
        }
    }

    const column_finder finder_;
    buffer<int32_t> slopes_;  // all 0 between rows
};

}  // namespace

Result<owned_sampler> rle_sampler_create(sampler_request request) {
    column_finder finder = QM_TRY(column_finder::create(request.columns.edges()));
    if (request.prep.antialiasing.is_on()) return run_cell_sampler::create(request, std::move(finder));
    return std::make_unique<run_point_sampler>(request, std::move(finder));
}

}  // namespace qm
