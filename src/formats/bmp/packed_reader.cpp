/*
 * Turns the parts of a packed bitmap into palette, masks and rows, each read from the stream's
 * current position. The callers therefore have to keep the file's order: masks, then palette, then
 * rows. DIB_rows_read() picks the row reader by compression and depth. Rows of 16 and 32 bits pass
 * through masks into 24-bit pixels, while the other plain rows are handed on unchanged.
 */
#include "formats/bmp/packed.hpp"
#include "io/buffered.hpp"

namespace qm {
namespace {

// Five bits of red at the top, six of green, five of blue at the bottom: 0xF800 | 0x07E0 | 0x001F
// = 0xFFFF, with no bit shared.
constexpr color_masks masks_565{0xF800, 0x07E0, 0x001F};

// Pixel is the stored word, uint16_t or uint32_t. Each is fetched with load_le, so neither the
// alignment of `source` nor the byte order of the machine matters.
template <class Pixel>
void spread_words(const uint8_t* source, int32_t width, const color_masks& masks, uint8_t* target) {
    const color_masks own{static_cast<Pixel>(masks.red), static_cast<Pixel>(masks.green),
                          static_cast<Pixel>(masks.blue)};
    spread_pixels(width, own, target, [=](size_t x) { return load_le<Pixel>(source + x * sizeof(Pixel)); });
}

}  // namespace

bitmap_header DIB_info::delivered_header() const {
    // The most negative height has no opposite. It stays negative, and is refused as such.
    const auto rows = static_cast<int32_t>(std::abs(int64_t{height}));
    // Must agree with DIB_rows_read(), which sends just these two depths through the masks.
    const int32_t depth = bits == 16 || bits == 32 ? 24 : bits;
    return DIB_init(width, rows, depth, QM_STORAGE_PLAIN, x_pixels_per_meter, y_pixels_per_meter);
}

Result<palette_table> DIB_palette_read(IO_descriptor& io, uint32_t count, size_t entry_size) {
    // Keeps the read inside `stored`, which has room for 256 entries of 4 bytes. It holds as long
    // as entry_size is no more than sizeof(palette_entry).
    count = std::min<uint32_t>(count, max_indexed_colors);
    std::array<uint8_t, sizeof(palette_table)> stored;
    QM_TRY(read_exactly(io, std::span(stored).first(count * entry_size), QM_ERR_PALETTE_READ));

    palette_table palette{};
    // With entries of 3 bytes the fourth byte of each palette entry keeps the zero it got above.
    for (size_t i = 0; i < count; ++i) std::memcpy(&palette[i], &stored[i * entry_size], entry_size);
    return palette;
}

void repair_bitonal_palette(palette_table& palette) {
    if (palette[0] == palette[1]) std::ranges::copy(black_and_white, palette.begin());
}

Result<color_masks> dib_masks_read(IO_descriptor& io, std::endian order, int32_t bits, int32_t error) {
    color_masks masks;
    QM_TRY(color_mask_fields.read(io, order, masks, error));
    // A bit that belongs to two masks would count for two colors at once.
    const bool overlap = (masks.red & masks.green) | (masks.red & masks.blue) | (masks.green & masks.blue);
    if (bits == 16) return overlap ? masks_565 : masks;
    return overlap || masks == color_masks{} ? masks_888 : masks;
}

Status BMP_raster_read_plain(IO_descriptor& io, const bitmap_header& header, row_order order, int64_t length,
                             bool must_be_whole) {
    buffered_reader in(io, std::endian::little);
    in.limit(length);
    const size_t size = row_size(header);
    for (int32_t index = 0; index < header.height; ++index) {
        const const_bytes row = in.take(size);
        // A short row ends the loop. Bottom-up, the rows already set stay and the call succeeds:
        // with 10 rows and data for 7, index is 7 and the warning tells of 3.
        if (row.size() < size) {
            if (must_be_whole || order == row_order::top_down) return fail(QM_ERR_PIXELS_READ, size, in.remaining());
            warn_end_of_data(header.height - index);
            break;
        }
        QM_TRY(IO_raster_set(io, row_at(index, header.height, order), row));
    }
    return {};
}

Status bmp_raster_fill_plain(IO_descriptor& io, const bitmap_header& header, row_order order, bytes stored_rows) {
    buffered_reader in(io, std::endian::little);
    const size_t size = row_size(header);
    // Whole rows that the stream can still give, at most the image's height. With 1000 bytes left,
    // rows of 300 and a height of 5, it is 3.
    const auto at_hand = static_cast<size_t>(std::min<int64_t>(in.remaining() / size, header.height));
    const auto missing = [&] { return fail(QM_ERR_PIXELS_READ, size, in.remaining()); };

    size_t filled = 0;
    if (order == row_order::bottom_up) {
        // The file's rows are the image's stored rows, byte for byte.
        filled = in.read(stored_rows.first(at_hand * size)) / size;
    } else {
        for (; filled < static_cast<size_t>(header.height); ++filled) {
            // Stored rows run bottom-up, so the file's first row goes to the end of the block: at
            // height 3 it starts at 2 * size, the next at 1 * size.
            const bytes row = stored_rows.subspan((header.height - 1 - filled) * size, size);
            if (filled == at_hand || in.read(row) < size) return missing();
        }
    }
    // Bottom-up, this blanks the rows that the file lacks. Top-down, `filled` has reached the
    // height by now and nothing is left to blank.
    std::ranges::fill(stored_rows.subspan(filled * size), 0);
    if (filled < static_cast<size_t>(header.height)) warn_end_of_data(header.height - static_cast<int32_t>(filled));
    return {};
}

Status BMP_raster_read_masked(IO_descriptor& io, const bitmap_header& header, row_order order, int32_t bits,
                              const color_masks& masks, int64_t length) {
    buffered_reader in(io, std::endian::little);
    in.limit(length);
    const auto size = static_cast<size_t>(std::min(row_stride(header.width, bits), max_block_size + 1));
    return read_rows(io, header, order, [&](bytes row) {
        const const_bytes source = in.take(size);
        if (source.size() < size) return false;
        if (bits == 16) {
            spread_words<uint16_t>(source.data(), header.width, masks, row.data());
        } else if (masks == masks_888) {
            // With 8-8-8 masks the colors already lie in the first three bytes of each pixel, so
            // no shifting is needed.
            drop_fourth_bytes(source.data(), header.width, row.data());
        } else {
            spread_words<uint32_t>(source.data(), header.width, masks, row.data());
        }
        return true;
    });
}

Status DIB_rows_read(IO_descriptor& io, const bitmap_header& header, const DIB_info& info, const color_masks& masks,
                     int64_t length) {
    if ((info.compression == DIB_rle8 && info.bits == 8) || (info.compression == DIB_rle4 && info.bits == 4)) {
        return BMP_raster_read_rle(io, header, info.order(), length);
    }
    if (info.bits != 16 && info.bits != 32) return BMP_raster_read_plain(io, header, info.order(), length);

    // Without bit fields the file names no masks, and the depth alone implies them: 5-5-5 at 16
    // bits, 8-8-8 at 32.
    const color_masks& implied = info.bits == 16 ? masks_555 : masks_888;
    return BMP_raster_read_masked(io, header, info.order(), info.bits,
                                  info.compression == DIB_bit_fields ? masks : implied, length);
}

}  // namespace qm
