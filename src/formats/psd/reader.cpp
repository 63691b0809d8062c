/*
 * Recognizes PSD files, describes their pages and loads one page or the embedded thumbnail.
 * PSD_info_get and PSD_read both go through describe, so a query and a load agree on size, depth
 * and palette. A load parses the file, creates the bitmap from that description and then reads the
 * rows into it, while a thumbnail is handed over to the JPEG reader.
 */
#include "formats/jpeg/reader.hpp"
#include "core/controls.hpp"
#include "core/settings.hpp"
#include "formats/psd/document.hpp"
#include "image/resolution.hpp"
#include "quillmark/settings.h"

namespace qm::psd {
namespace {

// This is the depth of the bitmap, not of the file. A gray layer that is not a mask becomes 24
// bits, while masks and the merged gray image stay at 8.
Result<int32_t> depth_of(const page& source) {
    switch (source.mode) {
        case bitonal: return 1;
        case gray: return source.is_layer && !source.is_mask ? 24 : 8;
        case indexed:
        case multichannel:
        case duotone: return 8;
        case RGB:
        case Lab: return 24;
        case CMYK: return settings.cmyk_level == QM_COLOR_LEVEL_STORED ? 32 : 24;
        default: return fail(QM_ERR_HEADER_INVALID, source.mode);
    }
}

palette_table palette_of(const document& file, int32_t bits) {
    if (bits == 1) return white_and_black;
    if (bits > max_indexed_bits) return {};
    return file.selected.mode == indexed ? file.color_table.value_or(gray_ramp()) : gray_ramp();
}

Result<page_info> describe(const document& file) {
    const page& source = file.selected;
    const int32_t bits = QM_TRY(depth_of(source));
    // Outside bitonal files a sample must have 8 bits, so a file with 16 bits per channel stops
    // here.
    if (file.header.mode != bitonal) QM_TRY(require_depth(file.header.depth, {8}));
    if (source.width < 0 || source.height < 0) return fail(QM_ERR_HEADER_INVALID, source.width, source.height);

    const uint32_t storage = bits == 32 ? QM_STORAGE_CMYK : QM_STORAGE_PLAIN;
    return page_info{
        {DIB_init_resolution(source.width, source.height, bits, storage, file.resolution), palette_of(file, bits)},
        source.compression == packbits ? QM_COMPRESSION_RLE : QM_COMPRESSION_NONE};
}

Status read_thumbnail(filter_frame& frame) {
    const document file = QM_TRY(PSD_file_parse(frame, false));
    if (!file.thumbnail) return fail(QM_ERR_NO_THUMBNAIL);
    if (file.thumbnail->format == 0) return fail(QM_ERR_THUMBNAIL_READ);

    JPG_option_block options = jpeg_option_block();
    options.read_thumbnail = 0;
    // The JPEG reader starts at the current position, so the seek has to come first.
    IO_seek_to_read(frame.io, file.thumbnail->position);
    return JPG_read(frame.io, options);
}

}  // namespace

bool PSD_detect(const_bytes start) { return starts_with(start, "8BPS"); }

Result<page_info> PSD_info_get(filter_frame& frame) { return describe(QM_TRY(PSD_file_parse(frame, true))); }

// The merged image counts as a page too: a file with 3 layers has 4 pages.
Result<int32_t> PSD_page_count_get(filter_frame& frame) { return QM_TRY(PSD_file_parse(frame, false)).layer_count + 1; }

Status PSD_read(filter_frame& frame) {
    if (frame.options<PSD_options>().read_thumbnail != 0) return read_thumbnail(frame);

    document file = QM_TRY(PSD_file_parse(frame, true));
    const page_info image = QM_TRY(describe(file));
    if (!file.selected.is_layer) QM_TRY(locate_merged_channels(frame.io, file));
    QM_TRY(IO_DIB_create(frame.io, image.header, image.colors()));
    IO_resolution_set(frame.io, file.resolution);
    return PSD_raster_read(frame.io, file.selected, image.header);
}

}  // namespace qm::psd
