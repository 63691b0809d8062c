#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "image/image.hpp"
#include "image/rect.hpp"
#include "quillmark/color.h"

namespace qm {

/// Counter v holds the number of pixels of value v. Counting adds to it, and passes over values without a counter.
using QM_histogram = std::span<uint32_t>;
using const_histogram = std::span<const uint32_t>;

/// Room for a counter for every byte value.
using histogram_table = std::array<uint32_t, 256>;

/// A caller's histogram.
Result<QM_histogram> checked_histogram(uint32_t* counters, uint32_t entry_count);

/// Fails for a 16-bit image that cannot be counted.
Status histo_check_image(const image_record& image);

/// Callers' histograms count nothing of a 32-bit image. The contrast operations, which map every byte of one through
/// the same table, count the channels of its first three bytes as those of a 24-bit pixel.
enum class depth_32 : bool { passed_over, counted };

/// Counts one segment, in either storage, of an image that passed histo_check_image().
void HISTO_count_segment(const image_record& image, QM_histogram histogram, const row_segment& segment,
                         uint32_t channel, depth_32 of_32_bits = depth_32::passed_over);

Status iQM_IP_histo_tabulate(const image_record& image, QM_histogram histogram, const rect* area, uint32_t row_step,
                             uint32_t channel, depth_32 of_32_bits = depth_32::passed_over);

struct value_range {
    int32_t lowest = 0;
    int32_t highest = 0;
};

/// The first and the last value that was counted; 0 and 0 when none was.
value_range HISTO_range_get(const_histogram histogram);

uint32_t HISTO_total_get(const_histogram histogram);

}  // namespace qm
