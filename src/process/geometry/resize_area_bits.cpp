// The area average of bitonal images, where each mean becomes a decision.
#include "process/geometry/area_passes.hpp"

namespace qm::area_average {
namespace {

/// Decides one cell after another along a row or a column by how much of it is 1-bits.
class coverage_rule {
public:
    /// A thin line across the border of two cells may fill half of neither. If it fills half a cell in all, it is kept
    /// in the second one.
    bool decide(double coverage, double cell_size) {
        constexpr double largest_plain_cell = 1.1;
        const double half = cell_size / 2;
        const bool keeps_line = is_open_ && cell_size > largest_plain_cell && coverage + previous_ >= half;
        const bool bit = coverage > half || keeps_line;
        is_open_ = !bit && coverage < half;
        previous_ = coverage;
        return bit;
    }

private:
    double previous_ = 0;
    bool is_open_ = false;  // the previous cell was a 0-bit, less than half covered
};

class bit_arithmetic {
public:
    using sample = uint8_t;
    static constexpr size_t channels = 1;

    explicit bit_arithmetic(const area_plan& plan) : plan_(plan) {}

    Status prepare() {
        QM_TRY(plan_.allocate(source_row_, plan_.across.source_length));
        QM_TRY(plan_.allocate(coverages_, plan_.across.length));
        QM_TRY(plan_.allocate(column_rules_, plan_.across.length));
        QM_TRY(plan_.allocate(decided_, plan_.across.length));
        return plan_.allocate(packed_, static_cast<int64_t>(plan_.result.stride()));
    }

    void resize_row(int32_t y, std::span<sample> samples) {
        const bytes row = source_row_;
        DIB_row_segment_get(plan_.source, {y, 0, plan_.across.source_length}, row);
        const std::span<const neighbours> pairs = plan_.pairs;
        for (size_t x = 0; x < pairs.size(); ++x)
            samples[x] = between(row[pairs[x].first], row[pairs[x].second], pairs[x].fraction);

        coverage_rule rule;
        const std::span<const cell> cells = plan_.cells;
        for (size_t x = 0; x < cells.size(); ++x) {
            const cell& covered = cells[x];
            int32_t whole = 0;
            for (int32_t k = covered.first + 1; k < covered.last; ++k) whole += row[k];
            const double last = covered.last_share == 0 ? 0 : row[covered.last] * covered.last_share;
            samples[x] = rule.decide(row[covered.first] * covered.first_share + whole + last, plan_.across.scale);
        }
    }

    Status interpolate(int32_t y, std::span<const sample> upper, std::span<const sample> lower, double fraction) {
        const bytes decided = decided_;
        for (size_t x = 0; x < decided.size(); ++x) decided[x] = between(upper[x], lower[x], fraction);
        return store(y);
    }

    Status average(int32_t y, const cell& covered, auto& rows) {
        QM_TRY(sum_rows<double>(rows, covered, coverages_, parts{}));
        for (size_t x = 0; x < decided_.size(); ++x)
            decided_[x] = column_rules_[x].decide(coverages_[x], plan_.down.scale);
        return store(y);
    }

private:
    struct parts {
        static double first(sample bit, double share) { return bit * share; }
        static double last(sample bit, double share) { return bit * share; }
    };

    /// The nearer bit; exactly halfway both must be 1.
    static sample between(sample first, sample second, double fraction) {
        return fraction < 0.5 ? first : fraction > 0.5 ? second : first & second;
    }

    Status store(int32_t y) {
        pack_indices<1>(decided_, packed_, 0);
        set_bits_after_row(packed_, plan_.across.length);
        return plan_.result.store_row(y, const_bytes(packed_));
    }

    const area_plan& plan_;
    buffer<uint8_t> source_row_;
    buffer<double> coverages_;
    buffer<coverage_rule> column_rules_;
    buffer<uint8_t> decided_;
    buffer<uint8_t> packed_;
};

}  // namespace

Status resize_bits(const area_plan& plan) { return run_passes(plan, bit_arithmetic(plan)); }

}  // namespace qm::area_average
