/*
 * Turns the chunks of a PNG file into the rows of a loaded bitmap. Reading the chunks yields a
 * header, from which the information query and the load derive the same bitmap header. A plain
 * image is decoded straight into the new image's storage where the loader allows it, else row by
 * row through a callback. An interlaced image goes through a store for the even rows, filled by
 * six passes before the seventh supplies the odd ones. The input stands at the pixel data only
 * after the chunks have been read, so that step comes before any decoder is opened.
 */
#include "formats/png/image_data.hpp"
#include "formats/png/png.hpp"
#include "image/pixel_row.hpp"
#include "image/resolution.hpp"
#include "io/load_callbacks.hpp"

namespace qm::png {
namespace {

// The depth is that of the bitmap, not of the file: RGB with 16 bits per sample becomes 24 bits
// per pixel, and 2-bit grey becomes 4.
bitmap_header PNG_DIB_header_make(const PNG_header& header) {
    return DIB_init_resolution(static_cast<int32_t>(header.width), static_cast<int32_t>(header.height),
                               header.format.bitmap_bits(), QM_STORAGE_PLAIN, header.resolution);
}

Status read_plain_rows(IO_descriptor& io, const bitmap_header& header, row_decoder& decoder, bytes row) {
    decoder.begin_pass(header.width, header.height);
    for (int32_t y = 0; y < header.height; ++y) {
        QM_TRY(decoder.read(row));
        QM_TRY(IO_raster_set(io, y, row));
    }
    return {};
}

/// Straight into the rows of a new image, which is not cleared first: only the bytes behind the pixels of each row are.
Status read_stored_rows(const bitmap_header& header, row_decoder& decoder, bytes stored_rows) {
    const size_t size = row_size(header);
    decoder.begin_pass(header.width, header.height);
    for (int32_t y = 0; y < header.height; ++y) {
        // The storage runs from the bottom row up, so with a height of 3, row 0 of the file goes
        // to offset 2 * size.
        const bytes row = stored_rows.subspan((header.height - 1 - y) * size, size);
        // This has to come before the decoding, because the last word can hold pixels too. Three
        // 24-bit pixels take 9 bytes of a 12-byte row, and byte 8 lies in the word cleared here.
        store_le<uint32_t>(&row[size - sizeof(uint32_t)], 0);  // rows are whole words
        QM_TRY(decoder.read(row));
    }
    return {};
}

// Pixel i of the pass goes to column first + i * step: with columns {4, 8}, pixel 1 lands in
// column 12. Pixels of other passes stay as they are.
void spread_pixels(const_bytes pass_row, uint32_t count, int32_t bits, pass_axis columns, bytes image_row) {
    with_depth(bits, [&]<int Bits>() {
        const const_pixel_row<Bits> source(pass_row);
        const pixel_row<Bits> target(image_row);
        for (uint32_t i = 0; i < count; ++i) target.set(columns.first + i * columns.step, source.get(i));
    });
}

/// Where the even rows of an interlaced image are put together: in their own places if the loader builds a packed image
/// just as the file has it, else in a buffer of half its size.
class even_row_store {
public:
    static Result<even_row_store> create(IO_descriptor& io, const bitmap_header& header) {
        even_row_store store(io, header);
        // Rounded up, since row 0 is even: 5 rows have 3 even ones and 2 odd ones.
        const int64_t count = header.height - header.height / 2;
        if (!store.loaded_bitmap()) QM_TRY(store.own_rows_.resize(count * static_cast<int64_t>(row_size(header))));
        return store;
    }

    /// Good until the next callback, which may change the image.
    Result<bytes> row(uint32_t y) {
        // Takes even rows only, which lie closely packed here: row 6 is the fourth, at offset 3 *
        // row_size.
        if (!own_rows_.empty()) return own_rows_.span().subspan(y / 2 * row_size(header_), row_size(header_));
        // Looked up afresh on each call rather than kept, since a callback may have replaced the
        // image or changed its shape. There is no buffer to fall back on by then, so that ends the
        // load.
        const bitmap* pixels = loaded_bitmap();
        if (!pixels) return fail(QM_ERR_INTERNAL);
        return pixels->row(static_cast<int32_t>(y));
    }

private:
    even_row_store(IO_descriptor& io, const bitmap_header& header) : io_(&io), header_(header) {}

