/*
 * Loads one page of a TIFF, or only sums it up. Both entry points open the stream and run
 * describe_page(), which reads the directory, derives the page's layout from its tags and makes
 * the bitmap headers, each step using what the one before put into the page. Loading then bundles
 * these results into a read_job, and the page's compression picks the decoder.
 */
#include "formats/tiff/pixel_readers.hpp"

#include "codecs/module_coders.hpp"
#include "formats/tiff/tiff.hpp"
#include "quillmark/image.h"

namespace qm {

using namespace tiff;

namespace {

Result<page_headers> describe_page(stream& data, const TIF_option_block& options, int32_t number, void* context,
                                   TIF_info& page, palette_table& palette) {
    QM_TRY(read_page_tags(data, number, context, page));
    QM_TRY(TIF_info_read(data, options, page, palette));
    return TIF_DIB_header_make(page);
}

Status decode(const read_job& job) {
    const uint16_t code = job.page.compression;
    if (coding::is_jpeg(code)) return TIF_jpeg_read(job);
    if (code != coding::abic) QM_TRY(announce(job.io(), job.headers, job.palette));

    switch (code) {
        case coding::none:
            return job.page.photometric == photometric::ycbcr ? tif_ycbcr_read(job) : TIF_plain_read(job);
        case coding::packbits: return TIF_plain_read(job);
        case coding::huffman:
        case coding::group3:
        case coding::group4: return tif_fax_read(job);
        case coding::lzw: return TIF_lzw_read(job);
        case coding::jbig: return TIF_jbig_read(job);
        default: return fail(QM_ERR_TIFF_COMPRESSION, missing_coder_mark, code);
    }
}

Status TIF_pixels_read(const read_job& job) {
    QM_TRY(decode(job));
    IO_resolution_set(job.io(), job.page.resolution);
    IO_attribute_set(job.io(), QM_ATTRIBUTE_ORIENTATION,
                     job.page.tags.number(tag::orientation).value_or(QM_ORIENTATION_TOP_LEFT));

    // JPEG data tells its own precision.
    if (job.headers.image.storage == QM_STORAGE_GRAY16 && !coding::is_jpeg(job.page.compression))
        IO_attribute_set(job.io(), QM_ATTRIBUTE_GRAY16_MASK, UINT16_MAX);
    return {};
}

}  // namespace

Result<TIF_page_summary> TIF_info_get(IO_descriptor& io, const TIF_option_block& options, int32_t page, void* context) {
    stream data = QM_TRY(stream::open(io));
    TIF_info info;
    TIF_page_summary summary;
    // The result stays wrapped until the stream is back at its start, so a page that cannot be
    // described leaves the read position there too.
    const auto headers = describe_page(data, options, page, context, info, summary.bitmap.palette);
    data.seek_to_read(0);

    summary.bitmap.header = QM_TRY(headers).image;
    summary.compression = library_compression(info.compression);
    return summary;
}

Status TIF_page_load(IO_descriptor& io, const TIF_option_block& options, int32_t page, int32_t tile, void* context) {
    stream data = QM_TRY(stream::open(io));
    TIF_info info;
    // Tiles count from 1 for the caller and from 0 in the page, and 0 also means the first: 0 and
    // 1 give index 0, 3 gives 2. A negative number wraps to a huge index, which lay_out_tile()
    // refuses and lay_out_strips() resets to 0.
    info.first_tile = tile == 0 ? 0 : static_cast<uint32_t>(tile) - 1;
    palette_table palette;
    const page_headers headers = QM_TRY(describe_page(data, options, page, context, info, palette));
    return TIF_pixels_read({data, options, info, headers, palette});
}

}  // namespace qm
