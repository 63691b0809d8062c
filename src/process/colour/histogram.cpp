/*
 * Counts how many pixels of an area have each value, and reads the used range and the total back
 * from such counts. iQM_IP_histo_tabulate() checks the image, picks the rows by the step and hands
 * each to HISTO_count_segment(), which chooses the way of counting by storage and depth. Counts
 * are added to what the histogram holds, so it must be cleared before a fresh count. The exported
 * functions check the caller's counters before using them.
 */
#include "process/colour/histogram.hpp"

#include <numeric>

#include "process/access/area.hpp"
#include "process/colour/models.hpp"

namespace qm {
namespace {

// A caller's histogram may be shorter than the range of values: with 16 counters, a pixel of value
// 20 is passed over. The total can therefore be less than the number of pixels.
void add(QM_histogram histogram, uint32_t value, uint32_t count = 1) {
    if (value < histogram.size()) histogram[value] += count;
}

/// At 24 or 32 bits; a 32-bit pixel's last byte is not counted.
template <int Bits>
void count_channel(const bitmap& pixels, QM_histogram histogram, const row_segment& segment, uint32_t channel) {
    // The channel is chosen once for a segment and not again for each pixel. An unknown channel
    // counts nothing and is not an error.
    const auto count = [&](auto sample_of) {
        const pixel_row<Bits> row(segment_bytes(pixels, segment));
        for (int32_t x = 0; x < segment.count; ++x) add(histogram, sample_of(color_of(row.get(x))));
    };
    switch (channel) {
        case QM_CHANNEL_RED: return count([](color pixel) { return pixel.red; });
        case QM_CHANNEL_GREEN: return count([](color pixel) { return pixel.green; });
        case QM_CHANNEL_BLUE: return count([](color pixel) { return pixel.blue; });
        case QM_CHANNEL_INTENSITY: return count([](color pixel) { return color_intensity_get(pixel); });
        default: return;
    }
}

}  // namespace

Result<QM_histogram> checked_histogram(uint32_t* counters, uint32_t entry_count) {
    // The size is checked before the pointer, so a null pointer with no entries is reported as
    // QM_ERR_OUT_OF_LIMITS.
    if (entry_count == 0 || entry_count > std::tuple_size_v<histogram_table>) {
        return fail(QM_ERR_OUT_OF_LIMITS, entry_count);
    }
    QM_TRY(require(counters));
    return QM_histogram(counters, entry_count);
}

Status histo_check_image(const image_record& image) {
    const int32_t bits = image.pixels.bits();
    if (bits != 16) return {};
    if (image.pixels.storage() != QM_STORAGE_GRAY16) return fail(QM_ERR_BIT_COUNT_UNSUPPORTED, 0, bits);
    // Counting indexes this table with each 16-bit value, so an empty one must be refused
    // beforehand.
    return image.gray16_table.empty() ? fail(QM_ERR_INTERNAL) : Status();
}

void HISTO_count_segment(const image_record& image, QM_histogram histogram, const row_segment& segment,
                         uint32_t channel, depth_32 of_32_bits) {
    const bitmap& pixels = image.pixels;
    if (pixels.has_runs()) {
        // A whole run is added at once, to counter 0 for clear pixels and counter 1 for set ones.
        // A run from 10 up to but not including 25 adds 15.
        for_each_run_in(pixels, segment,
                        [&](int32_t first, int32_t end, bool bit) { add(histogram, bit, end - first); });
    } else if (pixels.bits() <= max_indexed_bits) {
        // What is counted here is the palette index, not its colour, and `channel` plays no part.
        for_each_pixel(pixels, segment, [&](uint32_t index) { add(histogram, index); });
    } else if (pixels.bits() == 16) {
        for_each_pixel(pixels, segment, [&](uint32_t value) { add(histogram, image.gray16_table[value]); });
    } else if (pixels.bits() == 24) {
        count_channel<24>(pixels, histogram, segment, channel);
    } else if (pixels.bits() == 32 && of_32_bits == depth_32::counted) {
        count_channel<32>(pixels, histogram, segment, channel);
    }
}

Status iQM_IP_histo_tabulate(const image_record& image, QM_histogram histogram, const rect* area, uint32_t row_step,
                             uint32_t channel, depth_32 of_32_bits) {
    QM_TRY(histo_check_image(image));
    const rect counted = working_rect(image.pixels, area);
    const int32_t row_count = rect_height(counted);
    // An empty area must leave before the clamp below, whose upper bound would be less than its
    // lower bound of 1.
    if (row_count == 0) return {};

    // A step of 0 counts every row, and one beyond the height counts just the first. For 10 rows
    // and step 3, rounding up gives 4 rows: 0, 3, 6 and 9.
    const auto step = static_cast<int32_t>(std::clamp<uint32_t>(row_step, 1, row_count));
    return for_each_row(divide_rounding_up(row_count, step), [&](int32_t i) {
        HISTO_count_segment(image, histogram, segment_of(counted, i * step), channel, of_32_bits);
    });
}

value_range HISTO_range_get(const_histogram histogram) {
    const auto is_counted = [](uint32_t count) { return count != 0; };
    const auto first = std::ranges::find_if(histogram, is_counted);
    if (first == histogram.end()) return {};
    // The search from the back yields a reverse iterator, whose distance to rend() is one more
    // than the index. For counters 0, 4, 0, 7, 0 that distance is 4, so the range is 1 to 3.
    const auto last = std::find_if(histogram.rbegin(), histogram.rend(), is_counted);
    return {static_cast<int32_t>(first - histogram.begin()), static_cast<int32_t>(histogram.rend() - last - 1)};
}

uint32_t HISTO_total_get(const_histogram histogram) { return std::reduce(histogram.begin(), histogram.end()); }

namespace {

Status iQM_IP_histo_clear(uint32_t* histogram, uint32_t entry_count) {
    std::ranges::fill(QM_TRY(checked_histogram(histogram, entry_count)), 0);
    return {};
}

Status tabulate_into(const image_record& image, uint32_t* histogram, uint32_t entry_count, const rect* area,
                     uint32_t row_step, uint32_t channel) {
    // The default for 32-bit images applies here: the caller's counters stay unchanged and the
    // call succeeds.
    return iQM_IP_histo_tabulate(image, QM_TRY(checked_histogram(histogram, entry_count)), area, row_step, channel);
}

}  // namespace

QM_API int32_t QM_CALL QM_IP_histo_clear(uint32_t* histogram, uint32_t entry_count) {
    return framed([&] { return iQM_IP_histo_clear(histogram, entry_count); });
}

QM_API int32_t QM_CALL QM_IP_histo_tabulate(HQUIL image, uint32_t* histogram, uint32_t entry_count, const QM_rect* area,
                                            uint32_t row_step, uint32_t channel) {
    return framed(image, [&](const image_record& record) {
        return tabulate_into(record, histogram, entry_count, area, row_step, channel);
    });
}

}  // namespace qm
