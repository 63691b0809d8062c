// The area average of bytes and of 16-bit samples.
#include "process/geometry/area_passes.hpp"

namespace qm::area_average {
namespace {

/// In integers. A boundary sample is split in 256ths, and what one cell does not take is carried to the next.
template <size_t Channels, class Sum>
class byte_arithmetic {
public:
    using sample = uint16_t;
    static constexpr size_t channels = Channels;

    explicit byte_arithmetic(const area_plan& plan) : plan_(plan) {}

    // Allocation can fail, so it happens here and not in the constructor. Both loops write to the
    // same buffer because a row is either averaged by cells or interpolated by pairs.
    Status prepare() {
        QM_TRY(plan_.allocate(sums_, int64_t{plan_.across.length} * Channels));
        QM_TRY(plan_.allocate(fractions_, plan_.across.length));
        for (size_t x = 0; x < plan_.cells.size(); ++x) fractions_[x] = in_256ths(plan_.cells[x].last_share);
        for (size_t x = 0; x < plan_.pairs.size(); ++x) fractions_[x] = in_256ths(plan_.pairs[x].fraction);
        // The sum of the first n pixels is stored at pixel n, which takes one pixel more than the
        // row. The second extra one lets a cell whose last pixel is source_length read on; with a
        // share of 0 it adds nothing.
        return plan_.allocate(running_sums_,
                              plan_.across.shrinks() ? (int64_t{plan_.across.source_length} + 2) * Channels : 0);
    }

    // Yields finished bytes, or plain sums if keeps_sums_ is set, and average() has to divide
    // accordingly.
    void resize_row(int32_t y, std::span<sample> samples) {
        const const_bytes row = plan_.source.row(y);
        if (!plan_.across.shrinks()) return interpolate_row(row, samples);
        // The scale is at most 255 here, so a sum is at most 255 * 255 = 65025 and fits 16 bits.
        if (keeps_sums_) return average_row(row, samples, [](uint32_t sum) { return static_cast<sample>(sum); });
        average_row(row, samples, [by = reciprocal(plan_.across.scale, wide_bits)](uint32_t sum) {
            return divided(sum, by, wide_bits);
        });
    }

    // Needs finished bytes as samples. That holds when the height does not shrink, since
    // keeps_sums_ is then false.
    Status interpolate(int32_t y, std::span<const sample> upper, std::span<const sample> lower, double fraction) {
        const bytes target = plan_.result.row(y);
        const uint8_t share = in_256ths(fraction);
        for (size_t i = 0; i < upper.size(); ++i) target[i] = between(upper[i], lower[i], share);
        return {};
    }

    // Kept sums still have to be divided by the whole area of a cell; finished bytes only by its
    // height.
    Status average(int32_t y, const cell& covered, auto& rows) {
        QM_TRY(sum_rows<Sum>(rows, covered, sums_, carried_parts{}));
        const bytes target = plan_.result.row(y);
        const std::span<const Sum> sums = sums_;
        const double area = plan_.across.scale * plan_.down.scale;
        // A 16-bit reciprocal gets too coarse for large areas. For 300 it is 218, which turns a
        // sum of 60000 into 199, while the division gives 200.
        if (keeps_sums_ && area > largest_area_by_reciprocal) {
            for (size_t i = 0; i < sums.size(); ++i)
                target[i] = truncated<uint8_t>(static_cast<double>(sums[i]) / area);
        } else {
            // With kept sums and cells of 2 by 2 the reciprocal is 65536 / 4 = 16384, and a sum of
            // 1020 becomes 255.
            const int32_t bits = keeps_sums_ ? narrow_bits : wide_bits;
            const uint32_t by = reciprocal(keeps_sums_ ? area : plan_.down.scale, bits);
            for (size_t i = 0; i < sums.size(); ++i) target[i] = divided(static_cast<uint32_t>(sums[i]), by, bits);
        }
        return {};
    }

private:
    // A sum of at most 255 * scale times 2^24 / scale stays below 2^32, so divided() can multiply
    // in 32 bits.
    static constexpr int32_t wide_bits = 24;
    static constexpr int32_t narrow_bits = 16;
    static constexpr double largest_area_by_reciprocal = 256;

    // The share must be below 1, because 256 does not fit the byte.
    static uint8_t in_256ths(double share) { return static_cast<uint8_t>(share * 256); }
    static uint32_t part_of(uint32_t value, uint32_t share) { return (value * share) >> 8; }
    static uint32_t reciprocal(double divisor, int32_t bits) { return truncated<uint32_t>((1 << bits) / divisor); }

    static uint8_t divided(uint32_t sum, uint32_t reciprocal, int32_t bits) {
        return static_cast<uint8_t>(std::min<uint32_t>((sum * reciprocal) >> bits, UINT8_MAX));
    }

    // The weights add up to 256, so equal inputs come out unchanged and a share of 0 gives the
    // first one exactly.
    static uint8_t between(uint32_t first, uint32_t second, uint32_t share) {
        return static_cast<uint8_t>((first * (256 - share) + second * share) >> 8);
    }

