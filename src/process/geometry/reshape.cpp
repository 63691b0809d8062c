/*
 * Creates the bitmaps that size-changing operations draw into, hands a finished one back in the
 * source's packed or run form, and turns a caller's background pixel into a pixel value.
 */
#include "process/geometry/reshape.hpp"

#include <bit>

#include "process/access/segments.hpp"
#include "process/colour/models.hpp"

namespace qm {

Result<bitmap> reshaped_bitmap(const bitmap& source, int32_t width, int32_t height, uint32_t storage, fill rows) {
    bitmap_header header = source.header_for_size(width, height);
    header.storage = storage;
    bitmap result = QM_TRY(bitmap::create(header, source.palette(), rows));
    // Masks are tied to the storage, so they are carried over only when it stays the same.
    if (storage != source.storage()) return result;

    std::ranges::copy(source.masks(), result.masks().begin());
    if (storage == QM_STORAGE_GRAY16) std::ranges::fill(result.masks(), source.masks().front());
    return result;
}

Result<bitmap> reshaped_bitmap(const bitmap& source, int32_t width, int32_t height) {
    const bool is_plain_32 = source.bits() == 32 && source.storage() == QM_STORAGE_PLAIN;
    return reshaped_bitmap(source, width, height, is_plain_32 ? uint32_t{QM_STORAGE_CMYK} : source.storage());
}

Result<bitmap> held_like(const bitmap_view& source, bitmap result) {
    if (source.has_runs()) return result.runs_copy();
    return result;
}

uint32_t background_value(const void* background, int32_t bits) {
    // For 32 bits the caller gives a 24-bit RGB colour, which is converted to CMYK below.
    const uint32_t given = background ? pixel_value_of(static_cast<const uint8_t*>(background), std::min(bits, 24)) : 0;
    // On a bitonal image null means 1, not 0.
    if (bits == 1) return !background || given != 0;
    if (bits == 32) return std::bit_cast<uint32_t>(color_RGB_to_CMYK(color_of(given)));
    return given;
}

}  // namespace qm
