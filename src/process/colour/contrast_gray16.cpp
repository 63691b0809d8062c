/*
 * Adjusts, gamma-corrects, stretches and equalises 16-bit grey pixels by filling a table over the
 * 16-bit values and sending the area through LUT_apply_16(). The range that a curve works in comes
 * from hooks, and a missing hook ends the operation with QM_ERR_MODULE_MISSING. Hooks are looked
 * up before the pixels are first written, because the mapping is in place. Equalisation ends by
 * running the stretch over its own result.
 */
#include <cmath>

#include "process/colour/contrast.hpp"
#include "process/colour/invert.hpp"
#include "process/colour/lut.hpp"

namespace qm {
namespace {

constexpr int32_t gray16_bits = 16;

template <class Function>
Result<Function> required_hook(int32_t index) {
    if (const auto function = hook<Function>(index)) return function;
    return fail(QM_ERR_MODULE_MISSING);
}

template <std::invocable<uint16_t> Map>
Status map_through_table(image_record& image, const rect& area, Map map) {
    auto table = QM_TRY(buffer<uint16_t>::create(QM_LUT16_SIZE));
    for (size_t value = 0; value < table.size(); ++value) table[value] = map(static_cast<uint16_t>(value));
    return LUT_apply_16(image, area, table);
}

Status refuse_palette_mode() { return fail(QM_ERR_BIT_COUNT_UNSUPPORTED, 0, gray16_bits); }

}  // namespace

Status CONTRAST_adjust_16(image_record& image, const rect& area, double slope, double offset) {
    // Allocated first, so that a lack of memory cannot leave the pixels merely inverted.
    auto table = QM_TRY(buffer<uint16_t>::create(QM_LUT16_SIZE));
    // The inversion mirrors values within the image's range, and the curve below then scales the
    // distance from the lowest value. With range 100 to 1100, slope -2 and offset 0, 900 is first
    // inverted to 300 and then becomes 100 + 200 * 2 = 500.
    if (slope < 0) QM_TRY(CONTRAST_invert_16(image, area));

    const double least = QM_TRY(gray16_range_get(image)).lowest;
    for (int32_t value = 0; value < QM_LUT16_SIZE; ++value)
        table[value] = truncated<uint16_t>(least + (value - least) * std::abs(slope) + offset);
    return LUT_apply_16(image, area, table);
}

Status CONTRAST_gamma_16(image_record& image, const rect& area, double gamma) {
    const value_range range = QM_TRY(gray16_range_get(image));
    // A range of one value has no extent to divide by, so the image is left as it is.
    if (range.lowest == range.highest) return {};

    const double least = range.lowest;
    const double extent = range.highest - least;
    // With range 1000 to 5000 and gamma 2, value 3000 lies at 0.5 of the extent and becomes 1000 +
    // 0.25 * 4000 = 2000.
    return map_through_table(image, area, [&](uint16_t value) {
        return truncated<uint16_t>(least + std::pow((value - least) / extent, gamma) * extent);
    });
}

Status CONTRAST_stretch_16(image_record& image, const rect& area, int32_t mode) {
    const auto measure = QM_TRY(required_hook<QM_gray16_stretch_range_hook>(QM_HOOK_GRAY16_STRETCH_RANGE));
    value_range from;
    int32_t is_signed = 0;
    measure(image.handle(), &area, &from.lowest, &from.highest, &is_signed);
    const value_range to = QM_TRY(gray16_range_get(image));

    if (mode == QM_CONTRAST_PALETTE) return refuse_palette_mode();
    if (mode != QM_CONTRAST_PIXELS) return {};
    return map_through_table(image, area, [&](uint16_t value) {
        // Signed pixels must be compared as signed, or negative values would count as the
        // brightest. Stretching -100 to 100 onto -1000 to 1000, the stored 65486 is read as -50,
        // becomes -500 and is stored as 65036.
        return static_cast<uint16_t>(stretched(is_signed ? static_cast<int16_t>(value) : value, from, to));
    });
}

Status CONTRAST_equalize_16(image_record& image, const rect& area, int32_t mode) {
    const auto clear = QM_TRY(required_hook<QM_gray16_histogram_clear_hook>(QM_HOOK_GRAY16_HISTOGRAM_CLEAR));
    const auto tabulate = QM_TRY(required_hook<QM_gray16_histogram_hook>(QM_HOOK_GRAY16_HISTOGRAM));
    // The closing stretch must not find its hook missing after the pixels have changed.
    QM_TRY(required_hook<QM_gray16_stretch_range_hook>(QM_HOOK_GRAY16_STRETCH_RANGE));
    auto table = QM_TRY(buffer<uint16_t>::create(QM_LUT16_SIZE));
    auto histogram = QM_TRY(buffer<uint32_t>::create(QM_LUT16_SIZE));

    uint32_t total = 0;
    clear(histogram.data(), QM_LUT16_SIZE);
    tabulate(image.handle(), &area, histogram.data(), 1, QM_LUT16_SIZE, 0, &total);
    LUT_equalize_table_16(table, histogram, total, QM_TRY(gray16_range_get(image)));

    // Both steps report a refused mode.
    if (mode == QM_CONTRAST_PALETTE) refuse_palette_mode().ignore();
    if (mode == QM_CONTRAST_PIXELS) QM_TRY(LUT_apply_16(image, area, table));
    // The stretch measures the image afresh, so it must come after the equalised pixels have been
    // written.
    return CONTRAST_stretch_16(image, area, mode);
}

}  // namespace qm
