/*
 * Reads the pixels of a device-dependent bitmap into a block of packed rows with GetDIBits, then
 * has image_from_block() load that block as if it were a file in memory. The block lives only as
 * long as the import. Once a bitmap and an output are both given, a failure at either step leaves
 * the output handle null.
 */
#include "pipeline/device_bitmap_import.hpp"

#include "display/scalers/preparation.hpp"
#include "display/win32/gdi.hpp"
#include "pipeline/create.hpp"

namespace qm {
namespace {

// Rounds planes times bits per pixel up to a depth the block can have: 4 planes of 1 bit give 4,
// while 1 plane of 16 bits passes 8 and gives 24.
int32_t block_depth(const BITMAP& format) {
    const int32_t bits = format.bmPlanes * format.bmBitsPixel;
    for (const int32_t depth : {1, 4, 8}) {
        if (bits <= depth) return depth;
    }
    // The loader would drop the fourth byte of deeper pixels anyway.
    return true_color_bits;
}

Result<bitmap> read_device_bitmap(HDC context, HBITMAP pixels, HPALETTE palette) {
    BITMAP format{};
    if (GetObjectType(pixels) != OBJ_BITMAP || !GetObjectA(pixels, sizeof format, &format)) {
        return fail(QM_ERR_DDB_DIMENSIONS);
    }
    bitmap copy = QM_TRY(bitmap::create(DIB_init(format.bmWidth, format.bmHeight, block_depth(format))));

    const window_context device(nullptr, context);
    const memory_context reader(device, 1, 1);
    // The palette is selected into the reader, a context made for this call, and not into the
    // caller's.
    const selected_palette colors(reader, palette ? palette : static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));
    const int rows = GetDIBits(reader, pixels, 0, copy.height(), copy.rows().data(),
                               reinterpret_cast<BITMAPINFO*>(copy.block()), DIB_RGB_COLORS);
    if (rows <= 0) return fail(QM_ERR_DDB_DATA);
    return copy;
}

}  // namespace

Result<owned_image> OS_dspl_DDB_import(QM_HDC context, QM_HBITMAP pixels, QM_HPALETTE palette) {
    const bitmap copy = QM_TRY(read_device_bitmap(context, pixels, palette));
    return image_from_block(*copy.block());
}

namespace {

/// Without a bitmap or an output this import does nothing and reports nothing.
Status import_into(QM_HDC context, QM_HBITMAP bitmap, QM_HPALETTE palette, HQUIL* image) {
    if (!bitmap || !image) return {};
    *image = nullptr;
    *image = QM_TRY(OS_dspl_DDB_import(context, bitmap, palette)).release()->handle();
    return {};
}

}  // namespace

QM_API int32_t QM_CALL QM_dspl_DDB_import(QM_HDC context, QM_HBITMAP bitmap, QM_HPALETTE palette, HQUIL* image) {
    return unframed([&] { return import_into(context, bitmap, palette, image); });
}

}  // namespace qm
