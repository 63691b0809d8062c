/*
 * Works out the strip buffer's size, copies the rows of an uncompressed strip into the image, and
 * turns a source's resolution into the image record's form. The functions share no state. The
 * memory transfer sizes its buffer once and then calls the row copy for the plain strips as they
 * arrive.
 */
#include "scan/strips.hpp"

#include <algorithm>

#include "process/access/checks.hpp"
#include "quillmark/pixels.h"
#include "scan/containers.hpp"
#include "scan/settings.hpp"

namespace qm {

uint32_t strip_buffer_size(int32_t setting, const twain::TW_SETUPMEMXFER& limits) {
    using twain::TWON_DONTCARE32;
    uint64_t size = setting != unset                      ? static_cast<uint32_t>(setting)
                    : limits.Preferred != TWON_DONTCARE32 ? limits.Preferred
                                                          : fallback_strip_size;
    // The minimum is applied before the maximum, so the maximum wins if the two conflict: a
    // setting of 100000 with a maximum of 65536 gives 65536.
    if (limits.MinBufSize != TWON_DONTCARE32) size = std::max<uint64_t>(size, limits.MinBufSize);
    if (limits.MaxBufSize != TWON_DONTCARE32) size = std::min<uint64_t>(size, limits.MaxBufSize);
    // An empty buffer would take strips that never end.
    return size == 0 ? fallback_strip_size : static_cast<uint32_t>(size);
}

int32_t strip_rows_store(const bitmap_view& pixels, const strip_place& place, const_bytes data) {
    const auto width = static_cast<uint32_t>(pixels.width());
    const auto height = static_cast<uint32_t>(pixels.height());
    // Turns away offsets past the edge before the unsigned subtractions below, which would wrap,
    // and a row length of zero before it is used as a divisor.
    if (place.bytes_per_row == 0 || place.x_offset >= width || place.y_offset >= height) return 0;

    const uint64_t row_bits = uint64_t{place.bytes_per_row} * 8;
    // A 24-bit image with 2 bytes per row gives 16 / 24 = 0 columns, and then nothing is stored.
    const uint64_t columns = std::min<uint64_t>({place.columns, width - place.x_offset, row_bits / pixels.bits()});
    const uint64_t rows = std::min<uint64_t>({place.rows, height - place.y_offset, data.size() / place.bytes_per_row});
    for (uint64_t i = 0; i < rows && columns > 0; ++i) {
        const row_segment segment{static_cast<int32_t>(place.y_offset + i), static_cast<int32_t>(place.x_offset),
                                  static_cast<int32_t>(columns)};
        segment_from_buffer(pixels, segment, &data[i * place.bytes_per_row], QM_PIXELS_PACKED);
    }
    return columns > 0 ? static_cast<int32_t>(rows) : 0;
}

std::optional<QM_resolution> tw_resolution_of(uint16_t units, twain::TW_FIX32 horizontal, twain::TW_FIX32 vertical) {
    using namespace twain;
    int32_t unit = QM_UNIT_INCH;
    uint32_t factor = 1;
    switch (units) {
        case TWUN_INCHES: break;
        case TWUN_CENTIMETERS: unit = QM_UNIT_CENTIMETER; break;
        case TWUN_PICAS: factor = 6; break;
        case TWUN_POINTS: factor = 72; break;
        case TWUN_TWIPS: factor = 1440; break;
        case TWUN_PIXELS: unit = QM_UNIT_NONE; break;
        default: return std::nullopt;
    }
    // The factor goes into the numerator alone: 5 dots per point become 5 * 72 = 360 per inch.
    const ratio x = TW_fix32_to_ratio(horizontal);
    const ratio y = TW_fix32_to_ratio(vertical);
    return QM_resolution{x.numerator * factor, x.denominator, y.numerator * factor, y.denominator, unit};
}

}  // namespace qm