    // The first part is whatever the last part of the cell before left over. Of 101 split in half,
    // one cell takes 50 and the next 51, so nothing is lost. A first share of 1 takes the whole
    // value.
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
            // Written one pixel ahead: the entry at a pixel holds the sum of all those before it,
            // without the pixel itself.
            for (size_t c = 0; c < Channels; ++c) before[i + Channels + c] = total[c] += row[i + c];
        }

        // Per channel, the sum up to the end of the previous cell. Cells must therefore be visited
        // from left to right.
        std::array<uint32_t, Channels> taken{};
        const std::span<const cell> cells = plan_.cells;
        for (size_t x = 0; x < cells.size(); ++x) {
            const size_t last = cells[x].last * Channels;
            const uint32_t share = fractions_[x];
            // For the row 10, 20, 30 and cells of 1.5 pixels, the first cell ends at 10 + 20 / 2 =
            // 20 and the second at 60, so their sums are 20 and 40.
            for (size_t c = 0; c < Channels; ++c) {
                const uint32_t up_to_end =
                    before[last + c] + part_of(before[last + Channels + c] - before[last + c], share);
                samples[x * Channels + c] = finish(up_to_end - std::exchange(taken[c], up_to_end));
            }
        }
    }

    // Held by reference, so the plan has to outlive the passes.
    const area_plan& plan_;

    // Where both directions shrink and a row's sums fit a sample, a pixel is divided only once.
    bool keeps_sums_ = plan_.across.shrinks() && plan_.down.shrinks() && plan_.across.scale <= UINT8_MAX;

    buffer<uint8_t> fractions_;
    buffer<uint32_t> running_sums_;
    // One sum per channel of a result pixel, refilled by average() for each result row.
    buffer<Sum> sums_;
};

/// Each part of a boundary sample is truncated on its own.
class word_arithmetic {
public:
    using sample = int64_t;
    static constexpr size_t channels = 1;

    word_arithmetic(const area_plan& plan, bool is_signed) : plan_(plan), is_signed_(is_signed) {}

    Status prepare() { return plan_.allocate(sums_, plan_.across.length); }

    // The pairs serve a row that is interpolated, the cells one that is averaged.
    void resize_row(int32_t y, std::span<sample> samples) const {
        const pixel_row<16> row(plan_.source.row(y));
        // The same 16 bits are read either way: 0xFFFF is -1 if signed, otherwise 65535.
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
            // With a share of 0 the last pixel is not part of the cell and may lie beyond the row,
            // so it is not read.
            if (covered.last_share != 0) sum += parts::last(value(covered.last), covered.last_share);
            // If the height shrinks too, the sum goes on undivided and average() divides once by
            // the whole area.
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
        // A width that does not shrink left single values, not sums, so a scale below 1 must not
        // count: with 0.5 across and 3 down the divisor is 3.
        const double area = std::max(plan_.across.scale, 1.0) * plan_.down.scale;
        const pixel_row<16> target(plan_.result.row(y));
        for (size_t x = 0; x < sums_.size(); ++x) target.set(x, static_cast<uint32_t>(divided(sums_[x], area)));
        return {};
    }

private:
    // Half of 101 is 50 for both cells, so 1 is lost, unlike with carried_parts.
    struct parts {
        static sample first(sample value, double share) {
            return static_cast<sample>(share * static_cast<double>(value));
        }
        static sample last(sample value, double share) { return first(value, share); }
    };

    static sample divided(sample sum, double divisor) {
        return static_cast<sample>(static_cast<double>(sum) / divisor);
    }

    // The fraction has 16 bits, and the shift rounds down for negative differences as well:
    // halfway from 10 to 7 gives 10 - 2 = 8.
    static sample between(sample first, sample second, double fraction) {
        constexpr int32_t fraction_bits = 16;
        return first + (((second - first) * static_cast<int32_t>(fraction * (1 << fraction_bits))) >> fraction_bits);
    }

    const area_plan& plan_;
    bool is_signed_;
    buffer<sample> sums_;
};

template <size_t Channels>
Status run_byte_passes(const area_plan& plan) {
    // Up to this area a sum is at most 255 * 2^23, about 2.1 billion, which fits 32 bits. Larger
    // cells are summed in 64 bits.
    constexpr double largest_area_in_32_bits = 1 << 23;
    if (plan.across.scale * plan.down.scale > largest_area_in_32_bits)
        return run_passes(plan, byte_arithmetic<Channels, uint64_t>(plan));
    return run_passes(plan, byte_arithmetic<Channels, uint32_t>(plan));
}

}  // namespace
}  // namespace qm::area_average

namespace qm {

Status resize_area_average(const bitmap& source, bitmap& result, bool is_signed) {
    using namespace area_average;
    area_plan plan{source, result};
    // Must come before the passes, whose prepare() reads the cells and pairs.
    QM_TRY(plan.map_columns());
    switch (source.bits()) {
        case 1: return resize_bits(plan);
        // This averages palette indices as if they were shades; check_request() lets only grey
        // palettes through to it.
        case 8: return run_byte_passes<1>(plan);
        case 16: return run_passes(plan, word_arithmetic(plan, is_signed));
        case 24: return run_byte_passes<3>(plan);
        // Meant for 32-bit pixels, with four bytes averaged independently. check_request() has
        // already refused 4-bit images for this method.
        default: return run_byte_passes<4>(plan);
    }
}

}  // namespace qm
