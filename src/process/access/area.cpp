/*
 * Computes statistics over a rectangle of pixels and rewrites rectangles in place. The statistics
 * treat a pixel value as four separate bytes, so one pass serves each depth and channel, and the
 * caller picks the bytes it wants. Rectangles include their right and bottom edges. The reordering
 * goes through a work buffer, while the path reversal swaps pixels directly.
 */
#include "process/access/area.hpp"

#include <array>
#include <bit>

namespace qm {
namespace {

using pixel_bytes_array = std::array<uint8_t, sizeof(uint32_t)>;

// `start` must lose against any sample: all bytes 255 for a minimum, 0 for a maximum. It is also
// the result when there are no pixels. The minimum of 0x10203040 and 0x20103050 is 0x10103040,
// which need not be the value of any pixel.
template <class Choose>
uint32_t extreme_of(const bitmap& pixels, const rect& area, uint32_t start, Choose choose) {
    auto extremes = std::bit_cast<pixel_bytes_array>(start);
    for_each_pixel(pixels, area, [&](uint32_t value) {
        const auto samples = std::bit_cast<pixel_bytes_array>(value);
        for (size_t i = 0; i < samples.size(); ++i) extremes[i] = choose(extremes[i], samples[i]);
    });
    return std::bit_cast<uint32_t>(extremes);
}

}  // namespace

uint32_t DIB_area_min_get(const bitmap& pixels, const rect& area) {
    return extreme_of(pixels, area, UINT32_MAX, std::ranges::min);
}

uint32_t DIB_area_max_get(const bitmap& pixels, const rect& area) {
    return extreme_of(pixels, area, 0, std::ranges::max);
}

uint32_t DIB_area_mean_get(const bitmap& pixels, const rect& area) {
    // An invalid area would make the count below unfit as a divisor.
    if (!rect_is_valid(area)) return 0;
    std::array<uint64_t, sizeof(uint32_t)> sums{};
    for_each_pixel(pixels, area, [&](uint32_t value) {
        const auto samples = std::bit_cast<pixel_bytes_array>(value);
        for (size_t i = 0; i < samples.size(); ++i) sums[i] += samples[i];
    });

    const uint64_t count = static_cast<uint64_t>(rect_width(area)) * rect_height(area);
    pixel_bytes_array means{};
    for (size_t i = 0; i < means.size(); ++i) means[i] = static_cast<uint8_t>(sums[i] / count);
    return std::bit_cast<uint32_t>(means);
}

uint32_t DIB_area_centre_pixel_get(const bitmap& pixels, const rect& area) {
    if (!rect_is_valid(area)) return 0;
    // With an even number of columns or rows, this takes the left or upper one of the middle two:
    // from 10 to 13 it is 11.
    return DIB_pixel_get(pixels, area.left + (area.right - area.left) / 2, area.top + (area.bottom - area.top) / 2);
}

void DIB_area_fill(const bitmap_view& pixels, const rect& area, uint32_t value) {
    for (int32_t i = 0; i < rect_height(area); ++i) DIB_row_segment_fill(pixels, segment_of(area, i), value);
}

void DIB_area_pixels_reorder(const bitmap& pixels, const rect& area, pixel_order order, std::span<uint32_t> work) {
    // The whole area is read before anything is written, as the writes would overwrite pixels
    // still to be read. Reading runs from the bottom row up, each row from the left.
    size_t next = 0;
    for (int32_t y = area.bottom; y >= area.top; --y) {
        for_each_pixel(pixels, segment_of(area, y - area.top), [&](uint32_t value) { work[next++] = value; });
    }

    next = 0;
    const auto put = [&](int32_t x, int32_t y) { DIB_pixel_set(pixels, x, y, work[next++]); };
    // Only the order of writing differs. Take a square with A B above C D, read as C D A B:
    // anti_transposed gives D B above C A, mirrored gives B A above D C, and transposed gives A C
    // above B D.
    if (order == pixel_order::anti_transposed) {
        for (int32_t x = area.left; x <= area.right; ++x) {
            for (int32_t y = area.bottom; y >= area.top; --y) put(x, y);
        }
    } else if (order == pixel_order::mirrored) {
        for (int32_t y = area.bottom; y >= area.top; --y) {
            for (int32_t x = area.right; x >= area.left; --x) put(x, y);
        }
    } else if (order == pixel_order::transposed) {
        for (int32_t x = area.right; x >= area.left; --x) {
            for (int32_t y = area.top; y <= area.bottom; ++y) put(x, y);
        }
    }
}

void DIB_area_pixels_reverse_path(const bitmap& pixels, const rect& area, std::span<const pixel_offset> path) {
    const auto get = [&](pixel_offset at) { return DIB_pixel_get(pixels, area.left + at.x, area.top + at.y); };
    const auto set = [&](pixel_offset at, uint32_t value) {
        DIB_pixel_set(pixels, area.left + at.x, area.top + at.y, value);
    };
    // Swaps from both ends towards the middle. In a path of five, 0 changes with 4 and 1 with 3,
    // while 2 stays.
    for (size_t i = 0; i < path.size() / 2; ++i) {
        const pixel_offset opposite = path[path.size() - 1 - i];
        const uint32_t value = get(path[i]);
        set(path[i], get(opposite));
        set(opposite, value);
    }
}

}  // namespace qm
