/*
 * Raises the depth of an image, turns it grey, or swaps its red and blue channels. Except for the
 * swap, which works in place, and 16-bit sources, which go to a hook, a conversion fills a new
 * bitmap through convert_pixels and puts it into the image only when each row has succeeded. A
 * small function passed to convert_pixels decides what a pixel becomes: its old index, its
 * luminance, its colour or its inks. Listeners are notified after a promotion or a change to grey
 * has succeeded.
 */
#include "process/colour/promote.hpp"

#include <bit>

#include "process/access/segments.hpp"
#include "process/colour/models.hpp"
#include "quillmark/module/process.h"

namespace qm {
namespace {

// The order in which rows are visited and reported to the progress meter; the resulting pixels are
// the same either way.
enum class row_order { from_top, from_bottom };

/// Fills `result` from an indexed or 24-bit source. `convert(colour, index)` gives a pixel's new value; for an indexed
/// source it is asked once for each palette entry.
template <int Bits, class Convert>
Status convert_pixels(const bitmap& source, const bitmap_view& result, row_order order, Convert convert) {
    const bool is_indexed = source.bits() <= max_indexed_bits;
    const const_palette_span palette = source.palette();
    // Slots beyond the palette stay 0, so a pixel whose index has no entry gets the value 0.
    std::array<uint32_t, max_indexed_colors> values{};
    for (uint32_t i = 0; i < palette.size(); ++i) values[i] = convert(color_of(palette[i]), i);

    const int32_t width = source.width();
    // Only indexed rows need unpacking, into one byte per pixel; for a 24-bit source the buffer is
    // empty.
    auto scratch = QM_TRY(buffer<uint8_t>::create(is_indexed ? width : 0));
    const bytes indices = scratch;
    const progress_meter progress(source.height());
    for (int32_t i = 0; i < source.height(); ++i) {
        const int32_t y = order == row_order::from_top ? i : source.height() - 1 - i;
        const pixel_row<Bits> target(result.row(y));
        if (is_indexed) {
            DIB_row_segment_get(source, {y, 0, width}, indices);
            for (int32_t x = 0; x < width; ++x) target.set(x, values[indices[x]]);
        } else {
            const pixel_row<24> row(source.row(y));
            for (int32_t x = 0; x < width; ++x) target.set(x, convert(color_of(row.get(x)), 0));
        }
        QM_TRY(progress.report(y));
    }
    return {};
}

// Useful only for indexed sources, since a 24-bit pixel is passed with index 0.
constexpr auto same_index = [](color, uint32_t index) { return index; };
constexpr auto luminance = [](color pixel, uint32_t) -> uint32_t { return color_luminance_get(pixel); };
constexpr auto same_color = [](color pixel, uint32_t) { return value_of(pixel); };
// The four bytes keep their order in memory, cyan first and black last.
constexpr auto inks = [](color pixel, uint32_t) { return std::bit_cast<uint32_t>(color_RGB_to_CMYK(pixel)); };

template <int Bits, class Convert>
Status promote(image_record& image, const_palette_span palette, Convert convert) {
    const int32_t bits = image.pixels.bits();
    if (bits == 32) return fail(QM_ERR_BIT_COUNT, bits);
    const bool can_read_colors = bits != 16;
    // The source must be shallower than the target, so promoting 8 bits to 8 is refused too.
    if (!can_read_colors || bits >= Bits) return fail(QM_ERR_BIT_COUNT_UNSUPPORTED, bits);

    const uint32_t storage = Bits == 32 ? QM_STORAGE_CMYK : QM_STORAGE_PLAIN;
    bitmap result = QM_TRY(image.new_bitmap(image.pixels.header_for_depth(Bits, storage), palette));
    QM_TRY(convert_pixels<Bits>(image.pixels, result, row_order::from_top, convert));
    // Reached only after a full conversion; a failure before this leaves the image with its old
    // bitmap.
    image.replace_bitmap(std::move(result));
    return {};
}

Status promote_to_8(image_record& image) {
    const const_palette_span palette = image.pixels.palette();
    // Black and white in either order moves to the grey ramp, where white becomes index 255, as
    // its luminance is 255 * 256 >> 8. Any other palette is kept together with its indices.
    if (std::ranges::is_permutation(palette, black_and_white)) return promote<8>(image, gray_ramp(), luminance);
    return promote<8>(image, palette, same_index);
}

Status promote_to_24(image_record& image) {
    // A 16-bit image is made grey first, which sends its own notification. If the promotion then
    // fails, the image stays grey.
    if (image.pixels.bits() == 16) QM_TRY(iQM_IP_convert_to_gray(image));
    return promote<24>(image, {}, same_color);
}

Status promote_by_mode(image_record& image, int32_t mode) {
    switch (mode) {
        case QM_PROMOTE_TO_4: return promote<4>(image, image.pixels.palette(), same_index);
        case QM_PROMOTE_TO_8: return promote_to_8(image);
        case QM_PROMOTE_TO_24: return promote_to_24(image);
        case QM_PROMOTE_TO_32: return promote<32>(image, {}, inks);
        default: return fail(QM_ERR_OUT_OF_LIMITS, mode);
    }
}

Status convert_gray16_by_hook(image_record& image) {
    const auto convert = hook<QM_gray16_to_gray8_hook>(QM_HOOK_GRAY16_TO_GRAY8);
    if (!convert) return fail(QM_ERR_BIT_COUNT_UNSUPPORTED, image.pixels.bits());
    // Set before the call, because the hook's return value is not used and errors are picked up
    // through the mark.
    const error_mark mark;
    convert(image.handle(), 0, 0);
    QM_TRY(mark.status());
    // The hook works on the image through its handle and may leave it without a bitmap, which must
    // not pass for success.
    return image.is_bound() ? Status() : fail(QM_ERR_HEADER_INVALID);
}

}  // namespace

Status iQM_IP_color_promote(image_record& image, int32_t mode) {
    QM_TRY(promote_by_mode(image, mode));
    image.notify(QM_CHANGE_PROMOTED, mode);
    return {};
}

// The source is left untouched, and the caller decides what to do with the copy. Rows are visited
// from the bottom.
Result<bitmap> gray_copy(const bitmap& source) {
    if (source.bits() == 16 || source.bits() == 32) return fail(QM_ERR_BIT_COUNT_UNSUPPORTED, source.bits());
    bitmap result = QM_TRY(bitmap::create(source.header_for_depth(8), gray_ramp()));
    QM_TRY(convert_pixels<8>(source, result, row_order::from_bottom, luminance));
    return result;
}

Status iQM_IP_convert_to_gray(image_record& image) {
    if (image.pixels.bits() == 16) {
        QM_TRY(convert_gray16_by_hook(image));
    } else {
        // Checked before the copy is made, since replacing the bitmap would pull the pixels away
        // from whoever holds the lock.
        QM_TRY(image.require_unlocked());
        image.replace_bitmap(QM_TRY(gray_copy(image.pixels)));
    }
    image.notify(QM_CHANGE_MADE_GRAY);
    return {};
}

Status iQM_IP_swap_red_blue(image_record& image) {
    const bitmap& pixels = image.pixels;
    if (pixels.bits() != 24) return fail(QM_ERR_BIT_COUNT_UNSUPPORTED, pixels.bits());
    return for_each_row(pixels.height(), [&](int32_t index) {
        // Limits the swap to the bytes of the pixels, so padding at the end of the row is not
        // touched.
        const bytes row = pixels.stored_row(index).first(unpacked_size(pixels.width(), 24));
        // Blue and red are the first and third byte of each pixel, and green stays. A second call
        // restores the image.
        for (size_t i = 0; i < row.size(); i += sizeof(color)) std::swap(row[i], row[i + 2]);
    });
}

QM_API int32_t QM_CALL QM_IP_color_promote(HQUIL image, int32_t mode) {
    return framed(image, [&](image_record& record) { return iQM_IP_color_promote(record, mode); });
}

namespace {

Status convert_to_gray_by_handle(HQUIL image) {
    image_record* record = find_image(image);
    // An unknown handle is reported as an invalid header.
    return record ? iQM_IP_convert_to_gray(*record) : fail(QM_ERR_HEADER_INVALID);
}

}  // namespace

QM_API int32_t QM_CALL QM_IP_convert_to_gray(HQUIL image) {
    return framed([&] { return convert_to_gray_by_handle(image); });
}

QM_API int32_t QM_CALL QM_IP_swap_red_blue(HQUIL image) {
    return framed(image, [](image_record& record) { return iQM_IP_swap_red_blue(record); });
}

QM_API int32_t QM_CALL iQM_IP_swap_red_blue(HQUIL image) {
    return unframed(image, [](image_record& record) { return iQM_IP_swap_red_blue(record); });
}

}  // namespace qm
