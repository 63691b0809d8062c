// Cubic convolution with the corners of both images aligned. Its kernel has such flat outer lobes (a = -0.005) that
// their weights are 0 in 10 bits, which leaves two by two samples. A direction that shrinks takes one sample, or the
// mean of a few.
#include "image/attributes.hpp"
#include "process/access/segments.hpp"
#include "process/geometry/resize_kernels.hpp"

namespace qm {
namespace {

constexpr int32_t shortest_side = 4;
/// The second integer of a 24-bit image whose pixels are all grey, which this resize refuses.
constexpr int32_t gray_colors_mark = 1;
constexpr int32_t weight_bits = 10;

/// For distances from 0 to 1.
double cubic_kernel(double u) { return u < 1 ? std::abs(1.995 * u * u * u - 2.995 * u * u + 1) : 0; }

/// Where a pixel of the result lies between two of the source, and their weights.
struct taps {
    int32_t base, next;
    double base_weight, next_weight;
};

class cubic_axis {
public:
    cubic_axis(int32_t source_length, int32_t length) : source_last_(source_length - 1), last_(length - 1) {}

    taps taps_of(int32_t i) const {
        const int64_t position = int64_t{i} * source_last_;
        const auto base = static_cast<int32_t>(position / last_);
        const double fraction = source_last_ < last_ ? static_cast<double>(position % last_) / last_ : 0;
        return {base, fraction > 0 ? base + 1 : base, cubic_kernel(fraction), cubic_kernel(1 - fraction)};
    }

    /// How many further samples a shrink averages with the one at the base.
    int32_t box_reach() const {
        const int32_t reach = truncated(static_cast<double>(source_last_) / last_ + 0.5);
        return reach >= 2 ? reach : 0;
    }

private:
    int32_t source_last_;
    int32_t last_;
};

/// The means of the source rows from `first` to `last`.
void average_rows(const bitmap_view& source, int32_t first, int32_t last, std::span<uint64_t> sums, bytes means) {
    std::ranges::fill(sums, 0);
    for (int32_t y = first; y <= last; ++y) {
        const const_bytes row = source.row(y);
        for (size_t i = 0; i < sums.size(); ++i) sums[i] += row[i];
    }
    const double count = last - first + 1;
    for (size_t i = 0; i < sums.size(); ++i) means[i] = static_cast<uint8_t>(static_cast<int64_t>(sums[i]) / count);
}

/// The mean of one channel over the columns from `first` to `last`.
template <size_t Channels>
uint32_t box_mean(const uint8_t* channel, size_t first, size_t last) {
    if (first == last) return channel[last * Channels];
    uint64_t sum = 0;
    for (size_t x = first; x <= last; ++x) sum += channel[x * Channels];
    return static_cast<uint32_t>(sum / (last - first + 1));
}

template <size_t Channels>
void filter_row(const_bytes upper, const_bytes lower, taps rows, std::span<const taps> columns, int32_t box_reach,
                bytes target) {
    const auto weight = [](double across, double down) {
        return static_cast<int32_t>(across * down * (1 << weight_bits));
    };
    for (size_t x = 0; x < columns.size(); ++x) {
        const taps at = columns[x];
        const int32_t box_first = x + 1 == columns.size() ? at.base : std::max(at.base - box_reach, 0);
        const auto add_row = [&](const_bytes row, double row_weight, std::array<uint32_t, Channels>& sums) {
            const uint32_t base_weight = weight(at.base_weight, row_weight);
            const uint32_t next_weight = weight(at.next_weight, row_weight);
            for (size_t c = 0; c < Channels; ++c) {
                sums[c] += box_mean<Channels>(&row[c], box_first, at.base) * base_weight +
                           row[at.next * Channels + c] * next_weight;
            }
        };

        std::array<uint32_t, Channels> sums{};
        add_row(upper, rows.base_weight, sums);
        if (rows.next != rows.base) add_row(lower, rows.next_weight, sums);
        for (size_t c = 0; c < Channels; ++c) target[x * Channels + c] = static_cast<uint8_t>(sums[c] >> weight_bits);
    }
}

template <size_t Channels>
Status resize_bicubic_run(const bitmap_view& source, const bitmap_view& result) {
    const cubic_axis across(source.width(), result.width());
    const cubic_axis down(source.height(), result.height());
    auto columns = QM_TRY(buffer<taps>::create(result.width()));
    for (int32_t x = 0; x < result.width(); ++x) columns[x] = across.taps_of(x);

    const int64_t averaged_size = down.box_reach() > 0 ? int64_t{source.width()} * Channels : 0;
    auto sums = QM_TRY(buffer<uint64_t>::create(averaged_size));
    auto averaged = QM_TRY(buffer<uint8_t>::create(averaged_size));

    const progress_meter progress(result.height());
    for (int32_t y = 0; y < result.height(); ++y) {
        const taps rows = down.taps_of(y);
        const_bytes upper = source.row(rows.base);
        if (!averaged.empty()) {
            average_rows(source, rows.base, rows.base + std::min(down.box_reach(), source.height() - 1 - rows.base),
                         sums, averaged);
            upper = averaged;
        }
        filter_row<Channels>(upper, source.row(rows.next), rows, columns, across.box_reach(), result.row(y));

        const bool ends_source_row = y + 1 == result.height() || down.taps_of(y + 1).base != rows.base;
        if (ends_source_row) QM_TRY(progress.report(y + 1));
    }
    return {};
}

}  // namespace

Status resize_bicubic(const bitmap_view& source, const bitmap_view& result) {
    for (const bitmap_view& pixels : {source, result}) {
        if (std::min(pixels.width(), pixels.height()) < shortest_side)
            return fail(QM_ERR_DIMENSIONS, pixels.height(), pixels.width());
    }
    if (source.bits() == 8) return resize_bicubic_run<1>(source, result);
    if (source.bits() != 24) return fail(QM_ERR_BIT_COUNT, source.bits());
    return iQM_image_is_gray(source) ? fail(QM_ERR_BIT_COUNT, source.bits(), gray_colors_mark)
                                     : resize_bicubic_run<3>(source, result);
}

}  // namespace qm
