#include "formats/tiff/pixel_writers.hpp"

#include "codecs/ccitt/encoder.hpp"
#include "codecs/module_coders.hpp"
#include "core/arithmetic.hpp"
#include "formats/tiff/row_encoder.hpp"
#include "io/tiles.hpp"

namespace qm::tiff {
namespace {

QM_encoder lzw_encoder() { return QPr_ext_compression_encoder_get(QM_COMPRESSION_LZW); }

/// Hands each row of a strip to `use` and returns their number, which is short when the caller has no more.
Result<int32_t> for_each_row(row_encoder& encoder, row_range rows, size_t plane, auto use) {
    for (int32_t y = rows.first; y < rows.end(); ++y) {
        const const_bytes samples = QM_TRY(encoder.row(y, plane));
        if (samples.empty()) return y - rows.first;
        QM_TRY(use(samples));
    }
    return rows.count;
}

Status for_each_strip(const TIF_info& page, auto write) {
    for (size_t plane = 0; plane < page.plane_count(); ++plane) {
        for (uint32_t strip = 0; strip < page.strips_per_image; ++strip) QM_TRY(write(plane, strip));
    }
    return {};
}

/// Rows are asked for again for each plane, so they may run out in a later plane than the first. The strips that the
/// planes before it noted then move to where the fewer strips of a plane place them. Going up, no entry is overwritten
/// before it has moved.
void close_up_planes(TIF_info& page, uint32_t strips_before) {
    for (size_t plane = 1; plane < page.plane_count(); ++plane) {
        for (uint32_t strip = 0; strip < page.strips_per_plane; ++strip) {
            const size_t from = plane * strips_before + strip, to = plane * page.strips_per_plane + strip;
            page.all_offsets[to] = page.all_offsets[from];
            if (!page.all_byte_counts.empty()) page.all_byte_counts[to] = page.all_byte_counts[from];
        }
    }
}

/// A caller that runs out of rows ends the page where its rows do: the length and the strips of each plane become
/// those written, so that the file never promises rows that it does not hold.
Status end_page(TIF_info& page, int32_t rows) {
    if (rows <= 0) return fail(QM_ERR_PIXELS_WRITE, rows);
    const uint32_t strips_before = page.strips_per_plane;
    page.length = static_cast<uint32_t>(rows);
    page.strips_per_image = page.strips_per_plane = divide_rounding_up(page.length, page.rows_per_strip);
    close_up_planes(page, strips_before);
    const auto count = static_cast<int64_t>(page.strips_per_plane * page.plane_count());
    QM_TRY(page.all_offsets.resize(count));
    QM_TRY(page.all_byte_counts.resize(count));
    return page.tags.put_long(tag::image_length, page.length);
}

/// Hands the rows of one strip of a plane to `use`, and tells whether the strip is still part of the page. Rows that
/// stop coming end the page, and so the loop over the strips, which reads their number again after each.
Result<bool> write_strip_rows(row_encoder& encoder, TIF_info& page, size_t plane, uint32_t strip, auto use) {
    const row_range rows = page.rows_of(strip);
    const int32_t written = QM_TRY(for_each_row(encoder, rows, plane, use));
    if (written == rows.count || page.is_tiled) return true;
    QM_TRY(end_page(page, rows.first + written));
    return written > 0;
}

Status TIF_strips_write(const write_job& job) {
    auto encoder = QM_TRY(row_encoder::create(job.data.io(), job.page, job.image.header));
    buffered_writer out(job.data.io(), job.data.order());
    const bool low_bit_first = job.page.fill_order == QM_FILL_LOW_BIT_FIRST;
    const auto write_row = [&](const_bytes samples) {
        job.page.compression == coding::packbits ? TIF_packbits_encode(samples, out, low_bit_first)
                                                 : out.write(samples);
        return out.status();
    };

    QM_TRY(for_each_strip(job.page, [&](size_t plane, uint32_t strip) -> Status {
        const int64_t start = out.tell();
        if (!QM_TRY(write_strip_rows(encoder, job.page, plane, strip, write_row))) return {};
        return job.record_strip(plane, strip, start, out.tell());
    }));
    return out.flush();
}

Status TIF_lzw_write(const write_job& job) {
    IO_descriptor& io = job.data.io();
    auto encoder = QM_TRY(row_encoder::create(io, job.page, job.image.header));
    const uint64_t row_size = std::min(job.page.stored_row_size(0), max_block_size);
    auto samples = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(row_size * job.page.rows_per_strip)));

