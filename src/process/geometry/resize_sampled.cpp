// The resizes of packed rows that take one or a few source pixels for each pixel of the result.
#include "image/bits.hpp"
#include "process/access/segments.hpp"
#include "process/geometry/resize_kernels.hpp"

namespace qm {
namespace {

/// Two source pixels, or all from the first to the last.
struct pixel_pair {
    int32_t first, last;
};

template <class Entry, class Make>
Result<buffer<Entry>> table_of(int32_t count, Make make) {
    auto table = QM_TRY(buffer<Entry>::create(count));
    for (int32_t i = 0; i < count; ++i) table[i] = make(i);
    return table;
}

/// Sets each pixel of a row to `value_of(its entry in the column table)`.
template <int Bits, class Column, class Value>
void fill_row(bytes row, std::span<const Column> columns, Value value_of) {
    const pixel_row<Bits> target(row);
    for (size_t x = 0; x < columns.size(); ++x) target.set(x, value_of(columns[x]));
    if constexpr (Bits == 1) set_bits_after_row(row, static_cast<int32_t>(columns.size()));
}

/// `index_of(position)` turns a position in the source into a pixel.
template <class Index>
Status copy_sampled(const bitmap_view& source, const bitmap_view& result, Index index_of) {
    const auto across = resize_axis::across(source, result);
    const auto down = resize_axis::down(source, result);
    const auto columns = QM_TRY(table_of<int32_t>(
        result.width(), [&](int32_t x) { return std::min(index_of(x * across.scale), source.width() - 1); }));

    // A running sum and a product can differ in their last bit, and so by a row. Each depth keeps the one it always
    // had.
    const bool sums_steps = source.bits() == 8 || source.bits() >= 24;
    double sum = 0;
    int32_t previous = -1;
    return for_each_row(result.height(), [&](int32_t y) {
        const double position = std::min<double>(sums_steps ? sum : y * down.scale, source.height() - 1);
        const int32_t source_y = index_of(position);
        sum += down.scale;
        if (source_y == std::exchange(previous, source_y)) {
            std::ranges::copy(result.row(y - 1), result.row(y).begin());
            return;
        }
        with_depth(source.bits(), [&]<int Bits>() {
            const pixel_row<Bits> row(source.row(source_y));
            fill_row<Bits>(result.row(y), columns.span(), [row](int32_t x) { return row.get(x); });
        });
    });
}

pixel_pair cell_corners(const resize_axis& axis, int32_t i) {
    return {axis.pixel_at(i * axis.scale), axis.pixel_at((i + 1) * axis.scale)};
}

pixel_pair nearest_two(const resize_axis& axis, int32_t i) {
    const auto around = axis.neighbours_of(i);
    return {around.first, around.second};
}

/// The cell around the top left corner of pixel i, narrowed to its middle four or five pixels.
pixel_pair voting_window(const resize_axis& axis, int32_t i) {
    const int32_t first = axis.pixel_at((i - 0.5) * axis.scale);
    const int32_t last = axis.pixel_at((i + 0.5) * axis.scale);
    const int32_t inset = std::max(last - first - 3, 0) / 2;
    return {first + inset, last - inset};
}

/// Sets each pixel to `combine(rows, columns)`, which are what `pair_of(axis, index)` gives for its row and column.
template <int Bits, class Combine>
Status combine_pairs(const bitmap_view& source, const bitmap_view& result,
                     pixel_pair (*pair_of)(const resize_axis&, int32_t), Combine combine) {
    const auto across = resize_axis::across(source, result);
    const auto down = resize_axis::down(source, result);
    const auto columns = QM_TRY(table_of<pixel_pair>(result.width(), [&](int32_t x) { return pair_of(across, x); }));
    return for_each_row(result.height(), [&](int32_t y) {
        const pixel_pair rows = pair_of(down, y);
        fill_row<Bits>(result.row(y), columns.span(), [&](pixel_pair pair) { return combine(rows, pair); });
    });
}

using four_pixels = std::array<uint32_t, 4>;

template <int Bits>
four_pixels corners_of(const bitmap_view& source, pixel_pair rows, pixel_pair columns) {
    const pixel_row<Bits> upper(source.row(rows.first));
    const pixel_row<Bits> lower(source.row(rows.last));
    return {upper.get(columns.first), upper.get(columns.last), lower.get(columns.first), lower.get(columns.last)};
}

/// The even and the odd bytes are summed apart, where each has room to grow.
uint32_t mean_of_bytes(const four_pixels& pixels) {
    constexpr uint32_t even_bytes = 0x00FF'00FF;
    uint32_t even = 0;
    uint32_t odd = 0;
    for (const uint32_t pixel : pixels) {
        even += pixel & even_bytes;
        odd += (pixel >> 8) & even_bytes;
    }
    return ((even / 4) & even_bytes) | (((odd / 4) & even_bytes) << 8);
}

uint32_t mean_of_words(const four_pixels& pixels, bool is_signed) {
    int32_t sum = 0;
    for (const uint32_t pixel : pixels) sum += is_signed ? static_cast<int16_t>(pixel) : static_cast<int32_t>(pixel);
    return sum / 4;
}

uint32_t majority_of_four(const four_pixels& bits) { return bits[0] + bits[1] + bits[2] + bits[3] > 2; }

uint32_t majority_of_window(const bitmap_view& source, pixel_pair rows, pixel_pair columns) {
    uint32_t ones = 0;
    for (int32_t y = rows.first; y <= rows.last; ++y) {
        const pixel_row<1> row(source.row(y));
        for (int32_t x = columns.first; x <= columns.last; ++x) ones += row.get(x);
    }
    return ones > static_cast<uint32_t>((rows.last - rows.first + 1) * (columns.last - columns.first + 1)) / 2;
}

}  // namespace

void set_bits_after_row(bytes row, int32_t width) {
    const size_t end = width;
    bits_fill(row, end, (end + 7) / 8 * 8, true);
}

Status resize_DIB_replicate(const bitmap_view& source, const bitmap_view& result) {
    return copy_sampled(source, result, [](double position) { return static_cast<int32_t>(position); });
}

Status resize_DIB_nearest(const bitmap_view& source, const bitmap_view& result) {
    return copy_sampled(source, result, round_half_down);
}

Status resize_DIB_average4(const bitmap_view& source, const bitmap_view& result, bool is_signed) {
    if (source.bits() == 1 && result.width() < source.width() && result.height() < source.height()) {
        return combine_pairs<1>(source, result, voting_window, [source](pixel_pair rows, pixel_pair columns) {
            return majority_of_window(source, rows, columns);
        });
    }
    return with_depth(source.bits(), [&]<int Bits>() {
        const auto combine = [source, is_signed](pixel_pair rows, pixel_pair columns) {
            const four_pixels corners = corners_of<Bits>(source, rows, columns);
            return Bits == 1    ? majority_of_four(corners)
                   : Bits == 16 ? mean_of_words(corners, is_signed)
                                : mean_of_bytes(corners);
        };
        return combine_pairs<Bits>(source, result, Bits == 1 ? nearest_two : cell_corners, combine);
    });
}

void resize_DIB_background(const bitmap_view& source, const bitmap_view& result, uint32_t background) {
    // The background runs on to the end of a row's last byte.
    const int32_t bits = source.bits();
    const int32_t end = saturated<int32_t>(static_cast<int64_t>(pixel_bytes(result.width(), bits)) * 8 / bits);
    for (int32_t y = 0; y < result.height(); ++y) {
        const int32_t kept = y < source.height() ? source.width() : 0;
        if (kept > 0)
            std::ranges::copy(source.row(y).first(std::min(source.stride(), result.stride())), result.row(y).begin());
        if (kept < result.width()) DIB_row_segment_fill(result, {y, kept, end - kept}, background);
    }
}

}  // namespace qm
