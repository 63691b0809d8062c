/*
 * Builds the info header for an image and writes its palette and rows. DIB_info_for() fixes coding
 * and row order in the header, and DIB_rows_write() reads them back from there, so the header
 * written to the file and the rows agree as long as both use the same DIB_info. Plain rows go out
 * in one block where the image can lend its stored rows, else through a buffer; coded rows are
 * encoded one at a time.
 */
#include "formats/bmp/packed.hpp"
#include "formats/bmp/run_length.hpp"
#include "image/pixel_row.hpp"

namespace qm {
namespace {

// The most that the buffer for plain rows takes; a smaller image gets a buffer of just its own
// size.
constexpr size_t plain_chunk_size = size_t{256} * 1024;

constexpr bool has_run_length_coding(int32_t bits) { return bits == 4 || bits == 8; }

Status write_plain_rows(IO_descriptor& io, const bitmap_header& header, row_order order) {
    if (order == row_order::bottom_up) {
        // The file's rows are the image's stored rows, byte for byte.
        if (const const_bytes rows = IO_stored_rows_get(io, header); !rows.empty()) {
            return write_exactly(io, rows, QM_ERR_PIXELS_WRITE);
        }
    }
    // Multiplied in 64 bits, since rows times height can pass 32.
    const uint64_t total = uint64_t{row_size(header)} * header.height;
    buffered_writer out(io, std::endian::little, QM_ERR_PIXELS_WRITE,
                        static_cast<size_t>(std::min<uint64_t>(total, plain_chunk_size)));
    const Status fetched = write_rows(io, header, order, [&](const_bytes row) {
        out.write(row);
        return out.status();
    });
    // Flushes even after a failed fetch, so that the rows already taken reach the stream. The
    // fetch error, being the earlier one, is the one returned.
    const Status flushed = out.flush();
    return fetched.failed() ? fetched : flushed;
}

Status write_coded_rows(IO_descriptor& io, const bitmap_header& header) {
    // Just the 4-bit encoder needs a row with one index per byte; at 8 bits the buffer is empty.
    auto unpacked = QM_TRY(buffer<uint8_t>::create(header.bits == 4 ? header.width : 0));
    buffered_writer out(io, std::endian::little);
    int32_t rows_left = header.height;
    QM_TRY(write_rows(io, header, row_order::bottom_up, [&](const_bytes row) {
        if (header.bits == 4) {
            unpack_indices<4>(row, 0, unpacked);
            BMP_rle4_row_encode(unpacked, out);
        } else {
            // Leaves out the padding at the end of the row, which would otherwise be coded as
            // pixels: at width 5 a row has 8 bytes, of which 5 count.
            BMP_rle8_row_encode(row.first(header.width), out);
        }
        out.byte(0);
        // The zero and this code close each row. With two rows, rows_left falls to 1 and gives
        // end_of_line, then to 0 and gives end_of_bitmap.
        out.byte(--rows_left > 0 ? end_of_line : end_of_bitmap);
        return out.status();
    }));
    return out.flush();
}

}  // namespace

compression_list DIB_compressions_for(const bitmap_header& header) {
    if (has_run_length_coding(header.bits)) return {QM_COMPRESSION_NONE, QM_COMPRESSION_RLE};
    return {QM_COMPRESSION_NONE};
}

Result<DIB_info> DIB_info_for(const bitmap_header& header, int32_t compression, row_order order) {
    DIB_info info{.width = header.width,
                  .height = header.height,
                  .bits = header.bits,
                  .x_pixels_per_meter = field_as_pixels_per_meter(header.x_resolution),
                  .y_pixels_per_meter = field_as_pixels_per_meter(header.y_resolution)};
    if (compression != QM_COMPRESSION_NONE) {
        if (!has_run_length_coding(header.bits)) return fail(QM_ERR_COMPRESSION, compression);
        info.compression = header.bits == 8 ? DIB_rle8 : DIB_rle4;
        // image_size stays 0, as the coded size is not known before the rows are encoded.
        return info;
    }
    // The sign carries the order to DIB_rows_write() through info.order(). image_size below is
    // taken from the image's own height, which keeps its sign.
    if (order == row_order::top_down) info.height = -info.height;
    if (header.storage == QM_STORAGE_CMYK) info.compression = QM_STORAGE_CMYK;
    info.image_size = packed_rows_size(header.width, header.height, header.bits);
    return info;
}

Status DIB_palette_write(IO_descriptor& io, const_palette_span palette, size_t entry_size) {
    std::vector<uint8_t> stored(palette.size() * entry_size);
    for (size_t i = 0; i < palette.size(); ++i) std::memcpy(&stored[i * entry_size], &palette[i], entry_size);
    return write_exactly(io, stored, QM_ERR_PALETTE_WRITE, count_order::asked_first);
}

Status DIB_rows_write(IO_descriptor& io, const bitmap_header& header, const DIB_info& info) {
    const bool is_coded = info.compression == DIB_rle8 || info.compression == DIB_rle4;
    return is_coded ? write_coded_rows(io, header) : write_plain_rows(io, header, info.order());
}

}  // namespace qm
