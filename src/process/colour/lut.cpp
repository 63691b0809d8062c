/*
 * Replaces pixel values by looking them up in tables, and builds the tables for equalising and
 * posterising. The 8-, 24- and 32-bit functions share one loop with a table for each byte of a
 * pixel, while 16-bit pixels have a loop of their own. A table must be complete before it is
 * applied, because the pixels are overwritten in place. A channel to be left alone gets the
 * identity table, which spares the loop a special case.
 */
#include "process/colour/lut.hpp"

#include <numeric>

#include "process/region/layer.hpp"

namespace qm {
namespace {

/// Maps byte k of each pixel through table k.
template <size_t Channels>
Status apply_to_bytes(const bitmap_view& pixels, const rect& area, const std::array<QM_LUT, Channels>& tables) {
    // The loop below steps by whole pixels of `Channels` bytes, so another depth would pair bytes
    // with the wrong tables or run past the segment.
    if (pixels.bits() != Channels * 8) return fail(QM_ERR_BIT_COUNT, pixels.bits());
    return for_each_segment(area, [&](const row_segment& segment) {
        const bytes samples = segment_bytes(pixels, segment);
        const std::array<QM_LUT, Channels> local = tables;  // which the stores cannot be taken to change
        for (size_t i = 0; i < samples.size(); i += Channels) {
            for (size_t k = 0; k < Channels; ++k) samples[i + k] = local[k][samples[i + k]];
        }
    });
}

}  // namespace

Status LUT_apply_8(image_record& image, const rect& area, QM_LUT table) {
    return apply_to_bytes<1>(image.pixels, area, {table});
}

Status LUT_apply_16(image_record& image, const rect& area, std::span<const uint16_t> table) {
    if (image.pixels.bits() != 16) return fail(QM_ERR_BIT_COUNT, image.pixels.bits());
    return for_each_segment(area, [&](const row_segment& segment) {
        const pixel_row<16> row(segment_bytes(image.pixels, segment));
        // The pixel value is the index and is not checked, so the table needs an entry for every
        // 16-bit value.
        for (int32_t x = 0; x < segment.count; ++x) row.set(x, table[row.get(x)]);
    });
}

Status LUT_apply_24(image_record& image, const rect& area, QM_LUT red, QM_LUT green, QM_LUT blue) {
    // The tables are put in the order of the bytes in a pixel, which is blue, green, red.
    return apply_to_bytes<3>(image.pixels, area, {blue, green, red});
}

Status LUT_apply_32(image_record& image, const rect& area, QM_LUT byte_0, QM_LUT byte_1, QM_LUT byte_2, QM_LUT byte_3) {
    return apply_to_bytes<4>(image.pixels, area, {byte_0, byte_1, byte_2, byte_3});
}

Status iQM_IP_transform_with_LUT(image_record& image, const rect* area, const uint8_t* red, const uint8_t* green,
                                 const uint8_t* blue, uint32_t channels) {
    const rect mapped = working_rect(image.pixels, area);
    // An 8-bit image uses the `red` table alone, whatever `channels` says.
    if (image.pixels.bits() == 8) return LUT_apply_8(image, mapped, LUT_or_identity(red));
    if (image.pixels.bits() != 24) return fail(QM_ERR_BIT_COUNT_UNSUPPORTED, image.pixels.bits());

    if (!(channels & QM_CHANNEL_RED)) red = nullptr;
    if (!(channels & QM_CHANNEL_GREEN)) green = nullptr;
    if (!(channels & QM_CHANNEL_BLUE)) blue = nullptr;
    // With nothing left to map, the pass over the pixels is skipped. If all three channels are
    // chosen and all tables are null, the identity pass is still made.
    if (channels != QM_CHANNEL_RGB && !red && !green && !blue) return {};
    return LUT_apply_24(image, mapped, LUT_or_identity(red), LUT_or_identity(green), LUT_or_identity(blue));
}

byte_table LUT_equalize_table_8(const histogram_table& histogram, uint32_t total) {
    // Fewer than 255 pixels give 0 here, and the identity is returned instead of dividing by it.
    const uint32_t pixels_per_level = total / UINT8_MAX;
    if (pixels_per_level == 0) return identity_table;

    byte_table table{};
    int64_t sum = 0;
    for (size_t value = 0; value < table.size(); ++value) {
        sum += histogram[value];
        // The new level is the number of pixels up to this value, divided by the share of one
        // level. With 2550 pixels the share is 10, so a running sum of 1000 gives level 100.
        // Saturation is needed because the share is rounded down: for 509 pixels it is 1, and the
        // last sum would give 509.
        table[value] = saturated<uint8_t>(sum / pixels_per_level);
    }
    return table;
}

void LUT_equalize_table_16(std::span<uint16_t> table, const_histogram histogram, uint32_t total, value_range range) {
    const int64_t levels = int64_t{range.highest} - range.lowest;
    const int64_t pixels_per_level = levels > 0 ? total / levels : 0;
    if (pixels_per_level == 0) return std::iota(table.begin(), table.end(), uint16_t{0});

    // The running sum must go from dark to bright. For signed values that means starting at the
    // stored 32768, which is -32768, and passing from 65535 to 0 halfway.
    const int32_t darkest = range.lowest < 0 ? INT16_MIN : 0;
    int64_t sum = 0;
    for (int32_t i = 0; i < QM_LUT16_SIZE; ++i) {
        const auto value = static_cast<uint16_t>(darkest + i);
        sum += histogram[value];
        // With range -1000 to 1000 and 100000 pixels, a level's share is 50, so a sum of 20000
        // gives -1000 + 400 = -600, stored as 64936. The cap at `levels` keeps the result from
        // passing the highest value.
        table[value] = static_cast<uint16_t>(range.lowest + std::min(sum / pixels_per_level, levels));
    }
}

Status posterize_LUT_apply(image_record& image, const rect& area, uint16_t levels, uint32_t channels) {
    const int32_t bits = image.pixels.bits();
    if (bits == 32) return {};
    if (bits != 8 && bits != 24) return fail(QM_ERR_BIT_COUNT_UNSUPPORTED, bits);

    // At least two levels, as the formula divides by count - 1.
    const double count = std::max<uint16_t>(levels, 2);
    byte_table table{};
    for (size_t value = 0; value < table.size(); ++value) {
        // With 4 levels a step is 63.75 wide, so 100 falls in step 1 and becomes 85. Value 255
        // falls in step 4 and gives 340, which is clipped to 255.
        table[value] = truncated<uint8_t>(255 / (count - 1) * truncated(static_cast<double>(value) / (255 / count)));
    }
    if (bits == 8) return LUT_apply_8(image, area, table);

    const auto table_for = [&](uint32_t channel) -> QM_LUT { return channels & channel ? table : identity_table; };
    return LUT_apply_24(image, area, table_for(QM_CHANNEL_RED), table_for(QM_CHANNEL_GREEN),
                        table_for(QM_CHANNEL_BLUE));
}

QM_API int32_t QM_CALL QM_IP_transform_with_LUT(HQUIL image, const QM_rect* area, const uint8_t* red,
                                                const uint8_t* green, const uint8_t* blue, uint32_t channels) {
    return framed(image, [&](image_record& record) {
        return through_region(record, area, [&](image_record& work, const rect* work_area) {
            return iQM_IP_transform_with_LUT(work, work_area, red, green, blue, channels);
        });
    });
}

}  // namespace qm
