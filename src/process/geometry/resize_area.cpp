// The area average: first along the rows, then along the columns. A direction that shrinks averages what a pixel
// covers; any other interpolates. The second pass pulls rows from the first as it needs them, so only two are ever
// held.
//
// Bytes, 16-bit samples and bits each have their own arithmetic, as a class with
//     sample                       the type of a value between the passes
//     resize_row(y, samples)       the first pass over source row y
//     interpolate(y, ...)          a row of the result from two rows of the first pass
//     average(y, cell, rows)       a row of the result from all the rows of its cell
#include "process/access/segments.hpp"
#include "process/geometry/resize_kernels.hpp"

namespace qm {
namespace {

using neighbours = resize_axis::neighbours;

/// What a pixel covers when shrinking: part of source pixel `first`, all of those between, and part of `last`. That
/// last part is 0 where the cell ends on an edge, and `last` may then be one past the source.
struct cell {
    int32_t first, last;
    double first_share, last_share;
};

cell cell_of(const resize_axis& axis, int32_t i) {
    const double start = i * axis.scale;
    const double end = std::min<double>((i + 1) * axis.scale, axis.source_length);
    const int32_t first = axis.pixel_at(start);
    const auto last = static_cast<int32_t>(end);
    return {first, last, first + 1 - start, end - last};
}

/// What the arithmetics share: the two bitmaps, and for each column of the result its cell or its neighbours.
struct area_plan {
    const bitmap& source;
    bitmap& result;
    resize_axis across = resize_axis::across(source, result);
    resize_axis down = resize_axis::down(source, result);
    int32_t allocation_error = source.has_runs() ? QM_ERR_ALLOC_FAILED : QM_ERR_NO_MEMORY;
    buffer<cell> cells;
    buffer<neighbours> pairs;

    Status map_columns() {
        QM_TRY(across.shrinks() ? allocate(cells, across.length) : allocate(pairs, across.length));
        for (size_t x = 0; x < cells.size(); ++x) cells[x] = cell_of(across, static_cast<int32_t>(x));
        for (size_t x = 0; x < pairs.size(); ++x) pairs[x] = across.neighbours_of(static_cast<int32_t>(x));
        return {};
    }

    template <class T>
    Status allocate(buffer<T>& room, int64_t count) const {
        return room.resize(count, allocation_error);
    }
};

/// The rows of the first pass, made in order when they are asked for. The last two stay.
template <class Arithmetic>
class first_pass {
public:
    using sample = Arithmetic::sample;

    first_pass(Arithmetic& arithmetic, std::span<sample> two_rows, const progress_meter& progress)
        : arithmetic_(arithmetic), two_rows_(two_rows), progress_(progress) {}

    Result<std::span<const sample>> row(int32_t y) {
        for (; made_ <= y; ++made_) {
            arithmetic_.resize_row(made_, place_of(made_));
            QM_TRY(progress_.report(made_));
        }
        return place_of(y);
    }

private:
    std::span<sample> place_of(int32_t y) const {
        const size_t size = two_rows_.size() / 2;
        return two_rows_.subspan(y % 2 * size, size);
    }

    Arithmetic& arithmetic_;
    std::span<sample> two_rows_;
    const progress_meter& progress_;
    int32_t made_ = 0;
};

/// Adds up a cell of rows: `add(sum, sample, share)` for the partly covered ones, and the others whole.
template <class Sum, class Rows, class Part>
Status sum_rows(Rows& rows, const cell& covered, std::span<Sum> sums, Part part_of) {
    const auto first = QM_TRY(rows.row(covered.first));
    for (size_t i = 0; i < sums.size(); ++i) sums[i] = part_of.first(first[i], covered.first_share);
    for (int32_t y = covered.first + 1; y < covered.last; ++y) {
        const auto whole = QM_TRY(rows.row(y));
        for (size_t i = 0; i < sums.size(); ++i) sums[i] += whole[i];
    }
    if (covered.last_share == 0) return {};
    const auto last = QM_TRY(rows.row(covered.last));
    for (size_t i = 0; i < sums.size(); ++i) sums[i] += part_of.last(last[i], covered.last_share);
    return {};
}

/// In integers. A boundary sample is split in 256ths, and what one cell does not take is carried to the next.
template <size_t Channels, class Sum>
class byte_arithmetic {
public:
    using sample = uint16_t;
    static constexpr size_t channels = Channels;

    explicit byte_arithmetic(const area_plan& plan) : plan_(plan) {}

    Status prepare() {
        QM_TRY(plan_.allocate(sums_, int64_t{plan_.across.length} * Channels));
        QM_TRY(plan_.allocate(fractions_, plan_.across.length));
        for (size_t x = 0; x < plan_.cells.size(); ++x) fractions_[x] = in_256ths(plan_.cells[x].last_share);
        for (size_t x = 0; x < plan_.pairs.size(); ++x) fractions_[x] = in_256ths(plan_.pairs[x].fraction);
        return plan_.allocate(running_sums_,
                              plan_.across.shrinks() ? (int64_t{plan_.across.source_length} + 2) * Channels : 0);
    }

