#include <algorithm>

#include "core/controls.hpp"
#include "formats/jpeg/writer.hpp"
#include "formats/tiff/pixel_writers.hpp"

namespace qm::tiff {
namespace {

// What TIFF assumes of a page without a YCbCrSubSampling tag.
constexpr uint16_t default_subsampling = 2;

Status put_table_offsets(const write_job& job, tag tables, std::span<const uint32_t> positions) {
    std::vector<uint32_t> offsets;
    for (const uint32_t position : positions.first(job.page.samples_per_pixel)) {
        // A progressive stream has no one Huffman table for a component.
        offsets.push_back(position == 0 ? 0 : QM_TRY(job.data.offset_of(position)));
    }
    return job.page.tags.put<uint32_t>(tables, offsets);
}

/// TIFF 6.0 section 22 points to the stream, to each of its tables, and with the strip to its coded data.
Status point_into_stream(const write_job& job, const JPG_stream_layout& layout) {
    QM_TRY(put_table_offsets(job, tag::jpeg_quant_tables, layout.quant_tables));
    QM_TRY(put_table_offsets(job, tag::jpeg_dc_tables, layout.dc_tables));
    QM_TRY(put_table_offsets(job, tag::jpeg_ac_tables, layout.ac_tables));
    QM_TRY(job.page.tags.put_long(tag::jpeg_stream, QM_TRY(job.data.offset_of(layout.stream_start))));
    QM_TRY(job.page.tags.put_long(tag::jpeg_stream_length, layout.stream_size));
    return job.record_strip(0, 0, layout.scan_start, int64_t{layout.scan_start} + layout.scan_size);
}

/// The part of the current tile that lies on the page. A tile's stream has the tile's size (TIFF 6.0 section 15); what
/// lies beyond the page repeats its last column and row, as the coder pads any frame, so that neither the chroma that
/// a sample shares with its neighbours nor the blocks at the edge take in black.
bitmap_info visible_part(const write_job& job) {
    const IO_descriptor& io = job.data.io();
    const bitmap_header& whole = job.request.image.header;
    bitmap_info part = job.image;
    const int64_t left = int64_t{io.tile_column} * io.tile_width, top = int64_t{io.tile_row} * io.tile_height;
    part.header.width = static_cast<int32_t>(std::clamp<int64_t>(whole.width - left, 1, job.image.header.width));
    part.header.height = static_cast<int32_t>(std::clamp<int64_t>(whole.height - top, 1, job.image.header.height));
    return part;
}

}  // namespace

Status TIF_jpeg_write(const write_job& job) {
    IO_descriptor& io = job.data.io();
    JPG_option_block options = jpeg_option_block();
    JPG_stream_layout layout{.horizontal_sampling = default_subsampling, .vertical_sampling = default_subsampling};
    const int64_t start = IO_tell(io);
    if (job.page.is_tiled) {
        layout.frame_width = job.image.header.width;
        layout.frame_height = job.image.header.height;
        QM_TRY(JPG_write_stream(io, options, visible_part(job), &layout));
    } else {
        QM_TRY(JPG_write_stream(io, options, job.image, &layout));
    }

    if (job.image.header.bits == 16) QM_TRY(job.page.tags.put_short(tag::bits_per_sample, layout.precision));
    return job.page.compression == coding::jpeg ? job.record_strip(0, 0, start, IO_tell(io))
                                                : point_into_stream(job, layout);
}

}  // namespace qm::tiff