    // Null unless the default loader receives the rows and its image matches the header in size
    // and depth and holds no runs. The context is interpreted only after the callback has proved
    // to be the default one.
    const bitmap* loaded_bitmap() const {
        if (io_->row_set != load_raster_set_default) return nullptr;
        const image_record* image = image_being_loaded(io_->row_set_context, layer::image);
        if (!image) return nullptr;
        const bitmap& pixels = image->pixels;
        const bool has_size = pixels.width() == header_.width && pixels.height() == header_.height;
        return has_size && pixels.bits() == header_.bits && !pixels.has_runs() ? &pixels : nullptr;
    }

    IO_descriptor* io_;
    bitmap_header header_;
    buffer<uint8_t> own_rows_;
};

Status read_even_rows(const bitmap_header& header, row_decoder& decoder, bytes row, even_row_store& even_rows) {
    const auto height = static_cast<uint32_t>(header.height);
    // The six passes together set every pixel of these rows, so after a complete run the fill
    // remains at most behind the last pixel.
    for (uint32_t y = 0; y < height; y += 2) std::ranges::fill(QM_TRY(even_rows.row(y)), 0xFF);

    for (const auto& [columns, rows] : even_row_passes) {
        const uint32_t width = columns.count_in(header.width);
        // A narrow image has no pixels in some passes, and the file then holds no rows for them,
        // not even filter bytes. With a width of 3, the columns {4, 8} give (3 + 7 - 4) / 8 = 0.
        if (width == 0) continue;
        decoder.begin_pass(width, rows.count_in(height));
        for (uint32_t y = rows.first; y < height; y += rows.step) {
            QM_TRY(decoder.read(row));
            spread_pixels(row, width, header.bits, columns, QM_TRY(even_rows.row(y)));
        }
    }
    return {};
}

/// Rows must be delivered whole and in order, so the even ones wait until the last pass brings the odd ones.
Status read_interlaced_rows(IO_descriptor& io, const bitmap_header& header, row_decoder& decoder, bytes row) {
    even_row_store even_rows = QM_TRY(even_row_store::create(io, header));
    auto even_row = QM_TRY(buffer<uint8_t>::create(std::ssize(row)));  // the loader cannot copy a row onto itself
    QM_TRY(read_even_rows(header, decoder, row, even_rows));

    const auto height = static_cast<uint32_t>(header.height);
    // The seventh pass has the full width and the odd rows only: 2 of them for a height of 5.
    decoder.begin_pass(header.width, height / 2);
    for (uint32_t y = 0; y < height; y += 2) {
        const bool has_odd_row = y + 1 < height;
        // Decoded before the even row above it is delivered, so a failure here ends the load with
        // neither of the two handed over.
        if (has_odd_row) QM_TRY(decoder.read(row));
        std::ranges::copy(QM_TRY(even_rows.row(y)), even_row.begin());
        QM_TRY(IO_raster_set(io, static_cast<int32_t>(y), even_row));
        if (has_odd_row) QM_TRY(IO_raster_set(io, static_cast<int32_t>(y + 1), row));
    }
    return {};
}

}  // namespace

Result<page_info> PNG_info_get(filter_frame& frame) {
    buffered_reader input(frame.io, std::endian::big);
    const PNG_header file = QM_TRY(PNG_chunks_read(input));
    return page_info{{PNG_DIB_header_make(file), file.palette}, QM_COMPRESSION_DEFLATE};
}

Status PNG_read(filter_frame& frame) {
    IO_descriptor& io = frame.io;
    buffered_reader input(io, std::endian::big);
    const PNG_header file = QM_TRY(PNG_chunks_read(input));
    // Only the load insists on the palette; the information query accepts such a file.
    if (file.format.color == color_type::palette && !file.has_palette_chunk) return fail(QM_ERR_PALETTE_READ);

    const bitmap_header header = PNG_DIB_header_make(file);
    bool is_filled = false;
    if (file.is_interlaced) {
        QM_TRY(IO_DIB_create(io, header, file.palette));
    } else {
        // When the result is false, a second decoder is opened on the same input below. That works
        // only if the function given here has not consumed any of it.
        is_filled = QM_TRY(IO_DIB_create_in_place(io, header, file.palette, [&](bytes stored_rows) -> Status {
            row_decoder decoder = QM_TRY(row_decoder::open(input, file));
            return read_stored_rows(header, decoder, stored_rows);
        }));
    }
    IO_resolution_set(io, file.resolution);
    if (is_filled) return {};

    auto row = QM_TRY(buffer<uint8_t>::create(row_size(header)));
    row_decoder decoder = QM_TRY(row_decoder::open(input, file));
    // Both readers use this one row as their scratch space, and the decoder refers to `input`,
    // which lives until the return.
    return (file.is_interlaced ? read_interlaced_rows : read_plain_rows)(io, header, decoder, row);
}

}  // namespace qm::png