    void resize_row(int32_t y, std::span<sample> samples) {
        const const_bytes row = plan_.source.row(y);
        if (!plan_.across.shrinks()) return interpolate_row(row, samples);
        if (keeps_sums_) return average_row(row, samples, [](uint32_t sum) { return static_cast<sample>(sum); });
        average_row(row, samples, [by = reciprocal(plan_.across.scale, wide_bits)](uint32_t sum) {
            return divided(sum, by, wide_bits);
        });
    }

    Status interpolate(int32_t y, std::span<const sample> upper, std::span<const sample> lower, double fraction) {
        const bytes target = plan_.result.row(y);
        const uint8_t share = in_256ths(fraction);
        for (size_t i = 0; i < upper.size(); ++i) target[i] = between(upper[i], lower[i], share);
        return {};
    }

    Status average(int32_t y, const cell& covered, auto& rows) {
        QM_TRY(sum_rows<Sum>(rows, covered, sums_, carried_parts{}));
        const bytes target = plan_.result.row(y);
        const std::span<const Sum> sums = sums_;
        const double area = plan_.across.scale * plan_.down.scale;
        if (keeps_sums_ && area > largest_area_by_reciprocal) {
            for (size_t i = 0; i < sums.size(); ++i)
                target[i] = truncated<uint8_t>(static_cast<double>(sums[i]) / area);
        } else {
            const int32_t bits = keeps_sums_ ? narrow_bits : wide_bits;
            const uint32_t by = reciprocal(keeps_sums_ ? area : plan_.down.scale, bits);
            for (size_t i = 0; i < sums.size(); ++i) target[i] = divided(static_cast<uint32_t>(sums[i]), by, bits);
        }
        return {};
    }

private:
    static constexpr int32_t wide_bits = 24;
    static constexpr int32_t narrow_bits = 16;
    static constexpr double largest_area_by_reciprocal = 256;

    static uint8_t in_256ths(double share) { return static_cast<uint8_t>(share * 256); }
    static uint32_t part_of(uint32_t value, uint32_t share) { return (value * share) >> 8; }
    static uint32_t reciprocal(double divisor, int32_t bits) { return truncated<uint32_t>((1 << bits) / divisor); }

    static uint8_t divided(uint32_t sum, uint32_t reciprocal, int32_t bits) {
        return static_cast<uint8_t>(std::min<uint32_t>((sum * reciprocal) >> bits, UINT8_MAX));
    }

    static uint8_t between(uint32_t first, uint32_t second, uint32_t share) {
        return static_cast<uint8_t>((first * (256 - share) + second * share) >> 8);
    }

    struct carried_parts {
        static uint32_t first(uint32_t value, double share) { return value - last(value, 1 - share); }
        static uint32_t last(uint32_t value, double share) { return part_of(value, in_256ths(share)); }
    };

    void interpolate_row(const_bytes row, std::span<sample> samples) const {
        for (size_t x = 0; x < plan_.pairs.size(); ++x) {
            const size_t first = plan_.pairs[x].first * Channels;
            const size_t second = plan_.pairs[x].second * Channels;
            for (size_t c = 0; c < Channels; ++c)
                samples[x * Channels + c] = between(row[first + c], row[second + c], fractions_[x]);
        }
    }

    /// With the sums up to each pixel at hand, a cell is a difference, however many pixels it has.
    template <class Finish>
    void average_row(const_bytes row, std::span<sample> samples, Finish finish) {
        const std::span<uint32_t> before = running_sums_;
        const size_t size = plan_.across.source_length * Channels;
        std::array<uint32_t, Channels> total{};
        for (size_t i = 0; i < size; i += Channels) {
            for (size_t c = 0; c < Channels; ++c) before[i + Channels + c] = total[c] += row[i + c];
        }

        std::array<uint32_t, Channels> taken{};
        const std::span<const cell> cells = plan_.cells;
        for (size_t x = 0; x < cells.size(); ++x) {
            const size_t last = cells[x].last * Channels;
            const uint32_t share = fractions_[x];
            for (size_t c = 0; c < Channels; ++c) {
                const uint32_t up_to_end =
                    before[last + c] + part_of(before[last + Channels + c] - before[last + c], share);
                samples[x * Channels + c] = finish(up_to_end - std::exchange(taken[c], up_to_end));
            }
        }
    }

    const area_plan& plan_;

    // Where both directions shrink and a row's sums fit a sample, a pixel is divided only once.
    bool keeps_sums_ = plan_.across.shrinks() && plan_.down.shrinks() && plan_.across.scale <= UINT8_MAX;

    buffer<uint8_t> fractions_;
    buffer<uint32_t> running_sums_;
    buffer<Sum> sums_;
};

/// Each part of a boundary sample is truncated on its own.
class word_arithmetic {
public:
    using sample = int64_t;
    static constexpr size_t channels = 1;