    return for_each_strip(job.page, [&](size_t plane, uint32_t strip) -> Status {
        uint32_t size = 0;
        const bool is_kept = QM_TRY(write_strip_rows(encoder, job.page, plane, strip, [&](const_bytes row) {
            std::ranges::copy(row, samples.begin() + size);
            size += static_cast<uint32_t>(row.size());
            return Status();
        }));
        if (!is_kept) return {};

        const int64_t start = IO_tell(io);
        QM_TRY(run_encoder(lzw_encoder(), io, samples.data(), &size));
        if (IO_has_overflowed(io)) return fail(QM_ERR_PIXELS_WRITE, strip);
        return job.record_strip(plane, strip, start, start + size);
    });
}

ccitt_write_options fax_options(const write_job& job, uint32_t strip) {
    const row_range rows = job.page.rows_of(strip);
    const bool is_class_f = job.request.options.class_f != 0;
    ccitt_write_options options{.rows = rows.count,
                                .first_row = rows.first,
                                .fill_order = job.page.fill_order,
                                .white_is_one = job.page.inverts_data != 0};
    if (job.page.compression == coding::huffman) options.variant = QM_CCITT_1D_PLAIN;
    if (job.page.compression != coding::group3) return options;

    options.end_marks = !is_class_f && strip + 1 == job.page.strips_per_image;
    if (job.request.compression == QM_COMPRESSION_G3_2D) {
        options.variant = QM_CCITT_2D_ALIGNED;
    } else {
        options.variant = is_class_f ? QM_CCITT_1D_ALIGNED : QM_CCITT_1D;
        options.eol_at_start = true;
        options.no_last_eol = is_class_f;
    }
    return options;
}

Status TIF_ccitt_write(const write_job& job) {
    IO_descriptor& io = job.data.io();
    return for_each_strip(job.page, [&](size_t plane, uint32_t strip) -> Status {
        const int64_t start = IO_tell(io);
        QM_TRY(CCITT_write(io, job.image.header, fax_options(job, strip)));
        return job.record_strip(plane, strip, start, IO_tell(io));
    });
}

Status write_strips(const write_job& job) {
    if (coding::is_jpeg(job.page.compression)) return TIF_jpeg_write(job);
    if (coding::is_fax(job.page.compression)) return TIF_ccitt_write(job);
    return job.page.compression == coding::lzw ? TIF_lzw_write(job) : TIF_strips_write(job);
}

Status write_tiles(const stream& data, const page_request& request, TIF_info& page) {
    IO_descriptor& io = data.io();
    IO_tile_position_set(io, 0, 0, 0);
    const bitmap_info tile = QM_TRY(IO_DIB_get(io));
    do {
        QM_TRY(write_strips({data, request, page, tile}));
    } while (++page.first_tile < page.strips_per_plane && QM_TRY(IO_tile_next(io)));
    return {};
}

}  // namespace

Status write_job::record_strip(size_t plane, uint32_t strip, int64_t start, int64_t end) const {
    const auto index = static_cast<size_t>(page.strip_index(plane, strip));
    page.all_offsets[index] = QM_TRY(data.offset_of(start));
    page.all_byte_counts[index] = QM_TRY(data.offset_of(end)) - page.all_offsets[index];
    return {};
}

Status require_encoder(const TIF_info& page) {
    return page.compression != coding::lzw || lzw_encoder()
               ? Status()
               : fail(QM_ERR_TIFF_COMPRESSION, missing_coder_mark, QM_COMPRESSION_LZW);
}

Status TIF_pixels_write(const stream& data, const page_request& request, TIF_info& page) {
    IO_descriptor& io = data.io();
    if (page.is_tiled) QM_TRY(IO_tile_mode_set(io, QM_TILES_BY_SIZE, page.width, page.length));
    const Status written =
        page.is_tiled ? write_tiles(data, request, page) : write_strips({data, request, page, request.image});
    IO_tile_mode_set(io, QM_TILES_OFF).ignore();
    // An add-on encoder may have changed the descriptor's order: a module that runs this writer finds the file's.
    IO_byte_order_set(io, data.order());
    QM_TRY(written);
    return put_strip_tags(page);
}

}  // namespace qm::tiff
