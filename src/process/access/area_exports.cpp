// The callers' access to areas and their statistics.
#include "process/access/area.hpp"
#include "process/access/checks.hpp"
#include "process/colour/models.hpp"
#include "quillmark/color.h"
#include "quillmark/module/process.h"

namespace qm {
namespace {

// Uses the same working rectangle and stride as move_area, so the size matches what a get or a set
// with the same arguments touches. When there is no stride, the call succeeds and `size` keeps its
// old value.
Status iQM_DIB_area_size_get(const bitmap& pixels, const rect* area, int32_t mode, uint32_t* size) {
    const rect clipped = working_rect(pixels, area);
    const auto stride = buffer_stride(rect_width(clipped), pixels.bits(), mode);
    if (!stride) return {};
    // Multiplied in 64 bits so that a large area is refused and not wrapped: 40000 rows of 120000
    // bytes make 4800000000, which is more than 32 bits hold.
    const uint64_t total = uint64_t{*stride} * rect_height(clipped);
    return total <= UINT32_MAX ? write_required(size, total) : fail(QM_ERR_OUT_OF_LIMITS, mode);
}

/// Calls `move(segment, address)` for each row of the area and its place in a caller's buffer.
template <class Byte, class Move>
Status move_area(const bitmap& pixels, const rect* area, Byte* buffer, int32_t mode, Move move) {
    QM_TRY(require_buffer_mode(mode));
    QM_TRY(require(buffer));
    const rect clipped = working_rect(pixels, area);
    // As a size_t, the stride keeps `i * stride` from being an int32_t product, which a large area
    // could overflow. The buffer's first row is the top row of the clipped area, not of the image.
    const size_t stride = buffer_stride(rect_width(clipped), pixels.bits(), mode).value_or(0);
    for (int32_t i = 0; i < rect_height(clipped); ++i) move(segment_of(clipped, i), buffer + i * stride);
    return {};
}

/// Which bytes of a pixel's value a channel stands for.
struct byte_range {
    int32_t first = 0;
    // Stays 0 for a channel that the depth does not have.
    int32_t count = 0;
};

// Below 24 bits the channel is ignored: the centre is a whole unpacked pixel and the other
// statistics are one byte. From 24 bits on, depth and channel must both match, so QM_CHANNEL_RGB
// finds nothing in a 32-bit image. Intensity has the range of the lowest byte because
// intensity_statistic returns its single number there.
byte_range bytes_of_channel(int32_t bits, uint32_t channel, int32_t kind) {
    struct entry {
        int32_t bits;
        uint32_t channel;
        byte_range range;
    };
    static constexpr entry channels[] = {
        {24, QM_CHANNEL_BLUE, {0, 1}},    {24, QM_CHANNEL_GREEN, {1, 1}},     {24, QM_CHANNEL_RED, {2, 1}},
        {24, QM_CHANNEL_RGB, {0, 3}},     {24, QM_CHANNEL_INTENSITY, {0, 1}}, {32, QM_CHANNEL_CYAN, {0, 1}},
        {32, QM_CHANNEL_MAGENTA, {1, 1}}, {32, QM_CHANNEL_YELLOW, {2, 1}},    {32, QM_CHANNEL_BLACK, {3, 1}},
        {32, QM_CHANNEL_CMYK, {0, 4}},
    };
    if (bits < 24) return {0, kind == QM_AREA_CENTER ? unpacked_pixel_size(bits) : 1};
    for (const entry& known : channels) {
        if (known.bits == bits && known.channel == channel) return known.range;
    }
    return {};
}

// Intensity is worked out for each pixel before the comparison, because it cannot be had from the
// statistics of the bytes. For one pure red and one pure blue pixel, the byte minima would give
// black, which is darker than either.
uint32_t intensity_statistic(const bitmap& pixels, const rect& area, int32_t kind) {
    if (kind == QM_AREA_CENTER) return color_intensity_get(color_of(DIB_area_centre_pixel_get(pixels, area)));

    uint8_t least = UINT8_MAX;
    uint8_t most = 0;
    uint64_t sum = 0;
    uint64_t count = 0;
    for_each_pixel(pixels, area, [&](uint32_t value) {
        const uint8_t intensity = color_intensity_get(color_of(value));
        least = std::min(least, intensity);
        most = std::max(most, intensity);
        sum += intensity;
        ++count;
    });
    // Without pixels the mean is 0, and the extremes keep their starting values of 255 and 0.
    if (kind == QM_AREA_MEAN) return count == 0 ? 0 : static_cast<uint32_t>(sum / count);
    return kind == QM_AREA_MINIMUM ? least : most;
}

uint32_t byte_statistics(const bitmap& pixels, const rect& area, int32_t kind) {
    switch (kind) {
        case QM_AREA_MINIMUM: return DIB_area_min_get(pixels, area);
        case QM_AREA_MAXIMUM: return DIB_area_max_get(pixels, area);
        case QM_AREA_MEAN: return DIB_area_mean_get(pixels, area);
        // The centre needs no case of its own, as the caller has already refused kinds outside the
        // range.
        default: return DIB_area_centre_pixel_get(pixels, area);
    }
}

Status iQM_DIB_area_get_info(const bitmap& pixels, const rect* area, void* result, uint32_t channel, int32_t kind) {
    const byte_range wanted = bytes_of_channel(pixels.bits(), channel, kind);
    // An unknown kind, or a channel that the depth lacks, returns success and leaves `result`
    // untouched. This comes before the check of `result`, so a null pointer is not reported in
    // that case.
    if (kind < QM_AREA_MINIMUM || kind > QM_AREA_CENTER || wanted.count == 0) return {};
    QM_TRY(require(result));

    const rect clipped = working_rect(pixels, area);
    const bool is_intensity = pixels.bits() == 24 && channel == QM_CHANNEL_INTENSITY;
    const uint32_t value =
        is_intensity ? intensity_statistic(pixels, clipped, kind) : byte_statistics(pixels, clipped, kind);
    // Shifts the wanted bytes to the bottom and stores only those. For green, `first` is 1 and
    // `count` is 1, so 0x00C08040 is shifted to 0xC080 and the byte 0x80 is stored. `first` is at
    // most 3, which keeps the shift below 32.
    pixel_value_store(value >> (wanted.first * 8), wanted.count * 8, static_cast<uint8_t*>(result));
    return {};
}

Status iQM_DIB_area_get(const bitmap& pixels, const rect* area, void* target, int32_t mode) {
    return move_area(pixels, area, static_cast<uint8_t*>(target), mode,
                     [&](const row_segment& segment, void* row) { segment_to_buffer(pixels, segment, row, mode); });
}

Status iQM_DIB_area_set(const image_record& image, const rect* area, const void* source, int32_t mode) {
    // Writing needs packed rows, so this is checked before a row is touched. The get function
    // above makes no such demand.
    QM_TRY(require_packed_rows(image));
    return move_area(
        image.pixels, area, static_cast<const uint8_t*>(source), mode,
        [&](const row_segment& segment, const void* row) { segment_from_buffer(image.pixels, segment, row, mode); });
}

}  // namespace

QM_API int32_t QM_CALL QM_DIB_area_size_get(HQUIL image, const QM_rect* area, int32_t mode, uint32_t* size) {
    return framed(image,
                  [&](const image_record& record) { return iQM_DIB_area_size_get(record.pixels, area, mode, size); });
}

// Shares its name with the function in the unnamed namespace. The first argument tells them apart:
// a handle selects this one, a bitmap the one that does the work.
QM_API int32_t QM_CALL iQM_DIB_area_size_get(HQUIL image, const QM_rect* area, int32_t mode, uint32_t* size) {
    return unframed(image,
                    [&](const image_record& record) { return iQM_DIB_area_size_get(record.pixels, area, mode, size); });
}

QM_API int32_t QM_CALL QM_DIB_area_get(HQUIL image, const QM_rect* area, void* pixels, int32_t mode) {
    return framed(image,
                  [&](const image_record& record) { return iQM_DIB_area_get(record.pixels, area, pixels, mode); });
}

QM_API int32_t QM_CALL QM_DIB_area_set(HQUIL image, const QM_rect* area, const void* pixels, int32_t mode) {
    return framed(image, [&](const image_record& record) { return iQM_DIB_area_set(record, area, pixels, mode); });
}

QM_API int32_t QM_CALL QM_DIB_area_get_info(HQUIL image, const QM_rect* area, void* result, uint32_t channel,
                                            int32_t kind) {
    return framed(image, [&](const image_record& record) {
        return iQM_DIB_area_get_info(record.pixels, area, result, channel, kind);
    });
}

}  // namespace qm