    word_arithmetic(const area_plan& plan, bool is_signed) : plan_(plan), is_signed_(is_signed) {}

    Status prepare() { return plan_.allocate(sums_, plan_.across.length); }

    void resize_row(int32_t y, std::span<sample> samples) const {
        const pixel_row<16> row(plan_.source.row(y));
        const auto value = [&](int32_t x) {
            return is_signed_ ? sample{static_cast<int16_t>(row.get(x))} : sample{row.get(x)};
        };
        for (size_t x = 0; x < plan_.pairs.size(); ++x) {
            const neighbours& around = plan_.pairs[x];
            samples[x] = between(value(around.first), value(around.second), around.fraction);
        }
        for (size_t x = 0; x < plan_.cells.size(); ++x) {
            const cell& covered = plan_.cells[x];
            sample sum = parts::first(value(covered.first), covered.first_share);
            for (int32_t k = covered.first + 1; k < covered.last; ++k) sum += value(k);
            if (covered.last_share != 0) sum += parts::last(value(covered.last), covered.last_share);
            samples[x] = plan_.down.shrinks() ? sum : divided(sum, plan_.across.scale);
        }
    }

    Status interpolate(int32_t y, std::span<const sample> upper, std::span<const sample> lower, double fraction) {
        const pixel_row<16> target(plan_.result.row(y));
        for (size_t x = 0; x < upper.size(); ++x)
            target.set(x, static_cast<uint32_t>(between(upper[x], lower[x], fraction)));
        return {};
    }

    Status average(int32_t y, const cell& covered, auto& rows) {
        QM_TRY(sum_rows<sample>(rows, covered, sums_, parts{}));
        const double area = std::max(plan_.across.scale, 1.0) * plan_.down.scale;
        const pixel_row<16> target(plan_.result.row(y));
        for (size_t x = 0; x < sums_.size(); ++x) target.set(x, static_cast<uint32_t>(divided(sums_[x], area)));
        return {};
    }

private:
    struct parts {
        static sample first(sample value, double share) {
            return static_cast<sample>(share * static_cast<double>(value));
        }
        static sample last(sample value, double share) { return first(value, share); }
    };

    static sample divided(sample sum, double divisor) {
        return static_cast<sample>(static_cast<double>(sum) / divisor);
    }

    static sample between(sample first, sample second, double fraction) {
        constexpr int32_t fraction_bits = 16;
        return first + (((second - first) * static_cast<int32_t>(fraction * (1 << fraction_bits))) >> fraction_bits);
    }

    const area_plan& plan_;
    bool is_signed_;
    buffer<sample> sums_;
};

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

template <class Arithmetic>
Status run_passes(const area_plan& plan, Arithmetic arithmetic) {
    const resize_axis& down = plan.down;
    buffer<typename Arithmetic::sample> two_rows;
    QM_TRY(plan.allocate(two_rows, int64_t{2} * plan.across.length * Arithmetic::channels));
    QM_TRY(arithmetic.prepare());

    const int32_t step_count = saturated<int32_t>(int64_t{down.source_length} + down.length);
    const progress_meter progress(step_count);
    first_pass<Arithmetic> rows(arithmetic, two_rows, progress);
    for (int32_t y = 0; y < down.length; ++y) {
        if (down.shrinks()) {
            QM_TRY(arithmetic.average(y, cell_of(down, y), rows));
        } else {
            const neighbours around = down.neighbours_of(y);
            const auto lower = QM_TRY(rows.row(around.second));
            QM_TRY(arithmetic.interpolate(y, QM_TRY(rows.row(around.first)), lower, around.fraction));
        }
    }

    // Progress counts all the source's rows before those of the result.
    QM_TRY(rows.row(down.source_length - 1));
    for (int32_t step = down.source_length; step < step_count; ++step) QM_TRY(progress.report(step));
    return {};
}

template <size_t Channels>
Status run_byte_passes(const area_plan& plan) {
    constexpr double largest_area_in_32_bits = 1 << 23;
    if (plan.across.scale * plan.down.scale > largest_area_in_32_bits)
        return run_passes(plan, byte_arithmetic<Channels, uint64_t>(plan));
    return run_passes(plan, byte_arithmetic<Channels, uint32_t>(plan));
}

}  // namespace

Status resize_area_average(const bitmap& source, bitmap& result, bool is_signed) {
    area_plan plan{source, result};
    QM_TRY(plan.map_columns());
    switch (source.bits()) {
        case 1: return run_passes(plan, bit_arithmetic(plan));
        case 8: return run_byte_passes<1>(plan);
        case 16: return run_passes(plan, word_arithmetic(plan, is_signed));
        case 24: return run_byte_passes<3>(plan);
        default: return run_byte_passes<4>(plan);
    }
}

}  // namespace qm
