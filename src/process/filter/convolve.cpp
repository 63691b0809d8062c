/*
 * Convolves an area with a kernel of integer weights, row by row. convolve picks the sample type
 * from the depth, convolve_samples picks a sum type wide enough for the kernel, and filter_rows
 * runs a row_convolver over windows of source rows. The convolver cuts a row into stretches and
 * takes each through three steps: accumulate fills sums_, scale turns them into results_, and
 * deliver writes samples. Each stretch overwrites both buffers, so the steps must keep this order
 * and one convolver cannot work on two rows at the same time.
 */
#include "process/filter/convolve.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace qm {
namespace {

/// A weight that is not 0, and its place in the kernel.
struct tap {
    int32_t column, row, weight;
};

std::vector<tap> taps_of(const KERNEL_record& kernel) {
    std::vector<tap> taps;
    for (int32_t row = 0; row < kernel.size.height; ++row) {
        for (int32_t column = 0; column < kernel.size.width; ++column) {
            if (const int32_t weight = kernel.weights[row][column]) taps.push_back({column, row, weight});
        }
    }
    return taps;
}

/// A normalizer with the same effect whose products are all finite.
double tamed(double normalizer) {
    // Any sum other than 0 is at least 1 in size, so 1e30 saturates it just as infinity would. A
    // sum of 0 stays 0, whereas 0 times infinity would be NaN, which cannot be converted to an
    // integer.
    constexpr double always_saturating = 1e30;
    return std::isnan(normalizer) ? 0 : std::clamp(normalizer, -always_saturating, always_saturating);
}

/// Makes the rows of one convolution. `Sum` can hold every weighted sum; the narrower it is, the more fit in a vector.
template <class Sample, class Sum>
class row_convolver {
public:
    row_convolver(const bitmap_view& pixels, const rect& area, const KERNEL_record& kernel,
                  const convolve_options& options)
        : pixels_(pixels),
          area_(area),
          inner_(convolve_rect_inset(pixels, area, kernel.size)),
          size_(kernel.size),
          taps_(taps_of(kernel)),
          normalizer_(tamed(kernel.normalizer)),
          rounding_(sizeof(Sample) == 2 && options.rounds_16_bits ? 0.5 : 0),
          result_mode_(kernel.result_mode),
          options_(options) {
        for (const tap& each : taps_) total_weight_ += each.weight;
    }

    void operator()(row_window<Sample>& window) {
        for (int32_t x = area_.left; x <= area_.right;) {
            // Inner columns have all their neighbours across and can share a stretch; each border
            // column lacks different ones and goes alone. For a kernel 3 wide and a full row of
            // 1000 pixels, the stretches are 1, 512, 486 and 1.
            const bool is_inner = x >= inner_.left && x <= inner_.right;
            const int32_t count = is_inner ? std::min(inner_.right - x + 1, most_stretch_pixels) : 1;
            convolve_stretch(window, x, count);
            x += count;
        }
    }

private:
    static constexpr int32_t most_stretch_pixels = 512;
    static constexpr size_t most_stretch_samples = most_stretch_pixels * sizeof(color);
    static constexpr int32_t greatest = std::numeric_limits<Sample>::max();

    /// Convolves pixels that all lack the same neighbours.
    void convolve_stretch(row_window<Sample>& window, int32_t x, int32_t count) {
        const size_t per_pixel = window.samples_per_pixel();
        const std::span<Sample> output = window.output().subspan((x - area_.left) * per_pixel, count * per_pixel);
        const Sample* source = window.at(x, window.y());

        const int64_t missing_weight = accumulate(window, x, output.size());
        // When the weights add up to 0, neighbor leaves nothing out and both values are 0. The
        // first test keeps such a kernel from counting as unreached.
        const bool is_unreached = missing_weight != 0 && missing_weight == total_weight_;
        if (is_unreached && options_.keeps_unreached_pixels) {
            std::copy_n(source, output.size(), output.begin());
        } else {
            scale(output.size(), missing_weight);
            deliver(source, output);
        }
    }

    /// The column or row that a tap reads along one axis, unless it is left out.
    std::optional<int32_t> neighbor(int32_t center, int32_t index, int32_t side, int32_t length) const {
        // With a side of 3 and a centre of 0, first is -1. Index 0 then asks for position -1,
        // which does not exist, and its opposite is position 1.
        const int64_t first = int64_t{center} - side / 2;
        if (first + index >= 0 && first + index < length) return static_cast<int32_t>(first + index);
        // A total of 0 offers no full weight to scale up to. Reading a substitute keeps the
        // weights cancelling, so a flat area still sums to 0 at the border.
        if (total_weight_ != 0) return std::nullopt;
        // In a bitmap smaller than the kernel, the opposite neighbour can be missing too.
        return static_cast<int32_t>(std::clamp<int64_t>(first + side - 1 - index, 0, length - 1));
    }

    /// Fills sums_ and returns the weight that was left out.
    int64_t accumulate(const row_window<Sample>& window, int32_t x, size_t count) {
        int64_t missing_weight = 0;
        std::fill_n(sums_.begin(), count, 0);
        for (const tap& each : taps_) {
            // The place is looked up for the first pixel only; add_weighted reads on from there
            // for the rest of the stretch.
            const auto column = neighbor(x, each.column, size_.width, pixels_.width());
            const auto row = neighbor(window.y(), each.row, size_.height, pixels_.height());
            if (column && row) {
                add_weighted(sums_.data(), window.at(*column, *row), count, static_cast<Sum>(each.weight));
            } else {
                missing_weight += each.weight;
            }
        }
        return missing_weight;
    }

    static void add_weighted(Sum* __restrict sums, const Sample* samples, size_t count, Sum weight) {
        // The cast back to Sum loses nothing: convolve_samples chose the type by the total of all
        // absolute products, which bounds each partial sum too.
        for (size_t i = 0; i < count; ++i) sums[i] = static_cast<Sum>(sums[i] + samples[i] * weight);
    }

    /// Turns sums_ into results_.
    void scale(size_t count, int64_t missing_weight) {
        const auto fill = [&, rounding = rounding_](auto value_of) {
            for (size_t i = 0; i < count; ++i) {
                const double value = value_of(static_cast<double>(sums_[i])) + rounding;
                // Limiting comes before the conversion because a double outside int32_t cannot be
                // converted. Negative values survive for the result modes to handle. The
                // conversion truncates, so 2.7 becomes 2, or 3 when 0.5 was added.
                results_[i] = static_cast<int32_t>(std::min<double>(std::max<double>(value, -greatest), greatest));
            }
        };

        const double normalizer = normalizer_;
        const auto total = static_cast<double>(total_weight_);
        const auto present = static_cast<double>(total_weight_ - missing_weight);
        if (missing_weight == 0) {
            fill([=](double sum) { return sum * normalizer; });
        } else if (missing_weight != total_weight_) {
            // Take nine weights of 1, a normalizer of 1/9 and a corner pixel that reaches four
            // neighbours of 90. The sum of 360 becomes 360 / 9 * 9 / 4 = 90, so the corner does
            // not darken.
            fill([=](double sum) { return sum * normalizer * total / present; });
        } else {
            // The weight that is present is 0 here, and the scaling above would divide by it.
            std::fill_n(results_.begin(), count, 0);
        }
    }

    /// Turns results_ into samples.
    void deliver(const Sample* source, std::span<Sample> output) const {
        constexpr int32_t half = greatest / 2;
        // The value that stands for a result of 0 is 127 at 8 bits and 32768 at 16 bits.
        constexpr int32_t offset = sizeof(Sample) == 1 ? half : half + 1;
        const auto fill = [&](int32_t least, int32_t most, auto value_at) {
            for (size_t i = 0; i < output.size(); ++i)
                output[i] = static_cast<Sample>(std::clamp(value_at(i), least, most));
        };

        if (options_.adds_to_source) return fill(0, greatest, [&](size_t i) { return results_[i] + source[i]; });
        switch (result_mode_) {
            case QM_CONVOLVE_ABSOLUTE: return fill(0, greatest, [&](size_t i) { return std::abs(results_[i]); });
            // Negative results wrap when stored in the unsigned sample: at 8 bits the range is
            // -127 to 128, and -1 is stored as 255.
            case QM_CONVOLVE_SIGNED: return fill(-half, half + 1, [&](size_t i) { return results_[i]; });
            case QM_CONVOLVE_OFFSET: return fill(0, greatest, [&](size_t i) { return results_[i] + offset; });
            default: return fill(0, greatest, [&](size_t i) { return results_[i]; });
        }
    }

    bitmap_view pixels_;
    rect area_;
    rect inner_;
    neighborhood size_;
    std::vector<tap> taps_;
    int64_t total_weight_ = 0;
    double normalizer_;
    double rounding_;
    int32_t result_mode_;
    convolve_options options_;
    std::array<Sum, most_stretch_samples> sums_{};
    std::array<int32_t, most_stretch_samples> results_{};
};

template <class Sample>
Status convolve_samples(const bitmap_view& pixels, const rect& area, const KERNEL_record& kernel,
                        const convolve_options& options) {
    const auto run = [&]<class Sum>(Sum) {
        return filter_rows<Sample>(pixels, area, kernel.size, options.channel,
                                   row_convolver<Sample, Sum>(pixels, area, kernel, options));
    };

    int64_t largest_sum = 0;
    for (const tap& each : taps_of(kernel))
        largest_sum += std::abs(int64_t{each.weight}) * std::numeric_limits<Sample>::max();

    if constexpr (sizeof(Sample) == 1) {
        // At 8 bits, absolute weights adding up to 128 still fit, as 128 * 255 is 32640; 129 would
        // already need int32_t.
        if (largest_sum <= INT16_MAX) return run(int16_t{});
    }
    return largest_sum <= INT32_MAX ? run(int32_t{}) : run(int64_t{});
}

}  // namespace

Status convolve(const bitmap_view& pixels, const rect& area, const KERNEL_record& kernel,
                const convolve_options& options) {
    return pixels.bits() == 16 ? convolve_samples<uint16_t>(pixels, area, kernel, options)
                               : convolve_samples<uint8_t>(pixels, area, kernel, options);
}

}  // namespace qm
